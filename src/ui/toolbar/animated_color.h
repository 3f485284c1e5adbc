#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QVariantAnimation;
class QWidget;

namespace inkvale {

// A colour of a control that eases to each new target (150 ms for the toolbar's highlights) and
// repaints its widget on every step. A widget that is not shown takes the target at once.
class AnimatedColor : public QObject {
public:
    AnimatedColor(QWidget* widget, int durationMs, QColor initial = Qt::transparent);

    void setTarget(QColor target);
    QColor target() const { return m_target; }
    QColor current() const { return m_current; }

private:
    QPointer<QWidget> m_widget;
    QVariantAnimation* m_animation = nullptr;
    QColor m_current;
    QColor m_target;
};

} // namespace inkvale
