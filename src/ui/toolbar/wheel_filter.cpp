/*
 * Hands wheel events of a watched object to a callback, which must not be empty, and stops them
 * there; other events go on unchanged.
 */
#include "ui/toolbar/wheel_filter.h"

#include <QWheelEvent>

namespace inkvale {

WheelFilter::WheelFilter(std::function<void(const QWheelEvent&)> onWheel, QObject* parent)
    : QObject(parent), m_onWheel(std::move(onWheel)) {}

bool WheelFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    m_onWheel(*static_cast<QWheelEvent*>(event));
    return true;
}

} // namespace inkvale
