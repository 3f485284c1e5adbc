/*
 * Turns the extension's messages into changes of the workspace through a set of callbacks. They
 * keep a plain pointer to the workspace and ask mounted() at each call, not when they are built,
 * so the workspace must live for as long as mounted() can return true.
 */
#include "screens/bridge_actions.h"

#include "base/log.h"
#include "models/multi_workspace_state.h"
#include "screens/overlay_ui_state.h"

namespace inkvale {

BridgeCallbacks makeBridgeActions(MultiWorkspaceState& workspace, std::function<void(int)> openSettingsTab,
                                  std::function<bool()> mounted) {
    MultiWorkspaceState* ws = &workspace;
    // For actions without arguments; the tool and colour callbacks make the same check themselves.
    auto guarded = [mounted](std::function<void()> action) {
        return [mounted, action = std::move(action)] {
            if (mounted())
                action();
        };
    };
    BridgeCallbacks callbacks;
    callbacks.onToolChange = [ws, mounted](const QString& name) {
        if (!mounted())
            return;
        // An action's name would leave the overlay taking every click for strokes it cannot draw.
        if (const auto tool = drawingToolFromName(name); tool && canBeCurrentTool(*tool))
            ws->setTool(*tool);
        else
            logLine(QStringLiteral("[OverlayScreen] Unknown tool from extension: ") + logSafe(name));
    };
    callbacks.onColorChange = [ws, mounted](qint64 color) {
        // For example, -65536 and 4294901760 both become 0xFFFF0000, opaque red.
        if (mounted())
            ws->setColor(static_cast<QRgb>(static_cast<quint32>(color))); // the low 32 bits, as ARGB
    };
    callbacks.onUndo = guarded([ws] { ws->document().undo(); });
    callbacks.onRedo = guarded([ws] { ws->document().redo(); });
    callbacks.onClear = guarded([ws] { ws->clearAll(); });
    callbacks.onOpenSettings = guarded([openSettingsTab] { openSettingsTab(generalSettingsTab); });
    return callbacks;
}

} // namespace inkvale
