#pragma once

#include "ui/toolbar/toolbar_look.h"

#include <QDialog>
#include <QRgb>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QPushButton;

namespace inkvale {

class ColorWheel;

// "Pick a Color": the colour wheel and a hexadecimal field over a working colour that starts as
// the current one. "Select" accepts with the working colour; "Cancel", Escape or closing the
// window reject.
class ColorPickerDialog : public QDialog {
    Q_OBJECT
public:
    ColorPickerDialog(QRgb current, const ToolbarLook& look, QWidget* parent);

    QRgb workingColor() const { return m_working; }

    ColorWheel* wheel() const { return m_wheel; }
    QLineEdit* hexEdit() const { return m_hexEdit; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* selectButton() const { return m_select; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void wheelMoved(QRgb color);
    void hexEdited(const QString& text);
    void hexSubmitted();
    void setWorkingFromField(QRgb color);

    ToolbarLook m_look;
    QRgb m_working;
    ColorWheel* m_wheel = nullptr;
    QLineEdit* m_hexEdit = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_select = nullptr;
};

// Shows the dialog, modal over parent's window, and yields the chosen colour, or none when it
// is cancelled, dismissed or taken away with its parent. The event loop runs on while it waits.
QCoro::Task<std::optional<QRgb>> showToolbarColorPickerDialog(QWidget* parent, QRgb current,
                                                              ToolbarLook look);

} // namespace inkvale
