/*
 * Builds the Appearance page: theme, accent colour and toolbar orientation, stacked as rows of one
 * card. The controls take their starting state from the current settings while the page is built,
 * and each one writes its choice straight back through a SettingsState setter. The two segmented
 * controls are also given the selection from context.shownBefore, when there is one.
 */
#include "models/settings_state.h"
#include "ui/settings/color_swatch.h"
#include "ui/settings/section_card.h"
#include "ui/settings/segmented_control.h"
#include "ui/settings/settings_pages.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace inkvale {

QWidget* makeAppearanceTab(SettingsPageContext& context) {
    SettingsState& settings = context.settings;
    const Settings& values = settings.values();
    const SettingsLook& look = context.look;
    auto* page = tabColumn();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(settingsHeading(QStringLiteral("Appearance"), look));
    auto* card = new SectionCard(look);

    // The segment's index is the AppThemeMode value, cast in both directions, so the order of the
    // segments must follow the order of the enum.
    auto* theme = new SegmentedControl(
        {{SettingsIcon::sun, QStringLiteral("Light")},
         {SettingsIcon::moon, QStringLiteral("Dark")},
         {SettingsIcon::monitor, QStringLiteral("System")}},
        static_cast<int>(values.themeMode), SegmentedControl::Style::raised,
        [&settings](int i) { settings.setThemeMode(static_cast<AppThemeMode>(i)); }, look, nullptr,
        context.shownBefore ? std::optional(static_cast<int>(context.shownBefore->themeMode)) : std::nullopt);
    theme->setObjectName(QStringLiteral("themeControl"));
    card->addRow(
        titledPart(QStringLiteral("Theme"), QStringLiteral("Select your preferred theme"), theme, look));

    auto* swatches = new QWidget;
    swatches->setObjectName(QStringLiteral("accentSwatches"));
    auto* swatchRow = new QHBoxLayout(swatches);
    swatchRow->setContentsMargins(0, 0, 0, 0);
    swatchRow->setSpacing(6);
    swatchRow->addStretch(1);
    // Each handler captures its accent by value, because the loop variable is gone by the time of
    // a click. The click only stores the colour; the mark is set here, while the page is built.
    for (QRgb accent : accentColorChoices()) {
        auto* swatch = new ColorSwatch(accent, 28, swatches);
        // The match is exact, so an accent that is not among the choices leaves every swatch
        // unmarked.
        swatch->setChosen(accent == values.accentColor, look.dark ? QColor(Qt::white) : QColor(Qt::black));
        QObject::connect(swatch, &QAbstractButton::clicked, swatch,
                         [&settings, accent] { settings.setAccentColor(accent); });
        swatchRow->addWidget(swatch);
    }
    swatchRow->addStretch(1);
    card->addRow(titledPart(QStringLiteral("Theme Color"), QStringLiteral("Choose your accent color"),
                            swatches, look));

    // Index 1 means horizontal in the starting value, in the handler and in the earlier selection;
    // swapping the segments means changing all three.
    auto* orientation = new SegmentedControl(
        {{SettingsIcon::dotsVertical, QStringLiteral("Vertical")},
         {SettingsIcon::dotsHorizontal, QStringLiteral("Horizontal")}},
        values.isToolbarHorizontal ? 1 : 0, SegmentedControl::Style::tinted,
        [&settings](int i) { settings.setToolbarHorizontal(i == 1); }, look, nullptr,
        context.shownBefore ? std::optional(context.shownBefore->isToolbarHorizontal ? 1 : 0) : std::nullopt);
    orientation->setObjectName(QStringLiteral("orientationControl"));
    card->addRow(titledPart(QStringLiteral("Toolbar Orientation"),
                            QStringLiteral("Choose horizontal or vertical layout"), orientation, look));
    layout->addWidget(card);
    layout->addStretch(1);
    return page;
}

} // namespace inkvale
