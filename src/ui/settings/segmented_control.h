#pragma once

#include "ui/settings/settings_icons.h"
#include "ui/settings/settings_look.h"

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace inkvale {

// A row of equal options, each an icon and a label, of which one is selected. `raised` shows the
// selected option lifted out of a groove (the theme choice); otherwise it is tinted with the
// accent at 20 % (storage mode, orientation). Either way its icon and label are in the accent
// colour and the label is bold. A click on an option runs onPicked with its index.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Option {
        SettingsIcon icon;
        QString label;
    };
    enum class Style { raised, tinted };

    static constexpr int animationMs = 200;

    // `shownBefore`: the option the control showed before a change, whose highlight then slides
    // over to the selected one.
    SegmentedControl(QList<Option> options, int selected, Style style, std::function<void(int)> onPicked,
                     const SettingsLook& look, QWidget* parent = nullptr,
                     std::optional<int> shownBefore = {});

    int selected() const { return m_selected; }
    bool isAnimating() const { return m_slide.state() == QAbstractAnimation::Running; }
    QAbstractButton* option(int index) const { return m_buttons.value(index); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF highlightRect() const;

    int m_selected;
    std::optional<int> m_from;
    QVariantAnimation m_slide;
    Style m_style;
    SettingsLook m_look;
    QList<QAbstractButton*> m_buttons;
};

} // namespace inkvale
