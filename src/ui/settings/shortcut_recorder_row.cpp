/*
 * Lets the user record a key combination by clicking a chip in a row that paints itself. Between
 * startRecording() and endRecording() the row grabs the keyboard and filters the program's events,
 * and event() passes keys to handleKeyEvent(). That turns them into text for record(), which ends
 * the recording before it hands the text to the owner. Losing the focus, hiding the row or
 * pressing elsewhere ends it without a result. The row does not alter its own config: a new
 * combination shows once the owner calls setConfig().
 */
#include "ui/settings/shortcut_recorder_row.h"

#include "models/shortcut_keys.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace inkvale {
namespace {

constexpr int horizontalPadding = 16;
constexpr int rowHeight = 44;
constexpr int rowHeightWithNotice = 58;
constexpr int chipHeight = 26;
constexpr int chipPadding = 12;
constexpr int chipMinimumWidth = 72;
constexpr int clearButtonSize = 14;
constexpr int clearButtonGap = 8;

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// Both Super keys count as Meta; a key that is no modifier listed here adds nothing to the
// combination.
Qt::KeyboardModifiers modifierOfKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    default:
        return {};
    }
}

QFont textFont(int pixelSize, int weight = 400) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

QColor ShortcutRowLook::label() const {
    return QColor::fromRgb(dark ? 0xFFE5E7EB : 0xFF1F2937);
}
QColor ShortcutRowLook::notice() const {
    return QColor::fromRgb(dark ? 0xFFF87171 : 0xFFDC2626);
}
QColor ShortcutRowLook::neutral() const {
    return QColor::fromRgb(dark ? 0xFF9CA3AF : 0xFF6B7280);
}
QColor ShortcutRowLook::neutralFill() const {
    return withAlpha(QColor::fromRgb(0xFF9E9E9E), dark ? 0.15 : 0.1);
}
QColor ShortcutRowLook::clearButton(bool hovered) const {
    if (hovered)
        return label();
    return neutral();
}
QColor ShortcutRowLook::hoverFill() const {
    return withAlpha(QColor::fromRgb(0xFF9E9E9E), dark ? 0.1 : 0.06);
}

ShortcutRecorderRow::ShortcutRecorderRow(ShortcutConfig config, ShortcutRowLook look, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_look(look) {
    // Focus comes only from a click on the chip; Tab never stops here.
    setFocusPolicy(Qt::NoFocus);
    // Delivers moves without a pressed button, which updatePointer() needs to follow the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(rowHeight);
}

ShortcutRecorderRow::~ShortcutRecorderRow() {
    // No callbacks here: the owner may be half gone. It knows a recording ends with its rows.
    if (m_recording && qApp) {
        // The filter and the keyboard grab reach beyond this widget, so they are undone before it
        // goes.
        qApp->removeEventFilter(this);
        releaseKeyboard();
    }
}

void ShortcutRecorderRow::setOnRecorded(std::function<void(const QString&)> onRecorded) {
    m_onRecorded = std::move(onRecorded);
}

void ShortcutRecorderRow::setOnClear(std::function<void()> onClear) {
    m_onClear = std::move(onClear);
}

void ShortcutRecorderRow::setOnRecordingChanged(std::function<void(bool)> onRecordingChanged) {
    m_onRecordingChanged = std::move(onRecordingChanged);
}

// While recording, the chip goes on showing the prompt; the new combination appears when the
// recording ends.
void ShortcutRecorderRow::setConfig(const ShortcutConfig& config) {
    if (config == m_config)
        return;
    m_config = config;
    update();
}

void ShortcutRecorderRow::setLook(const ShortcutRowLook& look) {
    if (look == m_look)
        return;
    m_look = look;
    update();
}

void ShortcutRecorderRow::setNotice(const QString& notice) {
    if (notice == m_notice)
        return;
    m_notice = notice;
    // The tooltip carries the whole notice, since paintEvent() shortens it to the space beside the
    // chip.
    setToolTip(notice);
    setFixedHeight(notice.isEmpty() ? rowHeight : rowHeightWithNotice);
    update();
}

// While recording, the cross stands for cancelling and needs no hover; otherwise it needs a
// combination to clear and the pointer on the row.
bool ShortcutRecorderRow::isClearButtonShown() const {
    return m_recording || (!m_config.keyCombo.isEmpty() && m_hovered);
}

QString ShortcutRecorderRow::chipText() const {
    if (m_recording)
        return QStringLiteral("Press keys...");
    if (!m_config.keyCombo.isEmpty())
        return m_config.keyCombo;
    return QStringLiteral("Record");
}

// chipRect() measures with this font and paintEvent() draws with it; the two must agree or the
// text will not fit the chip.
QFont ShortcutRecorderRow::chipFont() const {
    if (m_recording || m_config.keyCombo.isEmpty())
        return textFont(11, 500);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    return font;
}

// The right edge stays 16 pixels from the row's edge and the chip grows to the left. A text 30
// wide gives 54 with its padding, so the minimum of 72 holds; one 60 wide gives 84.
QRect ShortcutRecorderRow::chipRect() const {
    const int textWidth = QFontMetrics(chipFont()).horizontalAdvance(chipText());
    const int chipWidth = std::max(chipMinimumWidth, textWidth + 2 * chipPadding);
    return {width() - horizontalPadding - chipWidth, (height() - chipHeight) / 2, chipWidth, chipHeight};
}

QRect ShortcutRecorderRow::clearButtonRect() const {
    const QRect chip = chipRect();
    // QRect::center() rounds down for an even height, and the + 1 makes up for it: in a row 44
    // high the chip covers y 9 to 34 with its centre at 21, so the cross covers 15 to 28, four
    // pixels...
    return {chip.left() - clearButtonGap - clearButtonSize, chip.center().y() - clearButtonSize / 2 + 1,
            clearButtonSize, clearButtonSize};
}

QSize ShortcutRecorderRow::sizeHint() const {
    return {360, height()};
}

// Another click on the chip while recording changes nothing. The owner is told last, once the
// filter, the focus and the keyboard grab are in place.
void ShortcutRecorderRow::startRecording() {
    if (m_recording)
        return;
    m_recording = true;
    m_heldKeys.clear();
    // A press anywhere else in the program ends the recording, also on widgets that take no
    // focus and so would never move it away from here.
    qApp->installEventFilter(this);
    setFocus(Qt::MouseFocusReason);
    // Every key comes here while recording, also a combination another program has claimed for
    // itself (the desktop would hand it to that program instead), so it can be recorded and
    // then shown as taken.
    grabKeyboard();
    update();
    if (m_onRecordingChanged)
        m_onRecordingChanged(true);
}

void ShortcutRecorderRow::cancelRecording() {
    endRecording();
}

// Does nothing without a recording, so the callers need not check, and the owner hears of one end
// per recording.
void ShortcutRecorderRow::endRecording() {
    if (!m_recording)
        return;
    m_recording = false; // first: giving up the focus comes back through focusOutEvent
    m_heldKeys.clear();
    qApp->removeEventFilter(this);
    releaseKeyboard();
    if (hasFocus())
        clearFocus();
    update();
    if (m_onRecordingChanged)
        m_onRecordingChanged(false);
}

void ShortcutRecorderRow::record(const QString& keyCombo) {
    // endRecording() calls the owner, which may delete this row in that call, so the pointer is
    // tested before a member is read.
    const QPointer<ShortcutRecorderRow> alive(this);
    endRecording();
    if (!alive || !m_onRecorded)
        return;
    const auto onRecorded = m_onRecorded; // the owner may replace it while it runs
    onRecorded(keyCombo);
}

bool ShortcutRecorderRow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Ask for the key itself instead of letting a shortcut of the window act on it.
        if (m_recording) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Handled ahead of QWidget::event(), which would take Tab for a move of the focus, and
        // accepted so that the key does not go on to the parent.
        if (m_recording) {
            handleKeyEvent(static_cast<const QKeyEvent&>(*event));
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// An ordinary key completes the combination when pressed, modifiers alone when the first key is
// let go. Ctrl, Shift and K record on the press of K, with the modifiers of that event; Ctrl and
// Shift without another key record both as soon as either is released.
void ShortcutRecorderRow::handleKeyEvent(const QKeyEvent& event) {
    // A key held down repeats, and the repeated events say nothing new about which keys are held.
    if (event.isAutoRepeat())
        return;
    const int key = event.key();
    if (event.type() == QEvent::KeyPress) {
        m_heldKeys.insert(key);
        if (isShortcutModifierKey(key))
            return;
        const QString text = formatShortcutKeyEvent(key, event.modifiers());
        // An empty text means the key gives no combination; the recording goes on and waits for
        // another.
        if (!text.isEmpty())
            record(text);
        return;
    }
    // Built from the held keys, as the modifiers of a release event need not include the key just
    // let go. That key is still in the set here, because it is removed at the very end.
    Qt::KeyboardModifiers heldModifiers;
    for (int held : std::as_const(m_heldKeys))
        heldModifiers |= modifierOfKey(held);
    if (heldModifiers != Qt::NoModifier) {
        record(modifierComboText(heldModifiers));
        return;
    }
    // Reached when no modifier is held, for instance after a key that gave no text. Removing a key
    // that was pressed before the recording began does nothing.
    m_heldKeys.remove(key);
}

bool ShortcutRecorderRow::eventFilter(QObject* watched, QEvent* event) {
    // Qt hands a press to the window object before the widget, so without the isWidgetType() test
    // a click on this row would end the recording too early. Presses on the row itself are left to
    // mousePressEvent().
    if (m_recording && event->type() == QEvent::MouseButtonPress && watched != this &&
        watched->isWidgetType())
        endRecording();
    // The press still reaches its target, so one click both ends the recording and works the other
    // control.
    return false;
}

bool ShortcutRecorderRow::focusNextPrevChild(bool next) {
    // Tab is a key to record, not a move to the next control.
    if (m_recording)
        return false;
    return QWidget::focusNextPrevChild(next);
}

void ShortcutRecorderRow::focusOutEvent(QFocusEvent* event) {
    endRecording();
    QWidget::focusOutEvent(event);
}

void ShortcutRecorderRow::hideEvent(QHideEvent* event) {
    // A hidden row must not go on holding the keyboard.
    endRecording();
    QWidget::hideEvent(event);
}

void ShortcutRecorderRow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const QPoint at = event->position().toPoint();
    // Four extra pixels on each side make the 14-pixel cross a target of 22, still clear of the
    // chip, which is 8 away. updatePointer() uses the same area, so change both together.
    if (isClearButtonShown() && clearButtonRect().adjusted(-4, -4, 4, 4).contains(at)) {
        if (m_recording) {
            endRecording();
        } else if (m_onClear) {
            // Copied for the same reason as in record().
            const auto onClear = m_onClear;
            onClear();
        }
        return;
    }
    if (chipRect().contains(at)) {
        startRecording();
        return;
    }
    endRecording(); // a click beside the chip is a click elsewhere
}

void ShortcutRecorderRow::mouseMoveEvent(QMouseEvent* event) {
    updatePointer(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void ShortcutRecorderRow::enterEvent(QEnterEvent* event) {
    // Set before updatePointer(), which asks isClearButtonShown() and so depends on it.
    m_hovered = true;
    updatePointer(event->position().toPoint());
    update();
    QWidget::enterEvent(event);
}

void ShortcutRecorderRow::leaveEvent(QEvent* event) {
    m_hovered = false;
    m_clearHovered = false;
    unsetCursor();
    update();
    QWidget::leaveEvent(event);
}

void ShortcutRecorderRow::updatePointer(QPoint position) {
    const bool overClear =
        isClearButtonShown() && clearButtonRect().adjusted(-4, -4, 4, 4).contains(position);
    if (overClear || chipRect().contains(position))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // Repaints when the pointer crosses the edge of the cross's area, not on each move.
    if (overClear != m_clearHovered) {
        m_clearHovered = overClear;
        update();
    }
}

void ShortcutRecorderRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovered)
        p.fillRect(rect(), m_look.hoverFill());

    const QRect chip = chipRect();
    // The name gives way to the cross: in a row 360 wide with a chip of 72, the text has 248
    // pixels without the cross and 226 with it. In a very narrow row the width stops at 0.
    const int textRight = (isClearButtonShown() ? clearButtonRect().left() : chip.left()) - clearButtonGap;
    const int textWidth = std::max(0, textRight - horizontalPadding);

    // The name, and under it the notice when there is one.
    const QFont labelFont = textFont(12, 500);
    p.setFont(labelFont);
    p.setPen(m_look.label());
    const QFontMetrics labelMetrics(labelFont);
    if (m_notice.isEmpty()) {
        p.drawText(QRect(horizontalPadding, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   labelMetrics.elidedText(m_config.displayName, Qt::ElideRight, textWidth));
    } else {
        const QFont noticeFont = textFont(10);
        const QFontMetrics noticeMetrics(noticeFont);
        // The name, a gap of 2 and the notice are centred in the row as one block.
        const int block = labelMetrics.height() + 2 + noticeMetrics.height();
        const int top = (height() - block) / 2;
        p.drawText(QRect(horizontalPadding, top, textWidth, labelMetrics.height()),
                   Qt::AlignVCenter | Qt::AlignLeft,
                   labelMetrics.elidedText(m_config.displayName, Qt::ElideRight, textWidth));
        p.setFont(noticeFont);
        p.setPen(m_look.notice());
        p.drawText(
            QRect(horizontalPadding, top + labelMetrics.height() + 2, textWidth, noticeMetrics.height()),
            Qt::AlignVCenter | Qt::AlignLeft, noticeMetrics.elidedText(m_notice, Qt::ElideRight, textWidth));
    }

    // The chip.
    QColor line;
    QColor fill;
    // Recording comes first, so the chip wears the accent even when a notice is set; a notice
    // colours the chip only if there is a combination.
    if (m_recording) {
        line = QColor::fromRgb(m_look.accent);
        fill = withAlpha(line, 0.2);
    } else if (!m_config.keyCombo.isEmpty()) {
        line = m_notice.isEmpty() ? QColor::fromRgb(m_look.accent) : m_look.notice();
        fill = withAlpha(line, 0.1);
    } else {
        line = m_look.neutral();
        fill = m_look.neutralFill();
    }
    const QRectF chipArea = QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawRoundedRect(chipArea, 6, 6);
    p.setFont(chipFont());
    p.setPen(line);
    p.drawText(chip, Qt::AlignCenter, chipText());

    // The clear button: a small cross.
    if (isClearButtonShown()) {
        const QRectF cross = QRectF(clearButtonRect()).adjusted(3.5, 3.5, -3.5, -3.5);
        p.setPen(QPen(m_look.clearButton(m_clearHovered), 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(cross.topLeft(), cross.bottomRight());
        p.drawLine(cross.topRight(), cross.bottomLeft());
    }
}

} // namespace inkvale
