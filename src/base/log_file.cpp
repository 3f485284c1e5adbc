#include "base/log_file.h"

#include "base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace inkvale {

LogFile::LogFile(QString path, qint64 maxBytes)
    : m_path(std::move(path)), m_file(m_path), m_maxBytes(maxBytes) {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QFileInfo info(m_path);
    if (info.exists() && info.size() > m_maxBytes) {
        QFile::remove(m_path + QStringLiteral(".1"));
        QFile::rename(m_path, m_path + QStringLiteral(".1"));
    }
    m_written = QFileInfo(m_path).size();
    if (!m_file.open(QIODevice::Append | QIODevice::Text))
        return; // every line is on standard error already
    m_sink = LogSinks::add([this](const QString& line) {
        // A session that logs without end must not fill the disk: stop at twice the limit.
        if (m_written > 2 * m_maxBytes)
            return;
        const QByteArray bytes = line.toUtf8() + '\n';
        m_file.write(bytes);
        m_file.flush(); // a crash right after must still find the line on disk
        m_written += bytes.size();
    });
}

LogFile::~LogFile() {
    if (m_sink)
        LogSinks::remove(m_sink);
}

} // namespace inkvale
