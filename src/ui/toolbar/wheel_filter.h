#pragma once

#include <QObject>

#include <functional>

class QWheelEvent;

namespace inkvale {

// Hands the wheel events of a group button to the toolbar and keeps them from scrolling anything
// else.
class WheelFilter : public QObject {
public:
    WheelFilter(std::function<void(const QWheelEvent&)> onWheel, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QWheelEvent&)> m_onWheel;
};

} // namespace inkvale
