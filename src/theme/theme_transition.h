#pragma once

#include "theme/app_theme.h"

#include <QObject>
#include <QVariantAnimation>

#include <optional>

namespace inkvale {

// The theme part-way from one to another: colours mix channel by channel (alpha included);
// sizes, weights and brightness switch at the half-way point.
AppTheme blendThemes(const AppTheme& from, const AppTheme& to, double t);

// Moves the shown theme to a new one over a short cross-fade instead of a jump.
class ThemeTransition : public QObject {
    Q_OBJECT
public:
    static constexpr int durationMs = 200;

    explicit ThemeTransition(QObject* parent = nullptr);

    // The first theme is shown at once; later ones fade in from what is shown now.
    void setTarget(const AppTheme& theme);
    const AppTheme& shown() const { return m_shown; }
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }

signals:
    void themeChanged(const inkvale::AppTheme& theme);

private:
    void show(const AppTheme& theme);

    QVariantAnimation m_animation;
    AppTheme m_from;
    std::optional<AppTheme> m_target;
    AppTheme m_shown;
};

} // namespace inkvale
