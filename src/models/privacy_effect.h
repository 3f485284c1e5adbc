#pragma once

#include "base/json_writer.h"

#include <QJsonObject>

namespace inkvale {

// The look of a privacy region: a Gaussian blur of this standard deviation, in logical pixels.
struct PrivacyEffect {
    double sigma = 15.0;

    PrivacyEffect copyWith(std::optional<double> newSigma = {}) const { return {newSigma.value_or(sigma)}; }

    void writeJson(JsonWriter& out) const;
    QByteArray toJson() const { return toJsonText(*this); }
    // "sigma" wins; an older "opacity" maps onto the sigma scale; otherwise the default.
    static PrivacyEffect fromJson(const QJsonObject& json);

    friend bool operator==(const PrivacyEffect&, const PrivacyEffect&) = default;
};

} // namespace inkvale
