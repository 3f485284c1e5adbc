#include "screens/shutdown_flow.h"

#include "base/log.h"

#include <exception>

namespace inkvale {

QCoro::Task<> ShutdownFlow::run(bool releaseLock) {
    if (m_running)
        co_return;
    m_running = true;
    if (m_steps.hideWindow)
        m_steps.hideWindow();
    if (m_steps.shouldSaveContent && m_steps.shouldSaveContent() && m_steps.saveContent) {
        // saveContent logs its own failures; anything else must not keep the program alive.
        try {
            co_await m_steps.saveContent();
        } catch (const std::exception& e) {
            logLine(QStringLiteral("Error saving drawing content: ") + QString::fromUtf8(e.what()));
        }
    }
    if (releaseLock && m_steps.releaseLock)
        co_await m_steps.releaseLock();
    if (m_steps.destroyWindow)
        m_steps.destroyWindow();
    if (m_steps.exitProcess)
        m_steps.exitProcess(0);
}

} // namespace inkvale
