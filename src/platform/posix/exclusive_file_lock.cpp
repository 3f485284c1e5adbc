#include "platform/posix/exclusive_file_lock.h"

#include "platform/platform_error.h"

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

std::unique_ptr<ExclusiveFileLock> ExclusiveFileLock::acquire(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw PlatformError(QStringLiteral("cannot create the folder ") + folder);

    // Close-on-exec: a program we start must not inherit the descriptor, or it would keep the
    // lock alive after we end. Not truncated on open: the file is emptied only once the lock
    // is ours, never under the feet of the instance that holds it.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw PlatformError(systemError(errno));

    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        throw PlatformError(systemError(error));
    }
    if (::ftruncate(fd, 0) != 0) {
        // The content is never read: a file that cannot be emptied still locks as well.
    }
    return std::unique_ptr<ExclusiveFileLock>(new ExclusiveFileLock(fd));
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
