#pragma once

#include "models/privacy_effect.h"

#include <QPointF>
#include <QRgb>

namespace inkvale {

// The settings values that the drawing state takes over at start and after every settings
// change. The settings object fills it.
struct DrawingDefaults {
    QRgb defaultColor = 0xFFF44336;
    QPointF toolbarPosition{20, 20};
    PrivacyEffect privacyEffect;
    bool blurClearOnMinimize = false;
    bool blurAllowUndoRedo = true;
    bool blurAllowEraser = true;
    bool blurAllowClearAll = true;
};

} // namespace inkvale
