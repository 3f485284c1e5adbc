#include "ui/text_input_dialog.h"

#include "models/text_element.h"
#include "render/gaussian_blur.h"
#include "render/text_drawing.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace inkvale {

namespace {

constexpr double lineHeight = 1.2;
// The entry's frame around the line and the caret: a card to type on, so the box is seen at once
// on any desktop, not only the caret.
constexpr double frameInsetX = 6;
constexpr double frameInsetY = 3;
constexpr double frameRadius = 5;

constexpr double caretWidth = 3;
constexpr double caretGap = 1;
constexpr double caretRadius = 1.5;
constexpr double glowSpread = 1;
// A blur radius of 4 as a standard deviation, by the usual radius-to-sigma rule.
constexpr double glowSigma = 4 * 0.57735 + 0.5;
const int glowMargin = static_cast<int>(std::ceil(3 * glowSigma));

// The caret fades out over half a second and back in over the next half.
constexpr int blinkHalfMs = 500;

// Far beyond any desktop; a position past it (or not a number) is not drawn at all.
constexpr double maxCoordinate = 1e7;

bool isPlaceable(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) <= maxCoordinate &&
           std::abs(p.y()) <= maxCoordinate;
}

const QEasingCurve& easeInOut() {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

// What a key press adds to the text. Qt reports keys such as Tab, Delete or Ctrl+letter with
// a control code as their text; those are commands, not characters, so they add nothing.
bool isTypedText(const QString& text) {
    if (text.isEmpty())
        return false;
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c == u'\n' || c.category() == QChar::Other_Control; });
}

bool isEntryKey(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        return true;
    default:
        return isTypedText(event.text());
    }
}

} // namespace

TextInputDialog::TextInputDialog(const TextInputConfig& config, QWidget* parent)
    : QWidget(parent), m_config(config) {
    setFocusPolicy(Qt::StrongFocus);
    // Dead keys and input methods (compose sequences, CJK) deliver their text only to a widget
    // that accepts input methods.
    setAttribute(Qt::WA_InputMethodEnabled);
    if (parent)
        setGeometry(parent->rect());
    resetFromConfig();

    m_caretAnimation = new QVariantAnimation(this);
    m_caretAnimation->setStartValue(0.0);
    m_caretAnimation->setEndValue(1.0);
    m_caretAnimation->setDuration(2 * blinkHalfMs);
    m_caretAnimation->setLoopCount(-1);
    connect(m_caretAnimation, &QVariantAnimation::valueChanged, this,
            [this] { update(caretGlowRect().toAlignedRect()); });
    m_caretAnimation->start();
}

TextInputDialog::~TextInputDialog() {
    m_caretAnimation->stop();
}

void TextInputDialog::resetFromConfig() {
    update(rowPaintRect());
    m_enteredText = m_config.initialText.value_or(QString());
    m_currentPosition = m_config.initialPosition;
    m_press = PressKind::none;
    update(rowPaintRect());
}

void TextInputDialog::updateConfig(const TextInputConfig& config) {
    const bool restart = config.editingId != m_config.editingId ||
                         config.initialPosition != m_config.initialPosition ||
                         config.initialText != m_config.initialText;
    const bool leftTextTool = config.tool != m_config.tool && config.tool != DrawingTool::text;
    update(rowPaintRect());
    m_config = config;
    update(rowPaintRect());
    if (restart) {
        resetFromConfig();
        m_isSubmitted = false;
        focusAfterFrame();
    }
    // The canvas is in the middle of rebuilding, and submitting makes it remove this box:
    // leave that to the next turn of the event loop.
    if (leftTextTool)
        QTimer::singleShot(0, this, [this] { submit(); });
}

void TextInputDialog::submit() {
    if (m_isSubmitted)
        return;
    m_isSubmitted = true;
    // Either outcome may make the canvas remove this box, so nothing of it is used after the
    // first call out.
    const QString text = m_enteredText;
    const QPointF position = m_currentPosition;
    const std::optional<QString> editingId = m_config.editingId;
    const auto submitted = onSubmit;
    const auto cancelled = onCancel;
    // An edited element keeps its place in the drawing even when its text was deleted.
    if ((!text.trimmed().isEmpty() || editingId) && submitted)
        submitted(text, position, editingId);
    if (cancelled)
        cancelled();
}

void TextInputDialog::cancel() {
    const auto cancelled = onCancel;
    if (cancelled)
        cancelled();
}

void TextInputDialog::focusAfterFrame() {
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
    });
}

double TextInputDialog::effectiveFontSize() const {
    const double size = m_config.fontSize;
    return std::isnan(size) ? size : std::clamp(size, minTextFontSize, maxTextFontSize);
}

double TextInputDialog::caretOpacity() const {
    const int t = m_caretAnimation->currentLoopTime();
    const double phase =
        t <= blinkHalfMs ? double(t) / blinkHalfMs : double(2 * blinkHalfMs - t) / blinkHalfMs;
    return 1.0 - easeInOut().valueForProgress(std::clamp(phase, 0.0, 1.0));
}

void TextInputDialog::holdCaretAt(int milliseconds) {
    m_caretAnimation->pause();
    m_caretAnimation->setCurrentTime(std::max(0, milliseconds));
    update(caretGlowRect().toAlignedRect());
}

bool TextInputDialog::isDrawable() const {
    return isDrawableFontSize(effectiveFontSize()) && isPlaceable(m_currentPosition);
}

double TextInputDialog::textWidth() const {
    if (m_enteredText.isEmpty())
        return 0;
    return QFontMetricsF(annotationFont(effectiveFontSize())).horizontalAdvance(m_enteredText);
}

QRectF TextInputDialog::rowRect() const {
    if (!isDrawable())
        return {};
    const double s = effectiveFontSize();
    return {m_currentPosition, QSizeF(textWidth() + caretGap + caretWidth, s * lineHeight)};
}

QRectF TextInputDialog::frameRect() const {
    const QRectF row = rowRect();
    return row.isEmpty() ? QRectF() : row.adjusted(-frameInsetX, -frameInsetY, frameInsetX, frameInsetY);
}

EntryFrameLook entryFrameLook(const QColor& text, bool dark) {
    // The theme's card, unless the text's own colour would vanish on it (white on the light
    // card, black on the dark one): then the other card.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double l = luminance(text);
    const double onLight = (1.0 + 0.05) / (l + 0.05);
    const double onDark = (l + 0.05) / (luminance(QColor(0x1e, 0x1e, 0x1e)) + 0.05);
    bool darkCard = dark;
    if ((darkCard ? onDark : onLight) < 2.0)
        darkCard = !darkCard;
    if (darkCard)
        return {QColor(0x1e, 0x1e, 0x1e, 0xe6), QColor(255, 255, 255, 0x59)};
    return {QColor(255, 255, 255, 0xe6), QColor(0, 0, 0, 0x40)};
}

QRectF TextInputDialog::caretRect() const {
    if (!isDrawable())
        return {};
    const double s = effectiveFontSize();
    return {m_currentPosition + QPointF(textWidth() + caretGap, 0), QSizeF(caretWidth, s * lineHeight)};
}

QRectF TextInputDialog::caretGlowRect() const {
    const QRectF caret = caretRect();
    if (caret.isEmpty())
        return {};
    const double grow = glowSpread + glowMargin;
    return caret.adjusted(-grow, -grow, grow, grow);
}

QRect TextInputDialog::rowPaintRect() const {
    const QRectF row = rowRect();
    if (row.isEmpty())
        return {};
    // Glyphs may reach a little past their advance (a leading "j", a trailing "f").
    const double overhang = effectiveFontSize() * 0.25 + 2;
    return row.adjusted(-overhang, -overhang, overhang, overhang)
        .united(caretGlowRect())
        .united(frameRect().adjusted(-1, -1, 1, 1))
        .toAlignedRect();
}

const QImage& TextInputDialog::caretGlow() {
    const QSize caretSize = caretRect().size().toSize();
    if (m_glow.isNull() || m_glowCaretSize != caretSize || m_glowColor != m_config.color) {
        const QSizeF glowBox = caretRect().size() + QSizeF(2 * glowSpread, 2 * glowSpread);
        QImage image(QSize(static_cast<int>(std::ceil(glowBox.width())) + 2 * glowMargin,
                           static_cast<int>(std::ceil(glowBox.height())) + 2 * glowMargin),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QColor glowColor = m_config.color;
        glowColor.setAlphaF(glowColor.alphaF() * 0.5f);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glowColor);
        painter.drawRoundedRect(QRectF(QPointF(glowMargin, glowMargin), glowBox), caretRadius + glowSpread,
                                caretRadius + glowSpread);
        painter.end();
        m_glow = gaussianBlurred(image, glowSigma);
        m_glowCaretSize = caretSize;
        m_glowColor = m_config.color;
    }
    return m_glow;
}

bool TextInputDialog::event(QEvent* event) {
    // Whatever the box types itself must not fire a window shortcut that happens to use the
    // same key; other combinations (undo, for one) still reach their shortcuts.
    if (event->type() == QEvent::ShortcutOverride && isEntryKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool TextInputDialog::focusNextPrevChild(bool) {
    // Tab must not take the keyboard away from the entry.
    return false;
}

void TextInputDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    focusAfterFrame();
}

void TextInputDialog::paintEvent(QPaintEvent*) {
    if (!isDrawable())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const EntryFrameLook frame = entryFrameLook(m_config.color, m_config.dark);
    painter.setPen(QPen(frame.border, 1));
    painter.setBrush(frame.background);
    painter.drawRoundedRect(frameRect().adjusted(0.5, 0.5, -0.5, -0.5), frameRadius, frameRadius);
    drawTextLine(painter, m_enteredText, m_currentPosition, m_config.color, effectiveFontSize());

    painter.setOpacity(caretOpacity());
    painter.drawImage(caretGlowRect().topLeft(), caretGlow());
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_config.color);
    painter.drawRoundedRect(caretRect(), caretRadius, caretRadius);
}

void TextInputDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        submit();
        return;
    case Qt::Key_Escape:
        cancel();
        return;
    case Qt::Key_Backspace:
        // One UTF-16 code unit, like the rest of the text handling in the drawing.
        if (!m_enteredText.isEmpty()) {
            update(rowPaintRect());
            m_enteredText.chop(1);
            update(rowPaintRect());
        }
        return;
    default:
        break;
    }
    // Keys that type nothing are still taken: the entry holds the keyboard, so neither the
    // canvas (which would move the focus on Tab) nor the window's key handling sees them.
    append(event->text());
}

void TextInputDialog::inputMethodEvent(QInputMethodEvent* event) {
    // Only the finished text counts: the caret always sits at the end, so there is nowhere to
    // show a composition in progress.
    append(event->commitString());
    event->accept();
}

QVariant TextInputDialog::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return caretRect();
    case Qt::ImSurroundingText:
    case Qt::ImTextBeforeCursor:
        return m_enteredText;
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return static_cast<int>(m_enteredText.size());
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void TextInputDialog::append(const QString& typed) {
    if (!isTypedText(typed))
        return;
    update(rowPaintRect());
    m_enteredText += typed;
    update(rowPaintRect());
}

void TextInputDialog::mousePressEvent(QMouseEvent* event) {
    // Every press is taken, so nothing under the box starts a stroke or a new entry.
    if (event->button() != Qt::LeftButton)
        return;
    m_press = frameRect().contains(event->position()) ? PressKind::onRow : PressKind::outside;
    m_pressPoint = event->position();
    m_positionAtPress = m_currentPosition;
    m_moved = false;
}

void TextInputDialog::mouseMoveEvent(QMouseEvent* event) {
    if (m_press == PressKind::none)
        return;
    const QPointF delta = event->position() - m_pressPoint;
    if (!m_moved && delta.manhattanLength() >= QApplication::startDragDistance())
        m_moved = true;
    if (m_moved && m_press == PressKind::onRow) {
        // The whole distance from the press, so the text keeps its grip under the pointer.
        update(rowPaintRect());
        m_currentPosition = m_positionAtPress + delta;
        update(rowPaintRect());
    }
}

void TextInputDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_press == PressKind::none)
        return;
    const bool tappedOutside = m_press == PressKind::outside && !m_moved;
    m_press = PressKind::none;
    if (tappedOutside)
        submit();
}

void TextInputDialog::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt turns the second press of a double click into this event: handle it as the press it is.
    mousePressEvent(event);
}

} // namespace inkvale
