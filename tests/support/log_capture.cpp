/*
 * Registers a sink that stores the log lines handed to it, silences standard error meanwhile, and
 * undoes both on destruction.
 */
#include "support/log_capture.h"

#include "base/log.h"

namespace inkvale::test {

LogCapture::LogCapture() : m_handle(LogSinks::add([this](const QString& line) { m_lines.append(line); })) {
    LogSinks::setStderrEnabled(false);
}

LogCapture::~LogCapture() {
    LogSinks::remove(m_handle);
    // Turned on outright; the earlier setting is not remembered.
    LogSinks::setStderrEnabled(true);
}

bool LogCapture::contains(const QString& prefix) const {
    for (const auto& l : m_lines) {
        if (l.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace inkvale::test
