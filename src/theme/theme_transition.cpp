/*
 * Fades between two themes by blending from the one on screen towards the target while an
 * animation runs from 0 to 1. setTarget picks the two ends, each animation step builds an
 * intermediate theme, and show records it before announcing it. The recorded theme doubles as the
 * starting point of the next fade.
 */
#include "theme/theme_transition.h"

#include <cmath>

namespace inkvale {

namespace {

QRgb mix(QRgb a, QRgb b, double t) {
    // Rounds to the nearest step: 0 to 255 at t 0.25 gives 63.75, so 64. At t 1 the result is
    // exactly the second colour.
    auto channel = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return qRgba(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)),
                 channel(qAlpha(a), qAlpha(b)));
}

TextStyle mix(const TextStyle& a, const TextStyle& b, double t) {
    TextStyle out = t < 0.5 ? a : b;
    out.color = mix(a.color, b.color, t);
    return out;
}

} // namespace

AppTheme blendThemes(const AppTheme& from, const AppTheme& to, double t) {
    AppTheme out = t < 0.5 ? from : to;
    for (QRgb AppTheme::*field :
         {&AppTheme::windowBackground, &AppTheme::primary, &AppTheme::onPrimary, &AppTheme::secondary,
          &AppTheme::onSecondary, &AppTheme::error, &AppTheme::onError, &AppTheme::surface,
          &AppTheme::onSurface, &AppTheme::outline, &AppTheme::background, &AppTheme::onBackground,
          &AppTheme::divider})
        out.*field = mix(from.*field, to.*field, t);
    out.icons.color = mix(from.icons.color, to.icons.color, t);
    out.bodyMedium = mix(from.bodyMedium, to.bodyMedium, t);
    out.bodySmall = mix(from.bodySmall, to.bodySmall, t);
    out.labelSmall = mix(from.labelSmall, to.labelSmall, t);
    return out;
}

ThemeTransition::ThemeTransition(QObject* parent) : QObject(parent) {
    m_animation.setDuration(durationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_target)
            show(blendThemes(m_from, *m_target, value.toDouble()));
    });
}

void ThemeTransition::setTarget(const AppTheme& theme) {
    if (!m_target) {
        m_target = theme;
        show(theme);
        return;
    }
    if (theme == *m_target)
        return; // settings notify for many reasons; only a new theme fades
    m_animation.stop();
    // Both ends are set before start because the animation's handler reads them. Taking the shown
    // theme lets an interrupted fade go on from its half-mixed colours without a jump.
    m_from = m_shown;
    m_target = theme;
    m_animation.start();
}

void ThemeTransition::show(const AppTheme& theme) {
    m_shown = theme;
    emit themeChanged(theme);
}

} // namespace inkvale
