/*
 * Filters the change signals of the toolbar and the settings down to two values and queues at most
 * one relabelling of the tray menu at a time. The constructor takes the first values and schedules
 * an update itself; later ones come through onChanged(), which stores the new values before
 * scheduling because the queued update reads the members.
 */
#include "screens/tray_menu_updater.h"

#include "models/frame_callbacks.h"
#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "services/tray_service.h"

#include <QPointer>
#include <QTimer>

namespace inkvale {

TrayMenuUpdater::TrayMenuUpdater(MultiWorkspaceState& workspace, SettingsState& settings, TrayService& tray,
                                 FrameCallbacks* frames, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_settings(settings), m_tray(tray), m_frames(frames),
      m_collapsed(workspace.chrome().isToolbarCollapsed()),
      m_horizontal(settings.values().isToolbarHorizontal) {
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    connect(&m_workspace.chrome(), &OverlayChrome::changed, this, &TrayMenuUpdater::onChanged);
    connect(&m_settings, &SettingsState::changed, this, &TrayMenuUpdater::onChanged);
    scheduleUpdate();
}

void TrayMenuUpdater::onChanged() {
    const bool collapsed = m_workspace.chrome().isToolbarCollapsed();
    const bool horizontal = m_settings.values().isToolbarHorizontal;
    if (collapsed == m_collapsed && horizontal == m_horizontal)
        return; // every other change of the drawing or the settings leaves the menu alone
    m_collapsed = collapsed;
    m_horizontal = horizontal;
    scheduleUpdate();
}

void TrayMenuUpdater::scheduleUpdate() {
    if (m_updatePending)
        return; // the pending update reads the values when it runs
    m_updatePending = true;
    // The frame source gets no context object, unlike the timer, so the callback itself must
    // notice that the widget is gone.
    QPointer<TrayMenuUpdater> self(this);
    auto update = [self] {
        if (!self)
            return;
        // Cleared before the call, so that a change arriving during the relabelling can queue
        // another update.
        self->m_updatePending = false;
        self->m_tray.updateContextMenuState(self->m_collapsed, self->m_horizontal);
    };
    if (m_frames)
        m_frames->afterNextFrame(update);
    else
        QTimer::singleShot(0, this, update);
}

} // namespace inkvale
