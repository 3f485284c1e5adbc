/*
 * Builds the Whiteboard settings page: a row of colour swatches and a list for choosing displays,
 * both in one card. The controls are filled from the settings during construction and write the
 * user's choices back to the same SettingsState. Displays are listed once per build, so the
 * refresh button triggers a display refresh in the settings and then asks the panel for a rebuild.
 */
#include "base/log.h"
#include "models/settings_state.h"
#include "ui/settings/color_swatch.h"
#include "ui/settings/section_card.h"
#include "ui/settings/settings_icons.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_switch.h"
#include "ui/settings/whiteboard_display_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace inkvale {

namespace {

// Opaque colours in Qt's 0xAARRGGBB form, offered from left to right in this order.
constexpr QRgb whiteboardChoices[] = {0xFFFAFAFA, 0xFFF2F2F2, 0xFFEEF6FB, 0xFF1F1F1F};

// Has three outcomes: an empty widget when no display is known, a note when there is just one, and
// otherwise the "All Displays" switch above one box per display. The handlers hold a reference to
// settings, which must outlive the widget.
QWidget* displayList(SettingsPageContext& context) {
    SettingsState& settings = context.settings;
    const SettingsLook& look = context.look;
    QList<Display> displays;
    // A missing callback or a thrown std::exception leaves displays empty, so the rest of the page
    // is still built and the failure is only logged.
    try {
        if (context.desktop.allDisplays)
            displays = context.desktop.allDisplays();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error listing the displays: ") + QString::fromUtf8(e.what()));
    }
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("displayList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (displays.isEmpty())
        return list;
    // With a single display there is nothing to choose between, so neither the switch nor a box is
    // made.
    if (displays.size() == 1) {
        auto* none = settingsLabel(QStringLiteral("No extra displays connected. Connect an external monitor to "
                                                  "choose specific displays for the whiteboard."),
                                   11, 400, look.grey(), list);
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        none->setWordWrap(true);
        none->setObjectName(QStringLiteral("noExtraDisplays"));
        column->addWidget(none);
        return list;
    }
    const QStringList& ids = settings.values().whiteboardMonitorIds;
    // The list of ids can hold the word "all" in place of positions; it decides both the switch
    // and the boxes below.
    const bool all = ids.contains(QStringLiteral("all"));
    auto* allRow = new QHBoxLayout;
    allRow->addWidget(settingsLabel(QStringLiteral("All Displays"), 12, 500, look.text(), list), 1);
    auto* allSwitch = new SettingsSwitch(look, true, list);
    allSwitch->setObjectName(QStringLiteral("allDisplays"));
    allSwitch->setChecked(all);
    // The settings are asked again at click time, since toggling "all" while it is already present
    // would not be a request to add it. Switching off leaves the settings alone and puts the
    // switch back on.
    QObject::connect(allSwitch, &SettingsSwitch::clicked, allSwitch, [&settings, allSwitch](bool on) {
        // Turning it off chooses nothing: a display is chosen with its box.
        if (on && !settings.values().whiteboardMonitorIds.contains(QStringLiteral("all")))
            settings.toggleWhiteboardMonitorId(QStringLiteral("all"));
        else if (!on)
            allSwitch->setChecked(true);
    });
    allRow->addWidget(allSwitch);
    column->addLayout(allRow);
    auto* divider = new QWidget(list);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(look.line().name()));
    column->addWidget(divider);
    for (int i = 0; i < displays.size(); ++i) {
        auto* box = new QCheckBox(whiteboardDisplayLabel(i, displays[i]), list);
        box->setObjectName(QStringLiteral("display%1").arg(i));
        box->setFont(settingsFont(12));
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, look.text());
        palette.setColor(QPalette::Highlight, look.accentColor());
        box->setPalette(palette);
        box->setCursor(Qt::PointingHandCursor);
        // The stored id is the zero-based position as text, while the label counts from 1: the box
        // reading "Display 1" stores "0". A choice therefore follows the place in the list, not a
        // particular monitor.
        const QString id = QString::number(i);
        // While "all" is chosen every box stays unticked, even if its own id is also stored.
        box->setChecked(!all && ids.contains(id));
        // clicked comes from the user's action and not from setChecked, so filling in the box
        // above does not toggle the setting.
        QObject::connect(box, &QCheckBox::clicked, box, [&settings, id] { settings.toggleWhiteboardMonitorId(id); });
        column->addWidget(box);
    }
    return list;
}

} // namespace

QWidget* makeWhiteboardTab(SettingsPageContext& context) {
    SettingsState& settings = context.settings;
    const SettingsLook& look = context.look;
    auto* page = tabColumn();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(settingsHeading(QStringLiteral("Whiteboard Settings"), look));
    auto* card = new SectionCard(look);

    auto* swatches = new QWidget;
    swatches->setObjectName(QStringLiteral("whiteboardSwatches"));
    auto* row = new QHBoxLayout(swatches);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QRgb color : whiteboardChoices) {
        auto* swatch = new ColorSwatch(color, 32, swatches);
        swatch->setOutline(look.line());
        // The match is exact, alpha included, so a stored colour outside the four choices leaves
        // every swatch unmarked.
        swatch->setChosen(color == settings.values().whiteboardColor, look.accentColor());
        QObject::connect(swatch, &QAbstractButton::clicked, swatch,
                         [&settings, color] { settings.setWhiteboardColor(color); });
        row->addWidget(swatch);
    }
    row->addStretch(1);
    card->addRow(titledPart(QStringLiteral("Default Color"), QStringLiteral("Click to change the default whiteboard color"),
                            swatches, look));

    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshDisplays"));
    refresh->setToolTip(QStringLiteral("Refresh Displays"));
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setIcon(QIcon(settingsIconPixmap(SettingsIcon::refresh, look.accentColor(), 18, refresh->devicePixelRatioF())));
    // The handler can run long after this function returns, and the QPointer turns null if the
    // panel is destroyed. It is tested after the refresh call, so a panel that went away during
    // that call is skipped too.
    QPointer<SettingsPanel> panel(&context.panel);
    QObject::connect(refresh, &QToolButton::clicked, refresh, [&settings, panel] {
        settings.triggerDisplayRefresh();
        if (panel)
            panel->scheduleRebuild();
    });
    card->addRow(titledPart(QStringLiteral("Select Displays"),
                            QStringLiteral("Choose which monitors the Whiteboard Mode appears on. Click the refresh "
                                           "button to detect new displays."),
                            displayList(context), look, refresh));
    layout->addWidget(card);
    layout->addStretch(1);
    return page;
}

} // namespace inkvale
