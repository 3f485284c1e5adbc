#pragma once

#include <QByteArray>
#include <QString>

namespace inkvale {

// Our data files are opened only when they are plain files: opening a FIFO blocks until someone
// writes into it, and a link to /dev/zero never ends. Links are followed (a user may keep a file
// elsewhere), and nothing here ever waits.

struct RegularFileRead {
    enum class Status { ok, missing, notRegular, tooLarge, failed };
    Status status = Status::failed;
    QByteArray bytes; // the whole file when ok
    QString error;    // why not, in words fit for a log line
};

// Reads the whole file when it is a regular file of at most maxBytes.
RegularFileRead readRegularFile(const QString& path, qint64 maxBytes);

struct RegularFileOpen {
    int fd = -1;   // open, blocking again and close-on-exec when >= 0; the caller closes it
    QString error; // why not, when fd < 0
    bool notRegular = false;
};

// Opens for writing (flags such as O_APPEND, O_CREAT, O_NOFOLLOW are added to O_WRONLY and
// O_CLOEXEC), refusing anything that is not a regular file. Never truncates.
RegularFileOpen openRegularFileForWriting(const QString& path, int extraFlags, int mode = 0600);

} // namespace inkvale
