#include "ui/interactive_blur_widget.h"

#include "render/privacy_mask.h"
#include "ui/privacy_region_geometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace inkvale {

namespace {

bool isPlaceable(const EdgeRect& r) {
    // Far beyond any screen; keeps the conversion to whole pixels defined.
    constexpr double limit = 1e7;
    for (double v : {r.left, r.top, r.right, r.bottom})
        if (!std::isfinite(v) || std::abs(v) > limit)
            return false;
    return true;
}

} // namespace

InteractiveBlurWidget::InteractiveBlurWidget(const BlurRegion& region, PrivacyMaskPainter& mask,
                                             QWidget* parent)
    : QWidget(parent), m_region(region), m_mask(mask) {
    // The pointer's shape tells what a press would do: resize at a handle, move a selected body.
    setMouseTracking(true);
    place();
}

Qt::CursorShape InteractiveBlurWidget::shapeAt(QPointF at) const {
    const QRectF body = bodyRect();
    if (m_selected) {
        for (const privacy_region::Handle& handle : privacy_region::handles()) {
            if (!privacy_region::handleTouchRect(body, handle).contains(at))
                continue;
            using namespace privacy_region;
            const int e = handle.edges;
            if (e == (left | top) || e == (right | bottom))
                return Qt::SizeFDiagCursor;
            if (e == (right | top) || e == (left | bottom))
                return Qt::SizeBDiagCursor;
            return (e & (left | right)) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
        }
    }
    if (body.contains(at))
        return m_selected ? Qt::SizeAllCursor : Qt::PointingHandCursor;
    // The frame around the body belongs to the canvas, which shows its own shape.
    return parentWidget() ? parentWidget()->cursor().shape() : Qt::ArrowCursor;
}

void InteractiveBlurWidget::setRegion(const BlurRegion& region) {
    if (region == m_region)
        return;
    m_region = region;
    place();
    update();
}

void InteractiveBlurWidget::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void InteractiveBlurWidget::setInteractive(bool interactive) {
    if (interactive == m_interactive)
        return;
    m_interactive = interactive;
    setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    // A drag cut short by a change of tool still ends, so its move is recorded as one step.
    if (!interactive && m_dragging)
        endDrag();
    if (!interactive)
        m_grip = Grip::none;
}

void InteractiveBlurWidget::place() {
    const EdgeRect r = m_region.rect.normalized();
    if (!isPlaceable(r)) {
        setGeometry(QRect());
        return;
    }
    const QRectF frame = privacy_region::handleFrame(r.toRectF());
    const QPoint origin(static_cast<int>(std::floor(frame.left())),
                        static_cast<int>(std::floor(frame.top())));
    const QPoint end(static_cast<int>(std::ceil(frame.right())), static_cast<int>(std::ceil(frame.bottom())));
    setGeometry(QRect(origin, QSize(end.x() - origin.x(), end.y() - origin.y())));
}

QRectF InteractiveBlurWidget::bodyRect() const {
    return m_region.rect.normalized().toRectF().translated(-QPointF(pos()));
}

bool InteractiveBlurWidget::report(const std::function<void()>& callback) {
    if (!callback)
        return true;
    const QPointer<InteractiveBlurWidget> self(this);
    const auto call = callback; // the callback may replace itself or remove this widget
    call();
    return !self.isNull();
}

void InteractiveBlurWidget::endDrag() {
    m_dragging = false;
    m_grip = Grip::none;
    report(onEditEnd);
}

void InteractiveBlurWidget::paintEvent(QPaintEvent*) {
    if (width() == 0)
        return;
    QPainter painter(this);
    const QRectF body = bodyRect();
    // The mask is painted in the canvas's coordinates, where the still lines up with the desktop.
    painter.translate(-QPointF(pos()));
    m_mask.paint(painter, m_region.rect.normalized().toRectF(), m_region.effect);
    painter.resetTransform();
    if (!m_selected)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(selectionBlue), 2));
    painter.drawRoundedRect(body, PrivacyMaskLook::cornerRadius, PrivacyMaskLook::cornerRadius);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(QColor::fromRgba(selectionBlue));
    for (const privacy_region::Handle& handle : privacy_region::handles())
        painter.drawRect(privacy_region::handleSquareRect(body, handle));
}

void InteractiveBlurWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_interactive) {
        event->ignore();
        return;
    }
    // A release lost to another program must not lock the region against later presses.
    if (m_dragging)
        endDrag();
    const QPointF at = event->position();
    const QRectF body = bodyRect();
    m_grip = Grip::none;
    if (m_selected) {
        // Handles lie over the body's edges, so they are asked first.
        for (const privacy_region::Handle& handle : privacy_region::handles()) {
            if (privacy_region::handleTouchRect(body, handle).contains(at)) {
                m_grip = Grip::handle;
                m_handleEdges = handle.edges;
                break;
            }
        }
    }
    if (m_grip == Grip::none && body.contains(at))
        m_grip = Grip::body;
    if (m_grip == Grip::none) {
        // The frame around the region belongs to the canvas, where a press starts a new region.
        event->ignore();
        return;
    }
    m_dragging = false;
    m_pressGlobal = event->globalPosition();
    m_rectAtPress = m_region.rect.normalized();
    event->accept();
}

void InteractiveBlurWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_grip == Grip::none) {
        if (event->buttons() == Qt::NoButton) {
            const Qt::CursorShape shape = shapeAt(event->position());
            if (cursor().shape() != shape)
                setCursor(shape);
        }
        // The pointer's position is the canvas's business too.
        event->ignore();
        return;
    }
    // Measured on the screen, because the widget itself moves while it is dragged.
    const QPointF delta = event->globalPosition() - m_pressGlobal;
    if (!m_dragging) {
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return;
        // An unselected region needs a tap first; dragging it does nothing.
        if (m_grip == Grip::body && !m_selected)
            return;
        m_dragging = true;
        if (!report(onEditStart))
            return;
    }
    const EdgeRect moved = m_grip == Grip::handle
                               ? privacy_region::handlePanUpdate(m_rectAtPress, delta, m_handleEdges)
                               : EdgeRect{m_rectAtPress.left + delta.x(), m_rectAtPress.top + delta.y(),
                                          m_rectAtPress.right + delta.x(), m_rectAtPress.bottom + delta.y()};
    if (onRectChanged) {
        const auto changed = onRectChanged;
        changed(moved);
    }
}

void InteractiveBlurWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_grip == Grip::none)
        return;
    if (m_dragging) {
        endDrag();
        return;
    }
    const bool tapOnBody =
        m_grip == Grip::body &&
        (event->globalPosition() - m_pressGlobal).manhattanLength() < QApplication::startDragDistance();
    m_grip = Grip::none;
    if (tapOnBody)
        report(onSelect);
}

} // namespace inkvale
