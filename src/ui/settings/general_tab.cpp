/*
 * Builds the General page: a heading with the reset control, then a card of switches made from a
 * table. Switches write straight to the settings state, while the reset control works through
 * callbacks that also touch the workspace and the panel. The panel, not the page, remembers
 * whether the reset is asking for confirmation, because a change of that state replaces the whole
 * page.
 */
#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "ui/settings/reset_control.h"
#include "ui/settings/section_card.h"
#include "ui/settings/setting_toggle_row.h"
#include "ui/settings/settings_pages.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace inkvale {

namespace {

// Each entry pairs the value a switch shows with the setter it calls. The compiler checks only
// their types, so a field matched with another preference's setter would still build. The switches
// are meant to appear in this order.
const BoolSettingRow generalToggles[] = {
    {"Remember content after exit", "Restore drawings on next launch", &Settings::rememberContentAfterExit,
     &SettingsState::setRememberContentAfterExit},
    {"Clear annotations when toolbar is minimized", "Auto-clear all drawings when collapsing the toolbar",
     &Settings::clearAnnotationsOnMinimize, &SettingsState::setClearAnnotationsOnMinimize},
    {"Keep drawings visible when the toolbar is collapsed", "Show annotations without the toolbar on top",
     &Settings::keepDrawingsOnCollapse, &SettingsState::setKeepDrawingsOnCollapse},
    {"Show cursor highlight", "Display a pulsing ring around the cursor", &Settings::cursorIndicatorEnabled,
     &SettingsState::setCursorIndicatorEnabled},
    {"Stylus barrel button erases", "Hold the pen button while drawing to erase",
     &Settings::stylusButtonEraser, &SettingsState::setStylusButtonEraser},
    {"Inverted stylus erases", "Flip the pen upside-down to use as an eraser",
     &Settings::invertedStylusEraser, &SettingsState::setInvertedStylusEraser},
    {"Mouse wheel selects from tool groups", "Scroll to cycle freehand, shapes, widths",
     &Settings::mouseWheelToolGroup, &SettingsState::setMouseWheelToolGroup},
    {"Use separate stroke width per tool",
     "Freehand, highlighter, text, shapes, and laser keep different widths",
     &Settings::useSeparateStrokeWidths, &SettingsState::setUseSeparateStrokeWidths},
    {"Start on startup", "Launch Inkvale when you log in", &Settings::startOnLogin,
     &SettingsState::setStartOnLogin},
    {"Send crash data to Inkvale", "Help improve stability with anonymous reports", &Settings::sendCrashData,
     &SettingsState::setSendCrashData},
    {"Check for updates on startup", "Automatically look for new versions",
     &Settings::checkForUpdatesOnStartup, &SettingsState::setCheckForUpdatesOnStartup},
};

} // namespace

QWidget* makeGeneralTab(SettingsPageContext& context) {
    // The callbacks below capture this by reference; it refers to the panel's settings state
    // itself, not to the short-lived context.
    SettingsState& settings = context.settings;
    auto* page = tabColumn();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // The reset stands beside the heading, reached without scrolling past every switch; asked
    // to confirm, it opens under the heading.
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(settingsHeading(QStringLiteral("Preferences"), context.look));
    head->addStretch(1);
    layout->addLayout(head);

    // Guards the callbacks against a panel that has been destroyed: the pointer then reads as
    // null.
    QPointer<SettingsPanel> panel(&context.panel);
    MultiWorkspaceState& workspace = context.workspace;
    // A click reports the new state to the panel, which rebuilds on the next turn of the event
    // loop. The next page then makes a fresh control from the stored flag, so this one is not
    // deleted inside its own callback.
    auto* reset = new ResetControl(
        context.panel.isResetConfirming(),
        [panel](bool confirming) {
            if (panel)
                panel->setResetConfirming(confirming);
        },
        [panel, &settings, &workspace] {
            if (!panel)
                return;
            settings.resetFactoryDefaults();
            // The drawing's own values follow only while the window is still there to say so.
            if (!panel)
                return;
            workspace.resetToDefaults();
            // The panel folds this and any rebuild already pending into one, so the page is not
            // built twice for a reset.
            panel->setResetConfirming(false);
        },
        context.look);
    reset->setObjectName(QStringLiteral("resetControl"));
    // Reads the same flag the control was built with, so its place and its state agree.
    if (context.panel.isResetConfirming())
        layout->addWidget(reset);
    else
        head->addWidget(reset, 0, Qt::AlignVCenter);
    layout->addWidget(makeToggleCard(generalToggles, settings, context.look));
    layout->addStretch(1);
    return page;
}

} // namespace inkvale
