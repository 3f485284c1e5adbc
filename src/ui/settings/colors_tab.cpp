/*
 * Builds the Colors page: one swatch for the default colour and a numbered one for each quick
 * palette slot. A click starts pickColor, a coroutine that shows the picker dialog, waits for it
 * without blocking the event loop, and passes a chosen colour to a SettingsState setter. The panel
 * is told when the pop-up opens and when it closes.
 */
#include "models/settings_state.h"
#include "ui/settings/color_swatch.h"
#include "ui/settings/section_card.h"
#include "ui/settings/settings_color_picker_dialog.h"
#include "ui/settings/settings_pages.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace inkvale {

namespace {

// Opens the picker between the window's pop-up reports; a colour chosen goes to `store`.
QCoro::Task<> pickColor(QPointer<SettingsPanel> panel, QString title, QRgb start, SettingsLook look,
                        std::function<void(QRgb)> store) {
    // The parameters are taken by value because the coroutine outlives the click handler that
    // called it.
    if (!panel)
        co_return;
    // Fetched before the wait, since the panel may be gone when the dialog ends; nothing after
    // co_await touches the panel.
    const auto closed = panel->popupClosedReport();
    panel->popupOpened();
    std::optional<QRgb> chosen;
    try {
        chosen = co_await showSettingsColorPickerDialog(panel->dialogParent(), title, start, look);
    } catch (const std::exception&) {
        // Closing is reported all the same, so the overlay does not wait on a pop-up forever.
    }
    if (closed)
        closed();
    // Still empty when the dialog gave no colour or threw, and then the setting stays as it was.
    if (chosen)
        store(*chosen);
}

} // namespace

QWidget* makeColorsTab(SettingsPageContext& context) {
    SettingsState& settings = context.settings;
    const Settings& values = settings.values();
    // A copy rather than a reference, as the click handlers use it long after this function has
    // returned.
    const SettingsLook look = context.look;
    QPointer<SettingsPanel> panel(&context.panel);
    auto* page = tabColumn();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(settingsHeading(QStringLiteral("Colors"), look));
    auto* card = new SectionCard(look);

    auto* defaultSwatch = new ColorSwatch(values.defaultColor, 40);
    defaultSwatch->setObjectName(QStringLiteral("defaultColor"));
    defaultSwatch->setOutline(look.line());
    QObject::connect(defaultSwatch, &QAbstractButton::clicked, defaultSwatch, [panel, &settings, look] {
        // The starting colour is read at the click, not when the page was built. The returned task
        // is dropped on purpose: a QCoro task starts at once and runs on without its handle.
        pickColor(panel, QStringLiteral("Pick Default Color"), settings.values().defaultColor, look,
                  [&settings](QRgb color) { settings.setDefaultColor(color); });
    });
    auto* defaultHolder = new QWidget;
    auto* defaultRow = new QHBoxLayout(defaultHolder);
    defaultRow->setContentsMargins(0, 0, 0, 0);
    defaultRow->addWidget(defaultSwatch);
    defaultRow->addStretch(1);
    card->addRow(titledPart(QStringLiteral("Default Color"), QStringLiteral("Click to change the default color on launch"),
                            defaultHolder, look));

    auto* palette = new QWidget;
    palette->setObjectName(QStringLiteral("quickPalette"));
    auto* paletteRow = new QHBoxLayout(palette);
    paletteRow->setContentsMargins(0, 0, 0, 0);
    paletteRow->setSpacing(10);
    for (int slot = 0; slot < values.quickColors.size(); ++slot) {
        auto* swatch = new ColorSwatch(values.quickColors[slot], 40, palette);
        // Slots count from 0 in the settings and from 1 in names, labels and dialog titles.
        swatch->setObjectName(QStringLiteral("slot%1").arg(slot + 1));
        swatch->setLabel(QString::number(slot + 1));
        swatch->setOutline(look.line());
        QObject::connect(swatch, &QAbstractButton::clicked, swatch, [panel, &settings, look, slot] {
            const QList<QRgb>& colors = settings.values().quickColors;
            // The list is read afresh at the click and may be shorter than when the swatches were
            // made.
            if (slot >= colors.size())
                return;
            pickColor(panel, QStringLiteral("Pick Color for Slot %1").arg(slot + 1), colors[slot], look,
                      [&settings, slot](QRgb color) { settings.setQuickPaletteColor(slot, color); });
        });
        paletteRow->addWidget(swatch);
    }
    paletteRow->addStretch(1);
    card->addRow(titledPart(QStringLiteral("Quick Palette"),
                            QStringLiteral("Click to change colors in the quick palette"), palette, look));
    layout->addWidget(card);
    layout->addStretch(1);
    return page;
}

} // namespace inkvale
