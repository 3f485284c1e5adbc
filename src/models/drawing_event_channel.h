#pragma once

#include "models/drawing_event.h"

#include <QObject>

#include <functional>

namespace inkvale {

// Broadcast of drawing events. Delivery is always in a later turn of the event loop, so a
// listener reacting to clear sees the state after the clear has finished. Listeners connected
// when an event is sent receive it; nothing is kept for later listeners.
class DrawingEventChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QMetaObject::Connection listen(QObject* context, std::function<void(DrawingEvent)> listener);
    void send(DrawingEvent event);
    void close();
    bool isClosed() const { return m_closed; }

signals:
    void delivered(inkvale::DrawingEvent event);

private:
    bool m_closed = false;
};

} // namespace inkvale
