/*
 * Lets the user choose a colour with a wheel or by typing hexadecimal digits, and keeps the result
 * in m_working, which both inputs write to. A change on the wheel rewrites the field's text, and a
 * valid typed colour moves the wheel; the signals are chosen so that neither update echoes back to
 * its source. showToolbarColorPickerDialog creates the dialog and hands it to awaitColorDialog,
 * together with a lambda that reads the working colour. The window has no frame and a translucent
 * background, so paintEvent draws the panel the user sees.
 */
#include "ui/toolbar/color_picker_dialog.h"

#include "ui/toolbar/awaited_color_dialog.h"
#include "ui/toolbar/color_rules.h"
#include "ui/toolbar/color_wheel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace inkvale {

namespace {

constexpr int cornerRadius = 16;
constexpr int padding = 16;

QFont pixelFont(int pixelSize, QFont::Weight weight, QFont base = QFont()) {
    base.setPixelSize(pixelSize);
    base.setWeight(weight);
    return base;
}

// The alpha is written as 0 to 255, the range QColor::alpha() returns and Qt style sheets accept,
// so an opaque colour ends in 255.
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A flat text button: no frame, a faint wash of its own colour under the pointer.
QPushButton* textButton(const QString& text, const QColor& color, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Enter belongs to the hexadecimal field, never to a button.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(pixelFont(13, QFont::Medium));
    QColor wash = color;
    wash.setAlphaF(0.1);
    // The corner radius of 18 is half the minimum height of 36, which gives the button fully round
    // ends.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " border-radius: 18px; padding: 0 12px; min-height: 36px; }"
                                         "QPushButton:hover, QPushButton:focus { background: %2; }")
                              .arg(rgba(color), rgba(wash)));
    return button;
}

// The rounded box that holds the "#" and the six digits.
class HexFieldBox : public QWidget {
public:
    HexFieldBox(const ToolbarLook& look, QWidget* parent) : QWidget(parent), m_look(look) {
        setFixedSize(110, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_look.hexFieldBorder(), 1));
        p.setBrush(m_look.hexFieldBackground());
        // Moved in by half the pen's width, the outline covers whole pixels and stays inside the
        // widget: its left edge is centred on 0.5 and so fills 0 to 1.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    ToolbarLook m_look;
};

} // namespace

// m_working starts as the given colour with its alpha kept, so accepting without a change gives
// back exactly what was passed in. A colour set by the wheel or the field is fully opaque.
ColorPickerDialog::ColorPickerDialog(QRgb current, const ToolbarLook& look, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_look(look),
      m_working(current) {
    // Leaves the corners outside the rounded rectangle of paintEvent see-through; without it the
    // window would show as a plain rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Pick a Color"));
    setMinimumSize(280, 320);
    setMaximumWidth(320);

    // The text cursor and selection take the current colour, as the rest of the dialog is
    // themed from it.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Highlight, QColor::fromRgb(current));
    palette.setColor(QPalette::HighlightedText, checkMarkColor(current));
    setPalette(palette);

    auto* title = new QLabel(QStringLiteral("Pick a Color"), this);
    title->setFont(pixelFont(16, QFont::DemiBold));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, look.dialogTitle());
    title->setPalette(titlePalette);

    m_wheel = new ColorWheel(current, this);

    auto* field = new HexFieldBox(look, this);
    auto* prefix = new QLabel(QStringLiteral("#"), field);
    prefix->setFont(pixelFont(13, QFont::DemiBold));
    QPalette prefixPalette = prefix->palette();
    prefixPalette.setColor(QPalette::WindowText, look.hexFieldPrefix());
    prefix->setPalette(prefixPalette);
    m_hexEdit = new QLineEdit(hexFieldText(current), field);
    // Six is the one length colorFromHexField accepts and the length hexFieldText produces, so
    // setting the text from a colour loses no digit.
    m_hexEdit->setMaxLength(6);
    m_hexEdit->setFrame(false);
    m_hexEdit->setFont(pixelFont(13, QFont::Medium, QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    QPalette editPalette = m_hexEdit->palette();
    editPalette.setColor(QPalette::Text, look.hexFieldText());
    // The see-through base lets the rounded box painted by HexFieldBox show behind the digits.
    editPalette.setColor(QPalette::Base, Qt::transparent);
    m_hexEdit->setPalette(editPalette);
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(8, 0, 8, 0);
    fieldRow->setSpacing(4);
    fieldRow->addWidget(prefix);
    fieldRow->addWidget(m_hexEdit, 1);

    m_cancel = textButton(QStringLiteral("Cancel"), look.dialogCancel(), this);
    m_select = textButton(QStringLiteral("Select"), QColor::fromRgb(look.accent), this);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addWidget(field);
    bottom->addStretch(1);
    bottom->addWidget(m_cancel);
    bottom->addSpacing(4);
    bottom->addWidget(m_select);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(12);
    column->addWidget(m_wheel, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    // Takes up spare height, so the buttons stay at the bottom when the dialog is taller than its
    // content.
    column->addStretch(1);
    column->addLayout(bottom);

    connect(m_wheel, &ColorWheel::colorChanged, this, &ColorPickerDialog::wheelMoved);
    // textEdited reports only the user's own edits. With textChanged, the setText call in
    // wheelMoved would run hexEdited, which would set the wheel again from the rounded RGB colour
    // in the middle of a drag and could shift its hue.
    connect(m_hexEdit, &QLineEdit::textEdited, this, &ColorPickerDialog::hexEdited);
    // As no button is the default one, Enter in the field applies the typed colour and leaves the
    // dialog open.
    connect(m_hexEdit, &QLineEdit::returnPressed, this, &ColorPickerDialog::hexSubmitted);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_select, &QPushButton::clicked, this, &QDialog::accept);
    m_hexEdit->setFocus();
}

void ColorPickerDialog::wheelMoved(QRgb color) {
    m_working = color;
    // Replaces whatever was typed, even a half-finished entry, so that the field and the wheel
    // agree again.
    m_hexEdit->setText(hexFieldText(color));
}

void ColorPickerDialog::hexEdited(const QString& text) {
    // Incomplete text leaves the working colour at the last valid one: after one digit of 1F4ED8
    // is deleted, Select still accepts 1F4ED8.
    if (auto color = colorFromHexField(text))
        setWorkingFromField(*color);
}

// returnPressed carries no text, so the field is read here. Text that does not make a colour
// changes nothing.
void ColorPickerDialog::hexSubmitted() {
    if (auto color = colorFromSubmittedHexField(m_hexEdit->text()))
        setWorkingFromField(*color);
}

void ColorPickerDialog::setWorkingFromField(QRgb color) {
    // The field keeps what was typed; only the wheel follows.
    m_working = color;
    // This does not emit colorChanged, so wheelMoved does not run and overwrite the text being
    // typed.
    m_wheel->setColor(color);
}

void ColorPickerDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_look.dialogBackground());
    p.drawRoundedRect(rect(), cornerRadius, cornerRadius);
}

QCoro::Task<std::optional<QRgb>> showToolbarColorPickerDialog(QWidget* parent, QRgb current,
                                                              ToolbarLook look) {
    // Hands back the waiting task instead of awaiting it here: g++ 12 destroys a lambda twice when
    // it becomes a std::function argument of an awaited call.
    auto* dialog = new ColorPickerDialog(current, look, parent);
    // The lambda reads the colour when it is called, so it sees what the user has picked by then
    // and not the starting colour.
    return awaitColorDialog(
        dialog, [dialog = QPointer<ColorPickerDialog>(dialog)] { return dialog->workingColor(); }, parent);
}

} // namespace inkvale
