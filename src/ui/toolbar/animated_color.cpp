/*
 * Eases a colour towards its latest target and repaints the widget on each step. The target is
 * stored at once, while the current colour follows the animation, or jumps if the widget is gone
 * or hidden.
 */
#include "ui/toolbar/animated_color.h"

#include <QVariantAnimation>
#include <QWidget>

namespace inkvale {

namespace {

// Fading from or to nothing keeps the hue: transparent black would pass through grey.
QColor withAlphaOf(QColor rgbFrom, int alpha) {
    rgbFrom.setAlpha(alpha);
    return rgbFrom;
}

} // namespace

AnimatedColor::AnimatedColor(QWidget* widget, int durationMs, QColor initial)
    : QObject(widget), m_widget(widget), m_current(initial), m_target(initial) {
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(durationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_current = value.value<QColor>();
        if (m_widget)
            m_widget->update();
    });
    // A fade to nothing ends on the old hue at alpha 0, so the exact target is put in place here.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_current = m_target;
        if (m_widget)
            m_widget->update();
    });
}

void AnimatedColor::setTarget(QColor target) {
    if (target.rgba() == m_target.rgba())
        return;
    m_target = target;
    m_animation->stop();
    if (!m_widget || !m_widget->isVisible()) {
        m_current = target;
        return;
    }
    // From clear to red, the fade starts at red with alpha 0, so only the alpha changes.
    const QColor from = m_current.alpha() == 0 ? withAlphaOf(target, 0) : m_current;
    const QColor to = target.alpha() == 0 ? withAlphaOf(m_current, 0) : target;
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->start();
}

} // namespace inkvale
