#pragma once

#include <QFile>
#include <QString>

namespace inkvale {

// Copies every log line into a file, so a user can send what happened. The file is kept
// small: when it has grown past maxBytes at start, the old one moves to "<file>.1" (replacing
// the previous one) and a fresh file begins.
class LogFile {
public:
    static constexpr qint64 defaultMaxBytes = 512 * 1024;

    explicit LogFile(QString path, qint64 maxBytes = defaultMaxBytes);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

private:
    QString m_path;
    QFile m_file; // kept open: the bridge may log a line per message
    qint64 m_maxBytes;
    qint64 m_written = 0;
    int m_sink = 0;
};

} // namespace inkvale
