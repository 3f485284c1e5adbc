/*
 * Converts one region to and from its JSON object. Both directions use the same key names, so a
 * key renamed in one must be renamed in the other or saved regions no longer read back.
 */
#include "models/blur_region.h"

#include "base/json_read.h"
#include "base/json_writer.h"
#include "models/element_limits.h"

namespace inkvale {

void BlurRegion::writeJson(JsonWriter& out) const {
    out.beginObject();
    out.field(u"id", QStringView(id));
    out.field(u"left", rect.left);
    out.field(u"top", rect.top);
    out.field(u"right", rect.right);
    out.field(u"bottom", rect.bottom);
    // The effect is written nested under its own key in every case, so a region read from the
    // older flat layout takes the nested one when it is next written.
    out.key(u"effect");
    effect.writeJson(out);
    out.endObject();
}

BlurRegion BlurRegion::fromJson(const QJsonObject& json) {
    BlurRegion r;
    r.id = json::string(json, QLatin1StringView("id"));
    const double left = json::numberWithin(json, QLatin1StringView("left"), -elementLimits::maxCoordinate,
                                           elementLimits::maxCoordinate);
    const double top = json::numberWithin(json, QLatin1StringView("top"), -elementLimits::maxCoordinate,
                                          elementLimits::maxCoordinate);
    const double right = json::numberWithin(json, QLatin1StringView("right"), -elementLimits::maxCoordinate,
                                            elementLimits::maxCoordinate);
    const double bottom = json::numberWithin(json, QLatin1StringView("bottom"), -elementLimits::maxCoordinate,
                                             elementLimits::maxCoordinate);
    // The edges stay as read: a left of 30 with a right of 10 is kept that way, not swapped.
    r.rect = EdgeRect{left, top, right, bottom};
    // Older files kept the effect's keys on the region itself.
    r.effect = json.contains(QLatin1StringView("effect"))
                   ? PrivacyEffect::fromJson(json::object(json, QLatin1StringView("effect")))
                   : PrivacyEffect::fromJson(json);
    return r;
}

} // namespace inkvale
