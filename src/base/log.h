#pragma once

#include <QString>

#include <functional>

namespace inkvale {

// One plain line per event, no levels: a fixed message ending in ": " and the detail.
// Every line goes to standard error and to each registered sink (the log file, tests), made
// safe as logSafe() does, cut at maxLogLineLength characters.
constexpr qsizetype maxLogLineLength = 2000;
void logLine(const QString& line);

// Text from outside (a browser extension, a file) made fit for one log line: control
// characters, C1 ones included, are escaped ("\n", "\u001b", "\u0085") so nothing can start a
// line of its own or steer a terminal, and anything past maxLength characters is cut, marked
// with "…".
QString logSafe(QStringView text, qsizetype maxLength = 200);

class LogSinks {
public:
    using Sink = std::function<void(const QString&)>;
    static int add(Sink sink);
    static void remove(int handle);
    // Standard error is on by default; tests that expect failures may silence it.
    static void setStderrEnabled(bool on);
};

} // namespace inkvale
