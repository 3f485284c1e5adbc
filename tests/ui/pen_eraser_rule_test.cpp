/*
 * Checks wantsTemporaryEraser against a table in which a row gives a device kind, a button mask,
 * the two settings and the expected answer. The call takes plain values, so no window or input
 * event is needed. Several rows switch on the setting that must not matter, to show that one
 * setting does not stand in for the other.
 */
#include "ui/pen_eraser_rule.h"

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

using Type = QInputDevice::DeviceType;
using Pointer = QPointingDevice::PointerType;

struct Case {
    const char* what;
    PointerDeviceKind device;
    // A bit mask: 1 | 2 is 3, the tip together with the barrel button.
    int buttons;
    bool barrelSetting;
    bool invertedSetting;
    bool erases;
};

TEST(PenEraserRule, DecidesWhenAPressErasesForTheGesture) {
    const PointerDeviceKind mouse{Type::Mouse, Pointer::Generic};
    const PointerDeviceKind pen{Type::Stylus, Pointer::Pen};
    const PointerDeviceKind penEraserEnd{Type::Stylus, Pointer::Eraser};
    const Case cases[] = {
        {"a pen tip alone draws", pen, 1, true, true, false},
        {"the barrel button erases", pen, 1 | 2, true, false, true},
        {"the barrel button with its setting off draws", pen, 1 | 2, false, false, false},
        {"a right mouse button is not a barrel button", mouse, 2, true, true, false},
        {"the eraser end erases", penEraserEnd, 1, false, true, true},
        {"the eraser end with its setting off draws", penEraserEnd, 1, true, false, false},
        {"a pen reporting a third button counts as turned over", pen, 1 | 4, false, true, true},
        {"a third mouse button is no pen", mouse, 4, true, true, false},
        {"a third button with only the barrel setting draws", pen, 1 | 4, true, false, false},
    };
    // EXPECT lets the remaining rows run after a mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(wantsTemporaryEraser(c.device, c.buttons, c.barrelSetting, c.invertedSetting), c.erases)
            << c.what;
}

} // namespace
} // namespace inkvale::test
