#pragma once

#include "ui/settings/settings_look.h"

#include <QDialog>
#include <QRgb>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace inkvale {

class ColorWheel;
class ColorPresetGrid;
class SegmentedControl;

// The settings window's colour picker: a title, a "Palette" / "Wheel" switch, the picker of the
// chosen mode (the 32 presets, or the wheel with a row of shades of the current colour), and the
// hexadecimal field with "Cancel" and "Select". Choosing a colour anywhere makes it the working
// colour and writes it into the field; six valid digits typed make the field's colour the working
// one. "Select" accepts with the working colour; "Cancel", Escape or closing reject.
class SettingsColorPickerDialog : public QDialog {
    Q_OBJECT
public:
    SettingsColorPickerDialog(const QString& title, QRgb current, const SettingsLook& look, QWidget* parent);

    QRgb workingColor() const { return m_working; }
    bool isWheelMode() const;
    void setWheelMode(bool wheel);

    QLineEdit* hexEdit() const { return m_hexEdit; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* selectButton() const { return m_select; }
    ColorPresetGrid* palette() const { return m_palette; }
    ColorWheel* wheel() const { return m_wheel; }
    QWidget* shades() const { return m_shades; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(QRgb color);
    void fromField(QRgb color);
    void rebuildShades();

    SettingsLook m_look;
    QRgb m_working;
    QLineEdit* m_hexEdit = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_paletteMode = nullptr;
    QPushButton* m_wheelMode = nullptr;
    QStackedWidget* m_pickers = nullptr;
    ColorPresetGrid* m_palette = nullptr;
    ColorWheel* m_wheel = nullptr;
    QWidget* m_shades = nullptr;
};

// Shows the dialog, modal over parent's window, and yields the chosen colour, or none when it is
// cancelled, dismissed or taken away with its parent.
QCoro::Task<std::optional<QRgb>> showSettingsColorPickerDialog(QWidget* parent, QString title, QRgb current,
                                                               SettingsLook look);

// Lighter and darker versions of a colour for the wheel's shade row, lightest first; the colour
// itself is the middle one.
QList<QRgb> colorShades(QRgb color);

} // namespace inkvale
