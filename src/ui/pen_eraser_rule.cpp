/*
 * Decides from a pointer's kind and its pressed-button bits whether a press erases, with each of
 * the two triggers switched by its own flag.
 */
#include "ui/pen_eraser_rule.h"

namespace inkvale {

bool isStylus(const PointerDeviceKind& device) {
    return device.type == QInputDevice::DeviceType::Stylus ||
           device.type == QInputDevice::DeviceType::Airbrush;
}

bool isLikelyInvertedStylus(const PointerDeviceKind& device, int buttons) {
    if (device.pointer == QPointingDevice::PointerType::Eraser)
        return true;
    // Clearing bits 1 and 2 leaves the other buttons: 5 leaves 4 and counts, 3 leaves 0 and does
    // not.
    return isStylus(device) && (buttons & ~(penTipButton | penBarrelButton)) != 0;
}

bool wantsTemporaryEraser(const PointerDeviceKind& device, int buttons, bool stylusButtonEraser,
                          bool invertedStylusEraser) {
    const bool barrel = stylusButtonEraser && isStylus(device) && (buttons & penBarrelButton) != 0;
    const bool inverted = invertedStylusEraser && isLikelyInvertedStylus(device, buttons);
    return barrel || inverted;
}

} // namespace inkvale
