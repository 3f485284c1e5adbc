#pragma once

#include "base/json_writer.h"

#include <QJsonObject>

namespace inkvale {

// How a privacy region hides what lies beneath it. A light blur of large text can still be read
// back, so a region can also be an opaque fill.
enum class PrivacyStyle {
    blur,
    solid,
};

// The look of a privacy region: a Gaussian blur of this standard deviation, in logical pixels,
// or an opaque fill when the style is solid.
struct PrivacyEffect {
    double sigma = 15.0;
    PrivacyStyle style = PrivacyStyle::blur;

    PrivacyEffect copyWith(std::optional<double> newSigma = {},
                           std::optional<PrivacyStyle> newStyle = {}) const {
        return {newSigma.value_or(sigma), newStyle.value_or(style)};
    }

    // "sigma" always, so a reader that knows only the blur still finds its strength; "style"
    // only for a solid region, so a blur's form is the same as before styles existed.
    void writeJson(JsonWriter& out) const;
    QByteArray toJson() const { return toJsonText(*this); }
    // "sigma" wins; an older "opacity" maps onto the sigma scale; otherwise the default. A
    // "style" other than "solid" (one from a newer version) reads as the blur.
    static PrivacyEffect fromJson(const QJsonObject& json);

    friend bool operator==(const PrivacyEffect&, const PrivacyEffect&) = default;
};

} // namespace inkvale
