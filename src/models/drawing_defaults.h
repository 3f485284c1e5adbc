#pragma once

#include "models/privacy_effect.h"
#include "models/region_rules.h"

#include <QPointF>
#include <QRgb>

namespace inkvale {

// The settings values that the drawing state takes over. The settings object fills it.
struct DrawingDefaults {
    QRgb defaultColor = 0xFFF44336;
    QPointF toolbarPosition{20, 20};
    PrivacyEffect privacyEffect;
    RegionRules regionRules;
};

} // namespace inkvale
