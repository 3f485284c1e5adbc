#include "models/privacy_effect.h"

#include "base/json_read.h"
#include "base/json_writer.h"

namespace inkvale {

void PrivacyEffect::writeJson(JsonWriter& out) const {
    out.beginObject();
    out.field(u"sigma", sigma);
    out.endObject();
}

PrivacyEffect PrivacyEffect::fromJson(const QJsonObject& json) {
    if (const auto sigma = json::optionalNumber(json, QLatin1StringView("sigma")))
        return {*sigma};
    if (const auto opacity = json::optionalNumber(json, QLatin1StringView("opacity")))
        return {*opacity * 20.0 + 5.0};
    return {};
}

} // namespace inkvale
