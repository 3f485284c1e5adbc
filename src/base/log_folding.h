#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace inkvale {

// Keeps any one kind of line from filling the log file: lines that begin alike (the fixed
// message up to its first ": ") may come burst times per window; the rest of the window's are
// left out and counted, and the count is written before the next line of that kind (or at the
// end). A client that can make the program log cannot push its own errors out of the file.
class LogFolding {
public:
    static constexpr int defaultBurst = 20;
    static constexpr qint64 defaultWindowMs = 60'000;

    explicit LogFolding(int burst = defaultBurst, qint64 windowMs = defaultWindowMs)
        : m_burst(burst), m_windowMs(windowMs) {}

    // The lines to write for this one, at nowMs on a monotonic clock: none, the line itself,
    // or a count of the left-out ones followed by the line.
    QStringList admit(const QString& line, qint64 nowMs);
    // The counts still owed, for the end of the file.
    QStringList finish();

    // The kind of a line: its text up to and with the first ": ", or the whole line.
    static QString kindOf(const QString& line);

private:
    struct Kind {
        qint64 windowStart = 0;
        int written = 0;
        int leftOut = 0;
    };
    static QString leftOutLine(const QString& kind, int count);

    int m_burst;
    qint64 m_windowMs;
    QHash<QString, Kind> m_kinds;
};

} // namespace inkvale
