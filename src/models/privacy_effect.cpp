#include "models/privacy_effect.h"

#include "base/json_read.h"
#include "base/json_writer.h"

namespace inkvale {

namespace {

constexpr QLatin1StringView styleKey("style");
constexpr QLatin1StringView solidName("solid");

PrivacyStyle styleOf(const QJsonObject& json) {
    // Read leniently: the key is an addition, and a value this version does not know must not
    // spoil a whole drawing. Such a region falls back to the blur, as an older reader shows it.
    const QJsonValue value = json.value(styleKey);
    return value.isString() && value.toString() == solidName ? PrivacyStyle::solid : PrivacyStyle::blur;
}

} // namespace

void PrivacyEffect::writeJson(JsonWriter& out) const {
    out.beginObject();
    out.field(u"sigma", sigma);
    if (style == PrivacyStyle::solid)
        out.field(u"style", QStringView(u"solid"));
    out.endObject();
}

PrivacyEffect PrivacyEffect::fromJson(const QJsonObject& json) {
    const PrivacyStyle style = styleOf(json);
    if (const auto sigma = json::optionalNumber(json, QLatin1StringView("sigma")))
        return {*sigma, style};
    if (const auto opacity = json::optionalNumber(json, QLatin1StringView("opacity")))
        return {*opacity * 20.0 + 5.0, style};
    return {PrivacyEffect{}.sigma, style};
}

} // namespace inkvale
