#include "ui/interactive_text_widget.h"

#include "render/text_drawing.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>

#include <cmath>

namespace inkvale {

namespace {

// Far beyond any desktop; an element placed past it (or at no number at all) is not shown.
constexpr double maxCoordinate = 1e7;

bool isPlaceable(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) <= maxCoordinate &&
           std::abs(p.y()) <= maxCoordinate;
}

} // namespace

InteractiveTextWidget::InteractiveTextWidget(const TextElement& element, QWidget* parent)
    : QWidget(parent), m_element(element), m_singleTapTimer(new QTimer(this)) {
    m_singleTapTimer->setSingleShot(true);
    m_singleTapTimer->setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    connect(m_singleTapTimer, &QTimer::timeout, this, [this] { report(onSelect); });
    place();
}

void InteractiveTextWidget::setElement(const TextElement& element) {
    // The canvas hands the element over on every change of the drawing; only a new value
    // needs measuring and painting.
    if (element.isSameObject(m_element) || element.hasSameValue(m_element)) {
        m_element = element;
        return;
    }
    m_element = element;
    place();
    update();
}

void InteractiveTextWidget::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void InteractiveTextWidget::setInteractive(bool interactive) {
    if (interactive == m_interactive)
        return;
    m_interactive = interactive;
    setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    if (!interactive) {
        // A tap from before the tool changed must not select the text (and load its look into
        // the new tool) afterwards.
        m_singleTapTimer->stop();
        m_secondTap = false;
        // A drag cut short still ends, so the move it made is recorded as one step.
        if (m_dragging)
            endDrag();
        m_pressed = false;
    }
}

void InteractiveTextWidget::setDoubleTapInterval(int milliseconds) {
    m_singleTapTimer->setInterval(milliseconds);
}

void InteractiveTextWidget::place() {
    const QPointF position = m_element.position();
    m_drawable = isPlaceable(position) && isDrawableFontSize(m_element.fontSize());
    if (!m_drawable) {
        setGeometry(QRect());
        return;
    }
    // The glyphs land exactly at the element's position, as the entry box and the composited
    // picture put them; the padding (room for the selection frame) lies around them. Widgets sit
    // on whole pixels, so the fraction moves into the text offset.
    const QPointF corner = position - QPointF(padding, padding);
    const QPoint origin(static_cast<int>(std::floor(corner.x())), static_cast<int>(std::floor(corner.y())));
    m_textOffset = position - QPointF(origin);
    const QFontMetricsF metrics(annotationFont(m_element.fontSize()));
    const QSizeF text(metrics.horizontalAdvance(m_element.text()), metrics.height());
    setGeometry(
        QRect(origin, QSize(static_cast<int>(std::ceil(m_textOffset.x() + text.width() + padding)),
                            static_cast<int>(std::ceil(m_textOffset.y() + text.height() + padding)))));
}

bool InteractiveTextWidget::report(const std::function<void()>& callback) {
    if (!callback)
        return true;
    const QPointer<InteractiveTextWidget> self(this);
    const auto call = callback; // the callback may replace itself or remove this widget
    call();
    return !self.isNull();
}

void InteractiveTextWidget::endDrag() {
    m_dragging = false;
    m_pressed = false;
    report(onEditEnd);
}

void InteractiveTextWidget::paintEvent(QPaintEvent*) {
    if (!m_drawable)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = QColor::fromRgba(m_element.color());
    drawTextLine(painter, m_element.text(), m_textOffset, color, m_element.fontSize());
    if (m_selected) {
        // A thin frame in the text's own colour, half transparent so it does not compete with
        // the text.
        QColor frame = color;
        frame.setAlphaF(frame.alphaF() * 0.5f);
        painter.setPen(QPen(frame, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
}

void InteractiveTextWidget::mousePressEvent(QMouseEvent* event) {
    // Every press over the text is taken, so the canvas below starts nothing here.
    if (event->button() != Qt::LeftButton)
        return;
    // A release lost to another program must not lock the text against later presses.
    if (m_dragging)
        endDrag();
    m_pressed = true;
    m_moved = false;
    m_dragging = false;
    m_pressGlobal = event->globalPosition();
    m_positionAtPress = m_element.position();
    // A press while the first tap is still waiting makes this the second tap of a pair.
    m_secondTap = m_singleTapTimer->isActive();
    m_singleTapTimer->stop();
}

void InteractiveTextWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed)
        return;
    // Measured on the screen, because the widget itself moves while it is dragged.
    const QPointF delta = event->globalPosition() - m_pressGlobal;
    if (!m_moved && delta.manhattanLength() >= QApplication::startDragDistance()) {
        m_moved = true;
        if (m_secondTap) {
            // The second press became a drag: the first tap was a tap of its own.
            m_secondTap = false;
            if (!report(onSelect))
                return;
        }
        if (m_selected) {
            m_dragging = true;
            if (!report(onEditStart))
                return;
        }
    }
    if (m_dragging && onMove) {
        const auto move = onMove;
        move(m_positionAtPress + delta);
    }
}

void InteractiveTextWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_dragging) {
        endDrag();
        return;
    }
    if (m_moved)
        return;
    if (m_secondTap) {
        m_secondTap = false;
        report(onEdit);
        return;
    }
    // A single tap is only known to be one when no second tap follows in time.
    m_singleTapTimer->start();
}

void InteractiveTextWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt turns the second press of a double click into this event; it is that press, and
    // double taps are told apart by our own timer.
    mousePressEvent(event);
}

} // namespace inkvale
