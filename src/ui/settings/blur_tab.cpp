/*
 * Builds the Blur page: a card with the intensity slider and the solid fill switch, and below it a
 * card of toggles for how blur regions behave. Both controls of the first card change the same
 * PrivacyEffect. Each reads the current one, changes its own part, then hands the result to the
 * settings and to the workspace's pen, so the two stay in step.
 */
#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "ui/settings/blur_levels.h"
#include "ui/settings/section_card.h"
#include "ui/settings/setting_toggle_row.h"
#include "ui/settings/settings_pages.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

namespace inkvale {

namespace {

// Each row pairs the member that is read with the setter that writes it. All rows have the same
// types, so the compiler accepts a setter that belongs to another setting; check both when adding
// a row.
const BoolSettingRow blurToggles[] = {
    {"Clear blur on minimize", "Clear all blur regions when collapsing the toolbar",
     &Settings::blurClearOnMinimize, &SettingsState::setBlurClearOnMinimize},
    {"Allow Undo/Redo tool", "Include blur regions in the undo/redo history stack",
     &Settings::blurAllowUndoRedo, &SettingsState::setBlurAllowUndoRedo},
    {"Allow Eraser tool", "Allow the eraser tool to delete blur regions", &Settings::blurAllowEraser,
     &SettingsState::setBlurAllowEraser},
    {"Allow Clear All tool", "Delete blur regions when using the trash can tool",
     &Settings::blurAllowClearAll, &SettingsState::setBlurAllowClearAll},
};

} // namespace

QWidget* makeBlurTab(SettingsPageContext& context) {
    SettingsState& settings = context.settings;
    MultiWorkspaceState& workspace = context.workspace;
    const SettingsLook& look = context.look;
    auto* page = tabColumn();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(settingsHeading(QStringLiteral("Blur Properties"), look));

    auto* intensityCard = new SectionCard(look);
    auto* intensity = new QWidget;
    auto* column = new QVBoxLayout(intensity);
    column->setContentsMargins(14, 12, 14, 12);
    auto* head = new QHBoxLayout;
    head->addWidget(settingsLabel(QStringLiteral("Intensity"), 12, 500, look.text()), 1);
    // A sigma between stops is shown as the nearest match or the fallback, but not rewritten: a
    // stored 12 shows as 60% and stays 12 until the slider is moved.
    const int level = blurLevelForSigma(settings.values().privacyEffect.sigma);
    auto* percent =
        settingsLabel(QStringLiteral("%1%").arg(blurLevelPercent(level)), 12, 600, look.accentColor());
    percent->setObjectName(QStringLiteral("blurPercent"));
    head->addWidget(percent);
    column->addLayout(head);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("blurSlider"));
    // The slider's value is an index into blurLevelSigmas, 0 to 4, so this range also keeps the
    // lookup in the handler within the array.
    slider->setRange(0, int(blurLevelSigmas.size()) - 1);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setValue(level);
    // Stored when the thumb is let go: storing rebuilds the tab, which would take the slider away
    // from under a drag.
    slider->setTracking(false);
    slider->setCursor(Qt::PointingHandCursor);
    QPalette palette = slider->palette();
    palette.setColor(QPalette::Highlight, look.accentColor());
    palette.setColor(QPalette::Button, look.accentColor());
    slider->setPalette(palette);
    // Connected after setValue, so that setting the starting position does not count as a change
    // and store anything.
    QObject::connect(slider, &QSlider::valueChanged, slider, [&settings, &workspace, percent](int i) {
        // Starting from the whole current effect keeps its style while sigma changes. Position 3,
        // for example, stores sigma 20 and shows 80%.
        PrivacyEffect effect = settings.values().privacyEffect;
        effect.sigma = blurLevelSigmas[i];
        // The label is updated before the effect is stored, because storing rebuilds the tab that
        // the label belongs to.
        percent->setText(QStringLiteral("%1%").arg(blurLevelPercent(i)));
        settings.setPrivacyEffect(effect);
        workspace.pen().setPrivacyEffect(effect);
    });
    column->addWidget(slider);
    intensityCard->addRow(intensity);
    // A light blur of large text can be read back; an opaque fill cannot.
    const bool solid = settings.values().privacyEffect.style == PrivacyStyle::solid;
    intensityCard->addRow(new SettingToggleRow(
        QStringLiteral("Solid fill"),
        QStringLiteral("Hide new blur regions behind an opaque fill instead of a blur"), solid,
        [&settings, &workspace](bool on) {
            // Reads the effect at the time of the click, so a sigma chosen since the page was
            // built is the one the copy starts from.
            const PrivacyEffect effect =
                settings.values().privacyEffect.copyWith({}, on ? PrivacyStyle::solid : PrivacyStyle::blur);
            settings.setPrivacyEffect(effect);
            workspace.pen().setPrivacyEffect(effect);
        },
        look));
    layout->addWidget(intensityCard);

    layout->addSpacing(6);
    layout->addWidget(settingsHeading(QStringLiteral("Blur Behavior"), look));
    layout->addWidget(makeToggleCard(blurToggles, settings, look));
    layout->addStretch(1);
    return page;
}

} // namespace inkvale
