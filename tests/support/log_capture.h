#pragma once

#include <QStringList>

namespace inkvale::test {

// Collects the log lines written while it lives, and keeps them off standard error.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& prefix) const;

private:
    QStringList m_lines;
    int m_handle;
};

} // namespace inkvale::test
