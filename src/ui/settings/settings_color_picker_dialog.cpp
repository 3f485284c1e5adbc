/*
 * Lets the user pick a colour from a preset grid, a wheel with a row of shades, or a hexadecimal
 * field, all kept in step around m_working. Picks from the grid, the wheel and the shades go
 * through choose(), which also rewrites the field; typed colours go through fromField(), which
 * leaves the field alone. Both end by rebuilding the shades. The free function at the end creates
 * the dialog and returns a task that waits for its result.
 */
#include "ui/settings/settings_color_picker_dialog.h"

#include "ui/settings/color_swatch.h"
#include "ui/settings/section_card.h"
#include "ui/toolbar/awaited_color_dialog.h"
#include "ui/toolbar/color_preset_grid.h"
#include "ui/toolbar/color_rules.h"
#include "ui/toolbar/color_wheel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace inkvale {

namespace {

QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QPushButton* flatButton(const QString& text, const QColor& color, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Enter belongs to the hexadecimal field.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(settingsFont(13, 500));
    // The hover fill is the text colour at 12 % opacity, so it needs the alpha that rgba() writes.
    QColor wash = color;
    wash.setAlphaF(0.12);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " border-radius: 16px; padding: 0 12px; min-height: 32px; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(rgba(color), rgba(wash)));
    return button;
}

QPushButton* modeButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(text);
    // A click flips a checkable button by itself, even the one already active. setWheelMode() then
    // sets both buttons again, which keeps exactly one of them checked.
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(settingsFont(12, 600));
    return button;
}

} // namespace

// Gives seven opaque colours from light to dark, with the colour itself fourth. The factors are
// percentages of the brightness: a grey of 128 becomes about 205 at lighter(160) and about 91 at
// darker(140). Scaling leaves black unchanged, so for black all seven are equal.
QList<QRgb> colorShades(QRgb color) {
    const QColor base = QColor::fromRgb(color);
    QList<QRgb> shades;
    for (int factor : {160, 130, 115})
        shades.append(base.lighter(factor).rgb() | 0xFF000000u);
    shades.append(color | 0xFF000000u);
    for (int factor : {115, 140, 180})
        shades.append(base.darker(factor).rgb() | 0xFF000000u);
    return shades;
}

SettingsColorPickerDialog::SettingsColorPickerDialog(const QString& title, QRgb current,
                                                     const SettingsLook& look, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_look(look),
      m_working(current) {
    // Lets the corners outside the painted rounded box show what lies behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(title);
    setMinimumSize(320, 400);
    setMaximumWidth(360);
    const ToolbarLook gridLook{.dark = look.dark, .accent = look.accent};

    auto* heading = settingsLabel(title, 16, 600, look.text(), this);
    heading->setObjectName(QStringLiteral("title"));

    m_paletteMode = modeButton(QStringLiteral("Palette"), this);
    m_wheelMode = modeButton(QStringLiteral("Wheel"), this);
    const QString modeStyle =
        QStringLiteral(
            "QPushButton { color: %1; background: transparent; border: 1px solid %2; padding: 5px 0; }"
            "QPushButton:checked { color: %3; background: %4; }")
            .arg(rgba(look.grey()), rgba(look.line()), rgba(look.accentColor()), rgba(look.accentAt(0.15)));
    m_paletteMode->setStyleSheet(modeStyle + QStringLiteral("QPushButton { border-top-left-radius: 8px;"
                                                            " border-bottom-left-radius: 8px; }"));
    m_wheelMode->setStyleSheet(modeStyle + QStringLiteral("QPushButton { border-top-right-radius: 8px;"
                                                          " border-bottom-right-radius: 8px; }"));
    auto* modes = new QHBoxLayout;
    modes->setSpacing(0);
    modes->addWidget(m_paletteMode, 1);
    modes->addWidget(m_wheelMode, 1);

    // The order of the pages matters: isWheelMode() and setWheelMode() take index 0 for the
    // palette and 1 for the wheel.
    m_pickers = new QStackedWidget(this);
    // choose() also writes to the wheel and the field, which are created further down, so this
    // callback must not run before the constructor is done.
    m_palette = new ColorPresetGrid(
        current, gridLook, [this](QRgb color) { choose(color); }, m_pickers);
    m_palette->setFixedWidth(200);
    // The stack stretches its pages to its own size; the holder takes that stretch and keeps the
    // grid at its fixed width, centred at the top.
    auto* paletteHolder = new QWidget(m_pickers);
    auto* paletteLayout = new QHBoxLayout(paletteHolder);
    paletteLayout->setContentsMargins(0, 0, 0, 0);
    paletteLayout->addWidget(m_palette, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_pickers->addWidget(paletteHolder);

    auto* wheelHolder = new QWidget(m_pickers);
    auto* wheelLayout = new QVBoxLayout(wheelHolder);
    wheelLayout->setContentsMargins(0, 0, 0, 0);
    m_wheel = new ColorWheel(current, wheelHolder);
    wheelLayout->addWidget(m_wheel, 0, Qt::AlignHCenter);
    m_shades = new QWidget(wheelHolder);
    m_shades->setObjectName(QStringLiteral("shades"));
    auto* shadeRow = new QHBoxLayout(m_shades);
    shadeRow->setContentsMargins(0, 0, 0, 0);
    shadeRow->setSpacing(4);
    wheelLayout->addWidget(m_shades, 0, Qt::AlignHCenter);
    m_pickers->addWidget(wheelHolder);
    // Needs m_shades and its layout, so it can only come after both are set up.
    rebuildShades();

    auto* field = new QWidget(this);
    field->setObjectName(QStringLiteral("hexField"));
    field->setFixedSize(110, 34);
    field->setStyleSheet(
        QStringLiteral("#hexField { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(rgba(look.dark ? QColor(0xFF424242) : QColor(0xFFF5F5F5)), rgba(look.line())));
    auto* prefix = settingsLabel(QStringLiteral("#"), 13, 600, look.grey(), field);
    m_hexEdit = new QLineEdit(hexFieldText(current), field);
    // Six digits are enough because the # is a separate label in front of the field.
    m_hexEdit->setMaxLength(6);
    m_hexEdit->setFrame(false);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    m_hexEdit->setFont(mono);
    m_hexEdit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; }")
                                 .arg(rgba(look.text())));
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(8, 0, 8, 0);
    fieldRow->setSpacing(4);
    fieldRow->addWidget(prefix);
    fieldRow->addWidget(m_hexEdit, 1);

    m_cancel = flatButton(QStringLiteral("Cancel"), look.grey(), this);
    m_select = flatButton(QStringLiteral("Select"), look.accentColor(), this);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addWidget(field);
    bottom->addStretch(1);
    bottom->addWidget(m_cancel);
    bottom->addWidget(m_select);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    column->addWidget(heading);
    column->addLayout(modes);
    column->addWidget(m_pickers, 1);
    column->addLayout(bottom);

    connect(m_paletteMode, &QPushButton::clicked, this, [this] { setWheelMode(false); });
    connect(m_wheelMode, &QPushButton::clicked, this, [this] { setWheelMode(true); });
    // Connected straight to choose(), whose sender() test has to see the wheel.
    connect(m_wheel, &ColorWheel::colorChanged, this, &SettingsColorPickerDialog::choose);
    // textEdited reports only what the user types, not setText(), so the text written by choose()
    // does not come back as input. Text that gives no colour is ignored and the last colour stays
    // in force.
    connect(m_hexEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (auto color = colorFromHexField(text))
            fromField(*color);
    });
    // Enter reads the field by its own rule for submitted text and applies the colour, but does
    // not close the dialog.
    connect(m_hexEdit, &QLineEdit::returnPressed, this, [this] {
        if (auto color = colorFromSubmittedHexField(m_hexEdit->text()))
            fromField(*color);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_select, &QPushButton::clicked, this, &QDialog::accept);
    // Sets the first page and the checked states together, as neither button has been checked so
    // far.
    setWheelMode(false);
    m_hexEdit->setFocus();
}

bool SettingsColorPickerDialog::isWheelMode() const {
    return m_pickers->currentIndex() == 1;
}

// setChecked() does not emit clicked, so setting the buttons here cannot call this method again.
void SettingsColorPickerDialog::setWheelMode(bool wheel) {
    m_pickers->setCurrentIndex(wheel ? 1 : 0);
    m_paletteMode->setChecked(!wheel);
    m_wheelMode->setChecked(wheel);
}

// Takes a finished pick: the field is rewritten even if the user had typed something unfinished in
// it.
void SettingsColorPickerDialog::choose(QRgb color) {
    m_working = color;
    m_hexEdit->setText(hexFieldText(color));
    m_palette->setCurrentColor(color);
    // A colour that comes from the wheel is not sent back to it, so the wheel is not reset while
    // the user is working with it.
    if (sender() != m_wheel)
        m_wheel->setColor(color);
    rebuildShades();
}

// Called for each edit that gives a colour. Writing the field here would move the cursor to the
// end and could change the text in the middle of typing.
void SettingsColorPickerDialog::fromField(QRgb color) {
    // The field keeps what was typed; the pickers follow.
    m_working = color;
    m_palette->setCurrentColor(color);
    m_wheel->setColor(color);
    rebuildShades();
}

// Throws away the whole row and builds it again from m_working, so m_working must be set before
// the call. After picking a shade, that shade becomes the new middle of the row.
void SettingsColorPickerDialog::rebuildShades() {
    auto* row = m_shades->layout();
    // takeAt() hands over only the layout item; the swatch still belongs to m_shades and would
    // stay visible, so both are deleted.
    while (QLayoutItem* item = row->takeAt(0)) {
        // The clicks of the swatches are queued, so none of them is inside its own handler.
        delete item->widget();
        delete item;
    }
    for (QRgb shade : colorShades(m_working)) {
        auto* swatch = new ColorSwatch(shade, 22, m_shades);
        swatch->setOutline(m_look.line());
        // The shades are always opaque, so the working colour is made opaque too before comparing;
        // otherwise 0x00FF0000 would not match its own swatch 0xFFFF0000.
        swatch->setChosen(shade == (m_working | 0xFF000000u), m_look.accentColor());
        // Queued: choosing rebuilds this row, which would delete the swatch inside its own click.
        connect(
            swatch, &QAbstractButton::clicked, this, [this, shade] { choose(shade); }, Qt::QueuedConnection);
        row->addWidget(swatch);
    }
}

void SettingsColorPickerDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_look.line(), 1));
    p.setBrush(QColor::fromRgb(m_look.dark ? 0xFF2C2C2C : 0xFFFFFFFF));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// Not a coroutine itself, so the dialog is built during the call, before the caller awaits
// anything. The dialog keeps its own copies of the title, colour and look, and these parameters
// may end with the call.
QCoro::Task<std::optional<QRgb>> showSettingsColorPickerDialog(QWidget* parent, QString title, QRgb current,
                                                               SettingsLook look) {
    // Hands back the waiting task instead of awaiting it here: g++ 12 destroys a lambda twice when
    // it becomes a std::function argument of an awaited call.
    auto* dialog = new SettingsColorPickerDialog(title, current, look, parent);
    // The colour is passed as a function, so it is read when asked for and gives the latest pick
    // instead of the starting colour.
    return awaitColorDialog(
        dialog, [dialog = QPointer<SettingsColorPickerDialog>(dialog)] { return dialog->workingColor(); },
        parent);
}

} // namespace inkvale
