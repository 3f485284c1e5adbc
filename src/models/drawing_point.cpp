/*
 * Converts a stroke sample to and from JSON, where time is kept in whole milliseconds, so 1999 µs
 * is written as 1 and read back as 1000.
 */
#include "models/drawing_point.h"

#include "base/json_read.h"
#include "base/json_writer.h"
#include "models/element_limits.h"

namespace inkvale {

namespace {
constexpr qint64 maxStoredMillis = 8'640'000'000'000'000LL;
}

qint64 millisFromMicros(qint64 micros) {
    qint64 q = micros / 1000;
    // Division truncates towards zero: -1500 gives -1 and must step down to -2, while -2000
    // divides evenly and stays -2.
    if (micros % 1000 != 0 && micros < 0)
        --q;
    return q;
}

qint64 microsFromStoredMillis(qint64 millis) {
    // Checked before multiplying: the largest accepted value becomes 8.64e18, which still fits a
    // qint64 (about 9.22e18).
    if (millis > maxStoredMillis || millis < -maxStoredMillis)
        throw JsonReadError(QStringLiteral("time %1 is out of range").arg(millis));
    return millis * 1000;
}

void DrawingPoint::writeJson(JsonWriter& out) const {
    out.beginObject();
    out.field(u"dx", position.x());
    out.field(u"dy", position.y());
    out.field(u"ts", millisFromMicros(timestampUs));
    out.endObject();
}

DrawingPoint DrawingPoint::fromJson(const QJsonObject& json) {
    const double x = json::numberWithin(json, QLatin1StringView("dx"), -elementLimits::maxCoordinate,
                                        elementLimits::maxCoordinate);
    const double y = json::numberWithin(json, QLatin1StringView("dy"), -elementLimits::maxCoordinate,
                                        elementLimits::maxCoordinate);
    const qint64 ts = json::integer(json, QLatin1StringView("ts"));
    // An out-of-range time throws here, so no point is returned.
    return {QPointF(x, y), microsFromStoredMillis(ts)};
}

} // namespace inkvale
