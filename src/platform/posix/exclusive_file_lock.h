#pragma once

#include <QString>

#include <memory>

namespace inkvale {

// An exclusive advisory lock (flock) on a whole file, held for as long as this object lives.
// The lock belongs to the open file, so the system drops it however the process ends, and a
// file left behind by a crashed holder never blocks the next one.
class ExclusiveFileLock {
public:
    // Creates the file and any missing folders, takes the lock without waiting and empties the
    // file. Throws PlatformError with the reason when any step fails, the usual one being
    // another process holding the lock.
    static std::unique_ptr<ExclusiveFileLock> acquire(const QString& path);

    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

    // Unlocks and closes the file (the file itself stays). Errors are ignored: closing drops
    // the lock in any case.
    void release();

private:
    explicit ExclusiveFileLock(int fd) : m_fd(fd) {}

    int m_fd;
};

} // namespace inkvale
