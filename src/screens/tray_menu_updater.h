#pragma once

#include <QWidget>

namespace inkvale {

class FrameCallbacks;
class MultiWorkspaceState;
class SettingsState;
class TrayService;

// Keeps the tray menu's first two labels in step with the toolbar, whatever changed it (its
// handle, a hotkey, the tray, the settings window). An invisible, zero-size widget in the overlay
// screen that watches two values only: the drawing's toolbar collapse and the settings' toolbar
// orientation. When either changes (and once at the start) it relabels the menu after the next
// frame; several changes before that frame give one relabelling with the latest values.
class TrayMenuUpdater : public QWidget {
    Q_OBJECT
public:
    // frames: the screen's frame source; without one the menu is relabelled in the next turn of
    // the event loop. It must outlive this widget.
    TrayMenuUpdater(MultiWorkspaceState& workspace, SettingsState& settings, TrayService& tray,
                    FrameCallbacks* frames, QWidget* parent = nullptr);

private:
    void onChanged();
    void scheduleUpdate();

    MultiWorkspaceState& m_workspace;
    SettingsState& m_settings;
    TrayService& m_tray;
    FrameCallbacks* m_frames;
    bool m_collapsed;
    bool m_horizontal;
    bool m_updatePending = false;
};

} // namespace inkvale
