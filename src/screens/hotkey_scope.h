#pragma once

#include "models/drawing_tool.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

namespace inkvale {

class HotkeyService;
class MultiWorkspaceState;

struct HotkeyScopeInputs {
    bool isAppVisible = true;
    bool hasWorkspace = true;
    bool isWindowFocused = true;
    bool isToolbarCollapsed = false;
    DrawingTool currentTool = DrawingTool::cursor;
    bool isDrawingMode = false;
    bool isPointerOverUi = false;
    int openPopupCount = 0;
    bool isTextEntryActive = false;
    bool isRecordingShortcut = false;
};

// Shortcuts are system-wide hotkeys, but only while the overlay is in use: focused and drawing,
// or focused with the pointer on its panels or one of their menus open. Outside those moments
// every key combination belongs to the other programs.
bool shouldEnableScopedHotkeys(const HotkeyScopeInputs& in);

// The presenter's toggle: the one shortcut registered whenever the program runs.
inline QString alwaysOnShortcutAction() {
    return QStringLiteral("toggle_drawing");
}

// Registers and unregisters one service's hotkeys so that they follow a rule (the one above
// for most shortcuts; "whenever the program runs" for the presenter's toggle). Syncs never
// overlap: a request while one runs makes the running one look again when it ends, so the
// last look always decides.
class HotkeyScope : public QObject {
    Q_OBJECT
public:
    // wanted: whether the hotkeys should be registered right now.
    HotkeyScope(std::shared_ptr<HotkeyService> service, std::function<bool()> wanted,
                QObject* parent = nullptr);

    // forceRefresh: register again even when already registered, so edited shortcuts apply.
    QCoro::Task<> syncHotkeyScope(bool forceRefresh = false);
    // Starts dropping every hotkey without waiting; the scope does nothing afterwards.
    void dispose();

    HotkeyService& service() { return *m_service; }
    bool isRegistered() const { return m_registered; }
    bool isSyncRunning() const { return m_syncRunning; }
    bool isSyncPending() const { return m_syncPending; }

private:
    QCoro::Task<> runSync(bool forceRefresh);

    std::shared_ptr<HotkeyService> m_service;
    std::function<bool()> m_wanted;
    bool m_registered = false;
    bool m_syncRunning = false;
    bool m_syncPending = false;
    bool m_pendingForceRefresh = false;
    bool m_disposed = false;
};

} // namespace inkvale
