/*
 * Paints the grip and sorts left-button input into taps and drags. A press stores its global point
 * in m_pressGlobal, moves are measured against it until m_pressIsDrag is set, and the release
 * clears both and reports the outcome. Two animations feed the painting, one through m_turn and
 * one through m_level; each restarts from the value now shown, so an interrupted change does not
 * jump.
 */
#include "ui/toolbar/toolbar_handle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace inkvale {

ToolbarHandle::ToolbarHandle(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::SizeAllCursor);
    m_turnAnimation.setDuration(animationMs);
    m_levelAnimation.setDuration(animationMs);
    connect(&m_turnAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_turn = value.toDouble();
        update();
    });
    connect(&m_levelAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_level = value.toDouble();
        update();
    });
}

void ToolbarHandle::setLogoSvg(const QString& svg) {
    if (svg == m_logoSvg)
        return;
    m_logoSvg = svg;
    m_logo.load(svg.toUtf8());
    update();
}

void ToolbarHandle::setExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_turnAnimation.stop();
    // Reversing in mid-turn starts from the present angle: from 90 degrees it runs back to 0,
    // still over the full duration.
    m_turnAnimation.setStartValue(m_turn);
    m_turnAnimation.setEndValue(expanded ? 180.0 : 0.0);
    m_turnAnimation.start();
}

void ToolbarHandle::setDragging(bool dragging) {
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    updateBackground();
}

void ToolbarHandle::updateBackground() {
    // Dragging counts as well as hovering, so the fill stays if the pointer leaves the handle
    // during a drag.
    const double target = (m_hovered || m_dragging) ? 1.0 : 0.0;
    // A fade already heading for this target is left alone, as a restart would prolong it. One
    // heading the other way passes both checks and is turned round.
    if (m_levelAnimation.state() == QAbstractAnimation::Running &&
        m_levelAnimation.endValue().toDouble() == target)
        return;
    if (m_levelAnimation.state() != QAbstractAnimation::Running && m_level == target)
        return;
    m_levelAnimation.stop();
    m_levelAnimation.setStartValue(m_level);
    m_levelAnimation.setEndValue(target);
    m_levelAnimation.start();
}

void ToolbarHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(QPointF((width() - squareSize) / 2.0, (height() - squareSize) / 2.0),
                        QSizeF(squareSize, squareSize));
    if (m_level > 0) {
        QColor fill = QColor::fromRgb(0xFF9E9E9E);
        fill.setAlphaF(0.1 * m_level);
        QPainterPath path;
        path.addRoundedRect(square, cornerRadius, cornerRadius);
        painter.fillPath(path, fill);
    }
    // Without a loaded logo only the background is drawn.
    if (!m_logo.isValid())
        return;
    // The origin moves to the centre first, so the rotation turns the logo about its own middle,
    // from -9.5 to 9.5 on both axes.
    painter.translate(square.center());
    painter.rotate(m_turn);
    m_logo.render(&painter, QRectF(-logoSize / 2.0, -logoSize / 2.0, logoSize, logoSize));
}

void ToolbarHandle::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    updateBackground();
    QWidget::enterEvent(event);
}

void ToolbarHandle::leaveEvent(QEvent* event) {
    m_hovered = false;
    updateBackground();
    QWidget::leaveEvent(event);
}

QPointF ToolbarHandle::inToolbarParent(const QPointF& globalPosition) const {
    const QWidget* toolbar = parentWidget();
    // The toolbar moves during a drag, so its own coordinates would shift along with it; its
    // parent's stay put. Without a grandparent the parent serves, and without a parent the global
    // point is passed through.
    const QWidget* area = toolbar && toolbar->parentWidget() ? toolbar->parentWidget() : toolbar;
    return area ? area->mapFromGlobal(globalPosition) : globalPosition;
}

void ToolbarHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressGlobal = event->globalPosition();
    m_pressIsDrag = false;
    event->accept();
}

void ToolbarHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressGlobal || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    if (!m_pressIsDrag) {
        // The length is the sum of both axes: 2 across and 1 down is still a tap, 2 and 2 starts a
        // drag. Once started, a drag stays one even if the pointer returns.
        if ((event->globalPosition() - *m_pressGlobal).manhattanLength() < dragThreshold)
            return;
        // The grab is taken where the press was, so the toolbar does not jump by the threshold.
        m_pressIsDrag = true;
        if (m_callbacks.onDragStart)
            m_callbacks.onDragStart(inToolbarParent(*m_pressGlobal));
    }
    // The move that crosses the threshold reports a start and then an update, so the first few
    // pixels are not lost.
    if (m_callbacks.onDragUpdate)
        m_callbacks.onDragUpdate(inToolbarParent(event->globalPosition()));
    event->accept();
}

void ToolbarHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressGlobal) {
        event->ignore();
        return;
    }
    // The state is cleared before the callbacks run, so the handle is ready for the next press
    // whatever they do.
    const bool wasDrag = m_pressIsDrag;
    m_pressGlobal.reset();
    m_pressIsDrag = false;
    event->accept();
    if (wasDrag) {
        if (m_callbacks.onDragEnd)
            m_callbacks.onDragEnd();
    } else if (m_callbacks.onTap) {
        m_callbacks.onTap();
    }
}

} // namespace inkvale
