#pragma once

#include "models/settings.h"
#include "ui/settings/settings_desktop.h"
#include "ui/settings/settings_look.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QStackedLayout;

namespace inkvale {

class MultiWorkspaceState;
class SettingsState;
class SettingsTabList;

struct SettingsPanelInputs {
    int initialTab = 0;
    std::function<void()> onPopupOpened;
    std::function<void()> onPopupClosed;
};

class SettingsPanel;

// What a tab's content is built from. Tabs are rebuilt from the settings on every change, so
// they keep nothing of their own; what must outlive a rebuild (the reset confirmation, the open
// folder chooser) lives in the panel.
struct SettingsPageContext {
    SettingsState& settings;
    MultiWorkspaceState& workspace;
    const SettingsDesktop& desktop;
    SettingsLook look;
    SettingsPanel& panel;
    // What the content being replaced showed, when it was this same tab; controls that animate a
    // change start from it.
    const Settings* shownBefore = nullptr;
};

// The body of the settings window: the tab list on the left, the selected tab's content on the
// right. It selects tabs, tells the settings which tab shows, and builds the content anew
// whenever the settings change.
class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabListWidth = 180;

    SettingsPanel(MultiWorkspaceState& workspace, SettingsState& settings, SettingsDesktop desktop,
                  SettingsPanelInputs inputs, const SettingsLook& look, QWidget* parent = nullptr);
    ~SettingsPanel() override;

    // The owner opened another tab while the window is open: it is selected when it differs from
    // both the previous request and the current selection. The settings are not told.
    void setInitialTab(int tab);
    // A click on a tab entry: selects it and tells the settings.
    void selectTab(int tab);
    int selectedTab() const { return m_selected; }
    void setLook(const SettingsLook& look);

    // --- shared by the tabs ---
    bool isResetConfirming() const { return m_resetConfirming; }
    void setResetConfirming(bool on);
    bool isFolderChooserOpen() const { return m_folderChooserOpen; }
    void setFolderChooserOpen(bool on) { m_folderChooserOpen = on; }
    void popupOpened();
    void popupClosed();
    // The report of a pop-up closing, to keep across a wait: it must arrive even when the panel
    // has gone away meanwhile, or the overlay would count the pop-up as open for good.
    std::function<void()> popupClosedReport() const { return m_inputs.onPopupClosed; }
    // Builds the shown tab again on the next turn (the refresh button, a finished chooser).
    void scheduleRebuild();
    // The widget dialogs are parented to: it lives as long as the window, unlike a tab's content.
    QWidget* dialogParent() { return this; }

    // --- for tests ---
    QWidget* currentContent() const { return m_content; }
    SettingsTabList* tabList() const { return m_tabList; }
    int buildCount() const { return m_builds; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static Settings shownValues(Settings values);
    void onSettingsChanged();
    void rebuild();
    QWidget* buildContent(int tab, const Settings* shownBefore);

    MultiWorkspaceState& m_workspace;
    SettingsState& m_settings;
    SettingsDesktop m_desktop;
    SettingsPanelInputs m_inputs;
    SettingsLook m_look;
    int m_selected;
    int m_lastInitialTab;
    bool m_resetConfirming = false;
    bool m_folderChooserOpen = false;
    bool m_rebuildPending = false;
    SettingsTabList* m_tabList;
    QWidget* m_contentHolder;
    QPointer<QWidget> m_content;
    Settings m_shown;
    // What the shown content was built from, and for which tab.
    std::optional<Settings> m_builtFrom;
    int m_builtTab = -1;
    int m_builds = 0;
};

// The content of tab 7, which another part of the settings window provides.
QWidget* makeShortcutsPage(SettingsPageContext& context);

} // namespace inkvale
