#pragma once

#include "models/drawing_tool.h"
#include "screens/overlay_ui_state.h"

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

// Registers and unregisters the hotkeys so that they follow the rule above. Syncs never
// overlap: a request while one runs makes the running one look again when it ends, so the
// last look always decides.
class HotkeyScope : public QObject {
    Q_OBJECT
public:
    HotkeyScope(std::shared_ptr<HotkeyService> service, OverlayUiState& ui,
                std::function<HotkeyScopeInputs()> inputs, QObject* parent = nullptr);

    // forceRefresh: register again even when already registered, so edited shortcuts apply.
    QCoro::Task<> syncHotkeyScope(bool forceRefresh = false);
    // Starts dropping every hotkey without waiting; the scope does nothing afterwards.
    void dispose();

    HotkeyService& service() { return *m_service; }

private:
    QCoro::Task<> runSync(bool forceRefresh);

    std::shared_ptr<HotkeyService> m_service;
    OverlayUiState& m_ui;
    std::function<HotkeyScopeInputs()> m_inputs;
    bool m_pendingForceRefresh = false;
    bool m_disposed = false;
};

} // namespace inkvale
