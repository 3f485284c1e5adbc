/*
 * Drives a blend by running a value from 0 to 1, repainting the owner at each change, and holds
 * the helpers that mix two colours or numbers by that value.
 */
#include "ui/toolbar/look_transition.h"

#include <QWidget>

namespace inkvale {

LookTransition::LookTransition(QWidget* owner) : m_owner(owner) {
    m_animation.setDuration(durationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    QObject::connect(&m_animation, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
}

void LookTransition::restart() {
    m_animation.stop();
    // With the animation left stopped, progress() returns 1.0, so a hidden owner has its final
    // look.
    if (m_owner->isVisible())
        m_animation.start();
}

qreal LookTransition::progress() const {
    if (m_animation.state() != QAbstractAnimation::Running)
        return 1.0;
    return m_animation.currentValue().toReal();
}

QColor mixColors(const QColor& from, const QColor& to, qreal t) {
    // Mixed premultiplied, so fading in from transparent does not pass through the transparent
    // colour's hidden RGB (black).
    const qreal fa = from.alphaF(), ta = to.alphaF();
    const qreal alpha = mixValues(fa, ta, t);
    if (alpha <= 0)
        return QColor(0, 0, 0, 0);
    // Dividing by the mixed alpha undoes the premultiplication: from transparent to opaque red at
    // 0.5, red is 0.5 / 0.5 = 1.
    auto channel = [&](qreal f, qreal c) { return mixValues(f * fa, c * ta, t) / alpha; };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), alpha);
}

qreal mixValues(qreal from, qreal to, qreal t) {
    return from + (to - from) * t;
}

} // namespace inkvale
