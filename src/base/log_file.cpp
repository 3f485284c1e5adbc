#include "base/log_file.h"

#include "base/log.h"
#include "base/regular_file.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace inkvale {

LogFile::LogFile(QString path, qint64 maxBytes, LogFolding folding)
    : m_path(std::move(path)), m_maxBytes(maxBytes), m_folding(std::move(folding)) {
    m_clock.start();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (QFileInfo(m_path).size() > m_maxBytes)
        rotate();
    else if (!open())
        return;
    if (!m_file.isOpen())
        return; // every line is on standard error already
    m_sink = LogSinks::add([this](const QString& line) {
        for (const QString& admitted : m_folding.admit(line, m_clock.elapsed()))
            write(admitted);
    });
}

LogFile::~LogFile() {
    if (m_sink)
        LogSinks::remove(m_sink);
    for (const QString& owed : m_folding.finish())
        write(owed);
}

bool LogFile::open() {
    // Not QFile::open: opening a FIFO for writing blocks until someone reads it.
    const RegularFileOpen opened = openRegularFileForWriting(m_path, O_APPEND | O_CREAT);
    if (opened.fd < 0) {
        logLine(QStringLiteral("Log file not written: ") + opened.error + QStringLiteral(": ") +
                logSafe(m_path));
        return false;
    }
    if (!m_file.open(opened.fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return false;
    }
    m_written = m_file.size();
    return true;
}

void LogFile::rotate() {
    m_file.close();
    // Only a plain file moves aside; anything else in its place stays untouched and unwritten.
    if (QFileInfo(m_path).isFile()) {
        QFile::remove(m_path + QStringLiteral(".1"));
        QFile::rename(m_path, m_path + QStringLiteral(".1"));
    }
    open();
}

void LogFile::write(const QString& line) {
    if (!m_file.isOpen())
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    m_file.write(bytes);
    m_file.flush(); // a crash right after must still find the line on disk
    m_written += bytes.size();
    if (m_written > m_maxBytes)
        rotate();
}

} // namespace inkvale
