#pragma once

#include "base/json_writer.h"

#include <QJsonObject>
#include <QPointF>

namespace inkvale {

// Milliseconds in stored forms, microseconds in memory; a stored time is floored, so a
// negative time rounds towards minus infinity.
qint64 millisFromMicros(qint64 micros);
// Throws JsonReadError beyond the range of representable times (±8.64e15 ms).
qint64 microsFromStoredMillis(qint64 millis);

// One sample of a stroke.
struct DrawingPoint {
    QPointF position;
    qint64 timestampUs = 0; // wall clock, microseconds since the Unix epoch

    void writeJson(JsonWriter& out) const;
    QByteArray toJson() const { return toJsonText(*this); }
    static DrawingPoint fromJson(const QJsonObject& json);

    DrawingPoint copyWith(std::optional<QPointF> position = {},
                          std::optional<qint64> timestampUs = {}) const {
        return {position.value_or(this->position), timestampUs.value_or(this->timestampUs)};
    }

    friend bool operator==(const DrawingPoint&, const DrawingPoint&) = default;
};

} // namespace inkvale
