/*
 * Builds a settings page that lists the tools in their stored order, one row each, inside a card
 * that scrolls below a heading and a note. Rows are filled from the settings once, when the page
 * is made, and hold no state of their own to save. A click on a switch or chevron calls straight
 * into the settings object, which must therefore outlive the page.
 */
#include "models/settings_state.h"
#include "ui/settings/section_card.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_switch.h"
#include "ui/thin_scroll_bar.h"
#include "ui/toolbar/toolbar_icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace inkvale {

namespace {

// A small chevron that moves a tool one place up or down the list.
class MoveButton : public QAbstractButton {
public:
    MoveButton(bool up, const SettingsLook& look, QWidget* parent)
        : QAbstractButton(parent), m_up(up), m_look(look) {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(22, 22);
        // Has Qt repaint the button as the pointer enters or leaves; the hover fill depends on
        // that.
        setAttribute(Qt::WA_Hover);
        setToolTip(up ? QStringLiteral("Move up") : QStringLiteral("Move down"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            p.setOpacity(0.3);
        if (underMouse() && isEnabled()) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_look.hoverFill());
            p.drawRoundedRect(QRectF(rect()), 5, 5);
        }
        p.setPen(QPen(m_look.grey(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = QRectF(rect()).center();
        // Widget y grows downwards, so -2 for "up" puts the ends at y +2 and the tip at y -2,
        // pointing up.
        const qreal dy = m_up ? -2 : 2;
        p.drawPolyline(QList<QPointF>{c + QPointF(-4, -dy), c + QPointF(0, dy), c + QPointF(4, -dy)});
    }

private:
    bool m_up;
    SettingsLook m_look;
};

// Returns a row without a parent, for the caller to place. `index` must be a valid position in the
// list, as it is not checked here.
QWidget* toolRow(SettingsState& settings, int index, const SettingsLook& look) {
    const QList<ToolConfig>& tools = settings.values().tools;
    const ToolConfig& entry = tools[index];
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("tool:") + entry.name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 6, 10, 6);
    layout->setSpacing(10);
    auto* icon = new QLabel(row);
    icon->setPixmap(toolbarIconPixmap(toolbarIconForTool(entry.tool),
                                      entry.enabled ? look.accentColor() : look.grey(), 16,
                                      row->devicePixelRatioF()));
    layout->addWidget(icon);
    layout->addWidget(settingsLabel(entry.name, 12, entry.enabled ? 500 : 400,
                                    entry.enabled ? look.text() : look.grey(), row),
                      1);
    auto* up = new MoveButton(true, look, row);
    up->setObjectName(QStringLiteral("moveUp"));
    // The end rows lose one chevron each, so no click asks for a place outside the list: of three
    // tools, index 0 cannot go up and index 2 cannot go down (2 + 1 < 3 fails).
    up->setEnabled(index > 0);
    auto* down = new MoveButton(false, look, row);
    down->setObjectName(QStringLiteral("moveDown"));
    down->setEnabled(index + 1 < tools.size());
    layout->addWidget(up);
    layout->addWidget(down);
    auto* toggle = new SettingsSwitch(look, true, row);
    toggle->setChecked(entry.enabled);
    layout->addWidget(toggle);
    // Copied because the click handler runs long after `entry`, a reference into the settings'
    // list, may have gone stale.
    const DrawingTool tool = entry.tool;
    QObject::connect(toggle, &SettingsSwitch::clicked, row,
                     [&settings, tool](bool on) { settings.setToolEnabled(tool, on); });
    // The position is captured as it was at build time, so after a reorder these handlers fit the
    // list again only once the rows are rebuilt.
    QObject::connect(up, &QAbstractButton::clicked, row,
                     [&settings, index] { settings.moveTool(index, index - 1); });
    QObject::connect(down, &QAbstractButton::clicked, row,
                     [&settings, index] { settings.moveTool(index, index + 1); });
    return row;
}

} // namespace

QWidget* makeToolsTab(SettingsPageContext& context) {
    auto* page = tabColumn();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(settingsHeading(QStringLiteral("Tools"), context.look));
    layout->addWidget(settingsNote(QStringLiteral("Toggle to show/hide tools in the toolbar"), context.look));
    auto* card = new SectionCard(context.look);
    for (int i = 0; i < context.settings.values().tools.size(); ++i)
        card->addRow(toolRow(context.settings, i, context.look));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tabScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    styleThinScrollBar(scroll->verticalScrollBar(), context.look.dark);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(card);
    // Must follow setWidget(), which turns the card's background filling on.
    card->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    return page;
}

} // namespace inkvale
