#include "screens/shutdown_flow.h"

#include "base/log.h"

#include <exception>

namespace inkvale {

QCoro::Task<> ShutdownFlow::run(bool releaseLock) {
    if (m_running)
        co_return;
    m_running = true;
    // A copy: destroying the window takes this flow's owner with it.
    const ShutdownSteps steps = m_steps;
    if (steps.beginQuitting)
        steps.beginQuitting();
    if (steps.hideWindow)
        steps.hideWindow();
    if (steps.shouldSaveContent && steps.shouldSaveContent() && steps.saveContent) {
        // saveContent logs its own failures; anything else must not keep the program alive.
        try {
            co_await steps.saveContent();
        } catch (const std::exception& e) {
            logLine(QStringLiteral("Error saving drawing content: ") + QString::fromUtf8(e.what()));
        }
    }
    if (steps.releaseShared)
        co_await steps.releaseShared();
    if (releaseLock && steps.releaseLock)
        co_await steps.releaseLock();
    if (steps.destroyWindow)
        steps.destroyWindow();
    if (steps.exitProcess)
        steps.exitProcess(0);
}

} // namespace inkvale
