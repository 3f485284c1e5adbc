#pragma once

#include "ui/settings/settings_look.h"

#include <QAbstractButton>

namespace inkvale {

// The on/off switch of the settings rows: a rounded track with a round thumb that is the accent
// colour when on (over the accent at 20 % on the track) and grey when off. A click toggles it
// and emits toggled(); setChecked() from the owner emits nothing the owner acts on twice, as
// the rows connect to clicked only.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    SettingsSwitch(const SettingsLook& look, bool small = false, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsLook m_look;
    bool m_small;
};

} // namespace inkvale
