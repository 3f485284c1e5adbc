#include "platform/posix/exclusive_file_lock.h"

#include "base/regular_file.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace inkvale {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

LockAttempt ExclusiveFileLock::acquire(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return {.error = QStringLiteral("cannot create the folder ") + folder};

    // Not following links: opening one for writing would reach a file that is not ours. Never
    // without O_NONBLOCK: a FIFO in its place would block the start for good. Close-on-exec: a
    // program we start must not inherit the descriptor, or it would keep the lock alive after
    // we end.
    RegularFileOpen file = openRegularFileForWriting(path, O_CREAT | O_NOFOLLOW);
    if (file.fd < 0)
        return {.error = file.error};

    int result;
    do {
        result = ::flock(file.fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(file.fd);
        return {.heldByAnother = error == EWOULDBLOCK, .error = systemError(error)};
    }
    return {.lock = std::unique_ptr<ExclusiveFileLock>(new ExclusiveFileLock(file.fd))};
}

ExclusiveFileLock::~ExclusiveFileLock() {
    release();
}

void ExclusiveFileLock::release() {
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace inkvale
