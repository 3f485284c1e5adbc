#include "base/regular_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inkvale {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString notRegularText(mode_t mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}

// O_NONBLOCK makes opening a FIFO return at once; once the file is known to be regular the flag
// means nothing for it, but it is cleared all the same so later reads and writes behave as usual.
bool makeBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

} // namespace

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes) {
    using Status = RegularFileRead::Status;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // A plain file where a folder of the path should be: there is no such file either.
        const bool missing = error == ENOENT || error == ENOTDIR;
        return {.status = missing ? Status::missing : Status::failed, .error = systemError(error)};
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {.status = Status::failed, .error = systemError(errno)};
    if (!S_ISREG(info.st_mode))
        return {.status = Status::notRegular, .error = notRegularText(info.st_mode)};
    const auto tooLarge = [maxBytes] {
        return RegularFileRead{.status = Status::tooLarge,
                               .error = QStringLiteral("the file is larger than %1 bytes").arg(maxBytes)};
    };
    if (info.st_size > maxBytes)
        return tooLarge();
    if (!makeBlocking(fd))
        return {.status = Status::failed, .error = systemError(errno)};
    // Bounded again while reading: a file may grow between the look and the read.
    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(info.st_size, maxBytes)) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return tooLarge();
            bytes.resize(std::min<qsizetype>(filled * 2 + 4096, qsizetype(maxBytes) + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {.status = Status::failed, .error = systemError(errno)};
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxBytes)
        return tooLarge();
    bytes.resize(filled);
    return {.status = Status::ok, .bytes = std::move(bytes)};
}

RegularFileOpen openRegularFileForWriting(const QString& path, int extraFlags, int mode) {
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // A FIFO nobody reads refuses a non-blocking writer with ENXIO; say what it is instead.
        struct stat info {};
        if (::stat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return {.error = notRegularText(info.st_mode), .notRegular = true};
        if (error == ELOOP && (extraFlags & O_NOFOLLOW))
            return {.error = QStringLiteral("it is a symbolic link, not a regular file"), .notRegular = true};
        return {.error = systemError(error)};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return {.error = systemError(error)};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return {.error = notRegularText(info.st_mode), .notRegular = true};
    }
    if (!makeBlocking(fd)) {
        const int error = errno;
        ::close(fd);
        return {.error = systemError(error)};
    }
    return {.fd = fd};
}

} // namespace inkvale
