#include "ui/toolbar/toolbar_size_animation.h"

#include <QEasingCurve>
#include <QTimer>
#include <QWidget>

namespace inkvale {

namespace {

QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

ToolbarSizeAnimation::ToolbarSizeAnimation(QWidget* frame, QWidget* tools, int resizeMs, int fadeMs,
                                           std::function<void(QSizeF)> onSizeChanged)
    : m_frame(frame), m_tools(tools), m_onSizeChanged(std::move(onSizeChanged)) {
    m_fade.setDuration(fadeMs);
    QObject::connect(&m_fade, &QVariantAnimation::valueChanged, m_frame, [this](const QVariant& value) {
        if (m_fadeEffect)
            m_fadeEffect->setOpacity(value.toDouble());
    });
    QObject::connect(&m_fade, &QVariantAnimation::finished, m_frame, [this] {
        // The effect draws the area through an image of its own: only while fading.
        m_tools->setGraphicsEffect(nullptr);
        m_fadeEffect = nullptr;
        m_tools->setVisible(!m_collapsed);
    });
    m_resize.setDuration(resizeMs);
    m_resize.setEasingCurve(easeInOut());
    QObject::connect(&m_resize, &QVariantAnimation::valueChanged, m_frame,
                     [this](const QVariant& value) { m_frame->resize(value.toSize()); });
    QObject::connect(&m_resize, &QVariantAnimation::finished, m_frame, [this] { reportSize(); });
}

void ToolbarSizeAnimation::showCollapsed(bool collapsed) {
    m_collapsed = collapsed;
    const bool shownCollapsed = m_fade.state() == QAbstractAnimation::Running
                                    ? m_fade.endValue().toDouble() == 0.0
                                    : !m_tools->isVisible() && m_sized;
    if (collapsed == shownCollapsed)
        return;
    if (!m_frame->isVisible() || !m_sized) {
        m_tools->setVisible(!collapsed);
        return;
    }
    if (!m_fadeEffect) {
        m_fadeEffect = new QGraphicsOpacityEffect(m_tools);
        m_fadeEffect->setOpacity(collapsed ? 1.0 : 0.0);
        m_tools->setGraphicsEffect(m_fadeEffect);
    }
    m_tools->setVisible(true);
    m_fade.stop();
    m_fade.setStartValue(m_fadeEffect->opacity());
    m_fade.setEndValue(collapsed ? 0.0 : 1.0);
    m_fade.start();
}

void ToolbarSizeAnimation::applyTargetSize(QSize target, bool animate) {
    if (!m_sized || !animate || !m_frame->isVisible()) {
        m_resize.stop();
        m_frame->resize(target);
        m_sized = true;
        return;
    }
    if (m_resize.state() == QAbstractAnimation::Running) {
        if (m_resize.endValue().toSize() == target)
            return;
    } else if (m_frame->size() == target) {
        return;
    }
    // Anchored at the top-left: only the far edges move, so the handle stays under the pointer.
    m_resize.stop();
    m_resize.setStartValue(m_frame->size());
    m_resize.setEndValue(target);
    m_resize.start();
}

void ToolbarSizeAnimation::scheduleSizeReport() {
    if (m_sizeReportPending)
        return;
    m_sizeReportPending = true;
    // After layout: the next turn of the event loop reads the finished geometry.
    QTimer::singleShot(0, m_frame, [this] { reportSize(); });
}

void ToolbarSizeAnimation::reportSize() {
    m_sizeReportPending = false;
    if (!m_frame->isVisible() || m_frame->size().isEmpty())
        return;
    // While it grows, the area it is growing into is already the toolbar's: a click on a button
    // as it appears must not pass through to the desktop. Its final size follows at the end.
    QSize reach = m_frame->size();
    if (m_resize.state() == QAbstractAnimation::Running)
        reach = reach.expandedTo(m_resize.endValue().toSize());
    const QSizeF measured(reach);
    if (m_lastReportedSize == measured)
        return;
    m_lastReportedSize = measured;
    if (m_onSizeChanged)
        m_onSizeChanged(measured);
}

} // namespace inkvale
