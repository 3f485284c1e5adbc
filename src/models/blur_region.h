#pragma once

#include "base/json_writer.h"

#include "models/edge_rect.h"
#include "models/privacy_effect.h"

#include <QJsonObject>
#include <QString>

namespace inkvale {

// One privacy region. Regions are matched by id everywhere (history, selection), so a
// plain value is enough.
struct BlurRegion {
    QString id;
    EdgeRect rect; // as stored; normalised when drawn
    PrivacyEffect effect;

    BlurRegion copyWith(std::optional<EdgeRect> newRect = {},
                        std::optional<PrivacyEffect> newEffect = {}) const {
        return {id, newRect.value_or(rect), newEffect.value_or(effect)};
    }

    void writeJson(JsonWriter& out) const;
    QByteArray toJson() const { return toJsonText(*this); }
    static BlurRegion fromJson(const QJsonObject& json);

    friend bool operator==(const BlurRegion&, const BlurRegion&) = default;
};

} // namespace inkvale
