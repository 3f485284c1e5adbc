#pragma once

#include <QInputDevice>
#include <QPointingDevice>

namespace inkvale {

// What the canvas knows of the device behind a press.
struct PointerDeviceKind {
    QInputDevice::DeviceType type = QInputDevice::DeviceType::Mouse;
    QPointingDevice::PointerType pointer = QPointingDevice::PointerType::Generic;
};

// Pressed-button bits of a pen as the rules count them: the tip is 1 and the first side (barrel)
// button 2. The canvas translates the platform's numbering into these.
inline constexpr int penTipButton = 1;
inline constexpr int penBarrelButton = 2;

bool isStylus(const PointerDeviceKind& device);

// The pen's eraser end, or a pen with a button beyond the tip and the first barrel button held
// (some pens report their eraser end that way).
bool isLikelyInvertedStylus(const PointerDeviceKind& device, int buttons);

// Whether a press should erase for the length of the gesture, whatever tool is chosen.
bool wantsTemporaryEraser(const PointerDeviceKind& device, int buttons, bool stylusButtonEraser,
                          bool invertedStylusEraser);

} // namespace inkvale
