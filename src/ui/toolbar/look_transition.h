#pragma once

#include <QColor>
#include <QVariantAnimation>

class QWidget;

namespace inkvale {

// Blends a control's look from what it showed to what it should show over 150 ms, repainting
// its owner on every step. The owner keeps the two looks and mixes them by progress(); a change
// in the middle of a blend starts from what was on screen, so nothing jumps. An owner that is
// not shown takes the new look at once, as the toolbar's other controls do.
class LookTransition {
public:
    explicit LookTransition(QWidget* owner);

    void restart();
    // 0 when a blend has just started, 1 when it has ended (or none ever ran).
    qreal progress() const;

    static constexpr int durationMs = 150;

private:
    QWidget* m_owner;
    QVariantAnimation m_animation;
};

QColor mixColors(const QColor& from, const QColor& to, qreal t);
qreal mixValues(qreal from, qreal to, qreal t);

} // namespace inkvale
