#include "screens/hotkey_scope.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

TEST(HotkeyScopeRuleTest, ShortcutsLiveOnlyWhileTheOverlayIsInUse) {
    const HotkeyScopeInputs drawing{.currentTool = DrawingTool::freehand, .isDrawingMode = true};
    struct Case {
        const char* name;
        HotkeyScopeInputs in;
        bool expected;
    };
    auto with = [&](auto change) {
        HotkeyScopeInputs in = drawing;
        change(in);
        return in;
    };
    const Case cases[] = {
        {"drawing with the focus", drawing, true},
        {"hidden through the tray", with([](auto& in) { in.isAppVisible = false; }), false},
        {"another program has the focus", with([](auto& in) { in.isWindowFocused = false; }), false},
        {"toolbar collapsed", with([](auto& in) { in.isToolbarCollapsed = true; }), false},
        {"cursor tool away from the panels", with([](auto& in) { in.currentTool = DrawingTool::cursor; }), false},
        {"cursor tool over the toolbar", with([](auto& in) {
             in.currentTool = DrawingTool::cursor;
             in.isPointerOverUi = true;
         }),
         true},
        {"cursor tool with a menu open", with([](auto& in) {
             in.currentTool = DrawingTool::cursor;
             in.openPopupCount = 1;
         }),
         true},
        {"drawing mode off", with([](auto& in) { in.isDrawingMode = false; }), false},
        {"text box open", with([](auto& in) {
             in.currentTool = DrawingTool::text;
             in.isTextEntryActive = true;
         }),
         false},
        {"text tool without a box", with([](auto& in) { in.currentTool = DrawingTool::text; }), true},
        {"collapsed beats the toolbar hover", with([](auto& in) {
             in.isToolbarCollapsed = true;
             in.isPointerOverUi = true;
         }),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shouldEnableScopedHotkeys(c.in), c.expected) << c.name;
}

} // namespace
} // namespace inkvale
