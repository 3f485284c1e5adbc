#pragma once

#include <QString>

#include <memory>

namespace inkvale {

// An exclusive advisory lock (flock) on a whole file, held for as long as this object lives.
// The lock belongs to the open file, so the system drops it however the process ends, and a
// file left behind by a crashed holder never blocks the next one.
class ExclusiveFileLock;

// How taking the lock went: held, held by another process, or impossible here (a read-only
// folder, a path that is no plain file), which are different stories for the caller.
struct LockAttempt {
    std::unique_ptr<ExclusiveFileLock> lock;
    bool heldByAnother = false;
    QString error; // why there is no lock
};

class ExclusiveFileLock {
public:
    // Creates the file and any missing folders and takes the lock without waiting. The path
    // must be a plain file (a link is refused, so nothing elsewhere is touched), and the file is
    // never emptied: its content means nothing.
    static LockAttempt acquire(const QString& path);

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
