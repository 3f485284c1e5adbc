#include "screens/hotkey_scope.h"

#include "base/log.h"
#include "services/hotkey_service.h"

#include <QPointer>

#include <exception>

namespace inkvale {

bool shouldEnableScopedHotkeys(const HotkeyScopeInputs& in) {
    // A combination registered with the desktop never reaches our window: the recorder would
    // see nothing and the combination's action would run instead.
    if (in.isRecordingShortcut)
        return false;
    if (!in.isAppVisible)
        return false;
    if (!in.hasWorkspace || !in.isWindowFocused)
        return false;
    if (in.isToolbarCollapsed)
        return false;
    if (in.currentTool == DrawingTool::cursor || !in.isDrawingMode)
        return in.isPointerOverUi || in.openPopupCount > 0;
    if (in.currentTool == DrawingTool::text && in.isTextEntryActive)
        return false;
    return true;
}

HotkeyScope::HotkeyScope(std::shared_ptr<HotkeyService> service, std::function<bool()> wanted,
                         QObject* parent)
    : QObject(parent), m_service(std::move(service)), m_wanted(std::move(wanted)) {}

namespace {
// A free function, so the service stays alive in the coroutine's own frame while it unregisters,
// however long the screen that started it has been gone.
QCoro::Task<> unregisterAll(std::shared_ptr<HotkeyService> service) {
    co_await service->unregisterHotkeys();
}
} // namespace

void HotkeyScope::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    unregisterAll(m_service);
    m_registered = false;
}

QCoro::Task<> HotkeyScope::syncHotkeyScope(bool forceRefresh) {
    if (m_disposed)
        co_return;
    if (m_syncRunning) {
        m_syncPending = true;
        // Kept for the running sync's next look: otherwise shortcuts edited while it registers
        // would not be registered until the next edit.
        m_pendingForceRefresh = m_pendingForceRefresh || forceRefresh;
        co_return;
    }
    m_syncRunning = true;
    QPointer<HotkeyScope> self(this);
    try {
        co_await runSync(forceRefresh);
    } catch (const std::exception& e) {
        if (self)
            m_syncRunning = false;
        // Nobody awaits a sync, so this is where its failure is told.
        logLine(QStringLiteral("Failed to update global shortcuts: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (self)
        m_syncRunning = false;
}

QCoro::Task<> HotkeyScope::runSync(bool forceRefresh) {
    QPointer<HotkeyScope> self(this);
    std::shared_ptr<HotkeyService> service = m_service;
    do {
        m_syncPending = false;
        forceRefresh = forceRefresh || m_pendingForceRefresh;
        m_pendingForceRefresh = false;
        const bool active = m_wanted();
        if (forceRefresh && active) {
            co_await service->registerHotkeys();
            if (!self || m_disposed) {
                unregisterAll(service); // registered after the screen let go of its hotkeys
                co_return;
            }
            m_registered = true;
            forceRefresh = false;
        } else if (active != m_registered) {
            if (active)
                co_await service->registerHotkeys();
            else
                co_await service->unregisterHotkeys();
            if (!self || m_disposed) {
                if (active)
                    unregisterAll(service);
                co_return;
            }
            m_registered = active;
        }
    } while (m_syncPending);
}

} // namespace inkvale
