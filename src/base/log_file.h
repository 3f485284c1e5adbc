#pragma once

#include "base/log_folding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

namespace inkvale {

// Copies every log line into a file, so a user can send what happened. The file is kept
// small: when it grows past maxBytes (at start or while running) it moves to "<file>.1"
// (replacing the previous one) and a fresh file begins. Lines of one kind that come in a flood
// are folded into a count (LogFolding), so the program's own errors always find room. Only a
// plain file is written: a pipe or a device in its place is left alone, and the lines go to
// standard error only.
class LogFile {
public:
    static constexpr qint64 defaultMaxBytes = 512 * 1024;

    explicit LogFile(QString path, qint64 maxBytes = defaultMaxBytes, LogFolding folding = LogFolding());
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool isOpen() const { return m_file.isOpen(); }

private:
    bool open();
    void rotate();
    void write(const QString& line);

    QString m_path;
    QFile m_file; // kept open: the bridge may log a line per message
    qint64 m_maxBytes;
    qint64 m_written = 0;
    LogFolding m_folding;
    QElapsedTimer m_clock;
    int m_sink = 0;
};

} // namespace inkvale
