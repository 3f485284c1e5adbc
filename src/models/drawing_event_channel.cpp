#include "models/drawing_event_channel.h"

namespace inkvale {

QMetaObject::Connection DrawingEventChannel::listen(QObject* context,
                                                    std::function<void(DrawingEvent)> listener) {
    if (m_closed)
        return {};
    // Queued: the emission posts one call per listener connected at that moment.
    return connect(this, &DrawingEventChannel::delivered, context, std::move(listener), Qt::QueuedConnection);
}

void DrawingEventChannel::send(DrawingEvent event) {
    if (!m_closed)
        emit delivered(event);
}

void DrawingEventChannel::close() {
    m_closed = true;
    disconnect(this, &DrawingEventChannel::delivered, nullptr, nullptr);
}

} // namespace inkvale
