#include "ui/settings/settings_panel.h"

#include "models/settings_state.h"
#include "ui/settings/section_card.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_tab_list.h"
#include "ui/settings/settings_tabs.h"
#include "ui/settings/shortcuts_tab.h"
#include "ui/thin_scroll_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace inkvale {

namespace {

int validTab(int tab) {
    return std::clamp(tab, 0, settingsTabCount - 1);
}

// Tools and Shortcuts scroll their own lists; every other tab scrolls as a whole.
bool scrollsAsAWhole(int tab) {
    return tab != static_cast<int>(SettingsTab::tools) && tab != static_cast<int>(SettingsTab::shortcuts);
}

QScrollArea* scrollOf(QWidget* content) {
    if (!content)
        return nullptr;
    if (auto* scroll = qobject_cast<QScrollArea*>(content); scroll && scroll->objectName() == u"tabScroll")
        return scroll;
    return content->findChild<QScrollArea*>(QStringLiteral("tabScroll"));
}

// The column shade and the thin line beside the tab list.
class PanelBackdrop : public QWidget {
public:
    PanelBackdrop(const SettingsLook& look, QWidget* parent) : QWidget(parent), m_look(look) {}
    void setLook(const SettingsLook& look) {
        m_look = look;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect column(0, 0, SettingsPanel::tabListWidth, height());
        p.fillRect(column, m_look.sidebarBackground());
        p.fillRect(QRect(SettingsPanel::tabListWidth - 1, 0, 1, height()), m_look.line());
    }

private:
    SettingsLook m_look;
};

} // namespace

SettingsPanel::SettingsPanel(MultiWorkspaceState& workspace, SettingsState& settings, SettingsDesktop desktop,
                             SettingsPanelInputs inputs, const SettingsLook& look, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_settings(settings), m_desktop(std::move(desktop)),
      m_inputs(std::move(inputs)), m_look(look), m_selected(validTab(m_inputs.initialTab)),
      m_lastInitialTab(m_inputs.initialTab) {
    auto* backdrop = new PanelBackdrop(look, this);
    backdrop->setObjectName(QStringLiteral("panelBackdrop"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_tabList = new SettingsTabList(
        settingsTabLabels(), m_selected, [this](int i) { selectTab(i); }, look, this);
    m_tabList->setFixedWidth(tabListWidth - 1);
    row->addWidget(m_tabList);
    row->addSpacing(1);
    m_contentHolder = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(m_contentHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_contentHolder, 1);
    backdrop->lower();

    connect(&m_settings, &SettingsState::changed, this, &SettingsPanel::onSettingsChanged);
    m_shown = shownValues(m_settings.values());
    rebuild();

    // Once the panel has been drawn, the settings learn which tab shows.
    QPointer<SettingsPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_settings.setActiveSettingsTab(self->m_selected);
    });
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (auto* backdrop = findChild<QWidget*>(QStringLiteral("panelBackdrop"), Qt::FindDirectChildrenOnly))
        backdrop->setGeometry(rect());
}

void SettingsPanel::setInitialTab(int tab) {
    const int previous = m_lastInitialTab;
    m_lastInitialTab = tab;
    if (tab == previous || tab == m_selected)
        return;
    m_selected = validTab(tab);
    m_tabList->setSelected(m_selected);
    rebuild();
}

void SettingsPanel::selectTab(int tab) {
    tab = validTab(tab);
    const bool changed = tab != m_selected;
    m_selected = tab;
    m_tabList->setSelected(tab);
    if (changed)
        rebuild();
    m_settings.setActiveSettingsTab(tab);
}

void SettingsPanel::setLook(const SettingsLook& look) {
    if (look == m_look)
        return;
    m_look = look;
    m_tabList->setLook(look);
    if (auto* backdrop = findChild<QWidget*>(QStringLiteral("panelBackdrop"), Qt::FindDirectChildrenOnly))
        static_cast<PanelBackdrop*>(backdrop)->setLook(look);
    // The next turn: a theme chosen in the Appearance tab arrives inside that control's click.
    scheduleRebuild();
}

void SettingsPanel::setResetConfirming(bool on) {
    if (on == m_resetConfirming)
        return;
    m_resetConfirming = on;
    scheduleRebuild();
}

void SettingsPanel::popupOpened() {
    if (m_inputs.onPopupOpened)
        m_inputs.onPopupOpened();
}

void SettingsPanel::popupClosed() {
    if (m_inputs.onPopupClosed)
        m_inputs.onPopupClosed();
}

Settings SettingsPanel::shownValues(Settings values) {
    // Which tab shows is the panel's own news, and the display count is asked anew anyway.
    values.activeSettingsTab = 0;
    values.displayRefreshCounter = 0;
    return values;
}

void SettingsPanel::onSettingsChanged() {
    Settings now = shownValues(m_settings.values());
    if (now == m_shown)
        return;
    m_shown = std::move(now);
    scheduleRebuild();
}

void SettingsPanel::scheduleRebuild() {
    // Never within the handler of a control of the content: the control would be deleted under
    // its own feet. The next turn is soon enough to show the new values.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QPointer<SettingsPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_rebuildPending)
            self->rebuild();
    });
}

void SettingsPanel::rebuild() {
    m_rebuildPending = false;
    // What is built now is up to date; a notification of the same values need not build again.
    m_shown = shownValues(m_settings.values());
    ++m_builds;
    // A rebuild keeps the reader where they were in a long tab.
    QScrollArea* oldScroll = scrollOf(m_content);
    const int scrolled = oldScroll ? oldScroll->verticalScrollBar()->value() : 0;
    const bool sameTab = m_content && m_content->property("settingsTab").toInt() == m_selected;
    if (m_content) {
        // Out of the tree at once, so nothing finds the old controls; deleted once whatever
        // event is being handled has finished with them.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    const std::optional<Settings> before = m_builtTab == m_selected ? m_builtFrom : std::nullopt;
    m_builtFrom = m_settings.values();
    m_builtTab = m_selected;
    QWidget* content = buildContent(m_selected, before ? &*before : nullptr);
    if (scrollsAsAWhole(m_selected)) {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        styleThinScrollBar(scroll->verticalScrollBar(), m_look.dark);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(content);
        // setWidget fills the content with the palette's window colour; the panel paints its own.
        content->setAutoFillBackground(false);
        scroll->setObjectName(QStringLiteral("tabScroll"));
        m_content = scroll;
    } else {
        m_content = content;
    }
    m_content->setProperty("settingsTab", m_selected);
    m_contentHolder->layout()->addWidget(m_content);
    if (QScrollArea* scroll = scrollOf(m_content); scroll && sameTab && scrolled > 0) {
        // The bar knows its range only once the content is laid out.
        QPointer<QScrollArea> guard(scroll);
        QTimer::singleShot(0, scroll, [guard, scrolled] {
            if (guard)
                guard->verticalScrollBar()->setValue(scrolled);
        });
    }
}

QWidget* SettingsPanel::buildContent(int tab, const Settings* shownBefore) {
    SettingsPageContext context{m_settings, m_workspace, m_desktop, m_look, *this, shownBefore};
    switch (static_cast<SettingsTab>(tab)) {
    case SettingsTab::general:
        return makeGeneralTab(context);
    case SettingsTab::appearance:
        return makeAppearanceTab(context);
    case SettingsTab::screenshot:
        return makeScreenshotTab(context);
    case SettingsTab::colors:
        return makeColorsTab(context);
    case SettingsTab::whiteboard:
        return makeWhiteboardTab(context);
    case SettingsTab::blur:
        return makeBlurTab(context);
    case SettingsTab::tools:
        return makeToolsTab(context);
    case SettingsTab::shortcuts:
        return makeShortcutsPage(context);
    case SettingsTab::about:
        return makeAboutTab(context);
    case SettingsTab::help:
        return makeHelpTab(context);
    }
    return makeGeneralTab(context);
}

QWidget* makeShortcutsPage(SettingsPageContext& context) {
    return new ShortcutsTab(
        ShortcutsTabEnvironment{
            .settings = &context.settings,
            .isDark = [dark = context.look.dark] { return dark; }, // a new look builds the tab anew
            .refusals = context.desktop.shortcutRefusals,
            .limitation = context.desktop.shortcutsLimitation,
            .onRecordingChanged = context.desktop.onShortcutRecordingChanged,
        },
        nullptr);
}

QWidget* tabColumn(QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    return column;
}

} // namespace inkvale
