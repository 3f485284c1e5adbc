#include "models/settings_state.h"
#include "platform/fake/fake_display_facility.h"
#include "platform/fake/fake_global_hotkey_facility.h"
#include "platform/fake/fake_window_control.h"
#include "platform/json_preferences_store.h"
#include "screens/overlay_screen.h"
#include "screens/overlay_window.h"
#include "services/multi_monitor_service.h"
#include "services/tray_service.h"
#include "services/websocket_bridge_service.h"
#include "support/state_fixture.h"
#include "ui/drawing_canvas.h"
#include "ui/whiteboard_background.h"

#include <QCloseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

// The real screen in a real window, on the offscreen platform.
class OverlayScreenTest : public test::StateFixture {
protected:
    OverlayScreenTest() {
        settings = loadedSettings();
        displayFacility.displays = {
            Display{.id = 1, .size = QSizeF(800, 600), .visiblePosition = QPointF(0, 0)}};
        window.resize(800, 600);
        screen = new OverlayScreen(
            OverlayScreenEnvironment{
                .workspace = *workspace,
                .settings = *settings,
                .bridge = bridge,
                .windowControl = control,
                .tray = TrayService::instance(),
                .hotkeys = hotkeyFacility,
                .displays = displays,
                .shutdown = ShutdownSteps{.hideWindow = [this] { ++hides; }},
                .clock = [this] { return nowUs; },
            },
            &window, &window);
        window.setScreen(screen);
    }

    std::unique_ptr<SettingsState> settings;
    FakeDisplayFacility displayFacility;
    MultiMonitorService displays{displayFacility};
    WebSocketBridgeService bridge{39871};
    FakeWindowControl control;
    FakeGlobalHotkeyFacility hotkeyFacility;
    OverlayWindow window;
    OverlayScreen* screen = nullptr;
    int hides = 0;
};

TEST_F(OverlayScreenTest, StacksTheWhiteboardBeneathTheCanvasOverTheWholeWindow) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto children = screen->children();
    EXPECT_LT(children.indexOf(screen->whiteboard()), children.indexOf(screen->canvas()));
    EXPECT_EQ(screen->canvas()->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(screen->whiteboard()->geometry(), QRect(0, 0, 800, 600));

    workspace->toggleWhiteboardMode(false);
    EXPECT_TRUE(screen->whiteboard()->isActive());
}

TEST_F(OverlayScreenTest, TheDesktopsCloseRequestGoesToTheControllerNotTheWindow) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(window.close()) << "the window refuses to close by itself";
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(hides, 1) << "the controller's shut-down ran instead";
}

TEST_F(OverlayScreenTest, ShowingTheWindowLetsThePointerThroughFromTheStart) {
    auto setup = window.runSetup(QRect(0, 0, 800, 600), control);
    ASSERT_FALSE(control.ignoreCalls.isEmpty());
    EXPECT_TRUE(control.ignoreCalls.first()) << "click-through before the first frame";
    EXPECT_EQ(control.showCalls, 1);
    EXPECT_EQ(control.focusCalls, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return setup.isReady(); }, 2000));
    EXPECT_TRUE(control.ignoreCalls.last());
}

TEST_F(OverlayScreenTest, TheEndOfSetUpDoesNotOutvoteTheOverlay) {
    // The pointer rests on the toolbar while the window is being set up.
    control.cursor = QPoint(30, 30);
    screen->controller().clickThrough().pollPointerOverPanels();
    ASSERT_FALSE(control.ignoresMouseEvents());
    auto setup = window.runSetup(QRect(0, 0, 800, 600), control);
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup.isReady(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(control.ignoresMouseEvents()) << "the toolbar under the pointer still takes the click";
}

TEST_F(OverlayScreenTest, AFocusTheDesktopRefusedAtStartIsNotBelieved) {
    // Focus-stealing prevention: the focus asked for stays with another program, and no focus
    // event says so.
    control.active = false;
    auto setup = window.runSetup(QRect(0, 0, 800, 600), control);
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup.isReady(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->controller().ui().isWindowFocused);

    workspace->setTool(DrawingTool::freehand);
    EXPECT_TRUE(hotkeyFacility.registered.isEmpty()) << "keys such as a bare m stay with the focused program";

    emit window.focused(); // the user clicks the overlay
    EXPECT_TRUE(screen->controller().ui().isWindowFocused);
    EXPECT_FALSE(hotkeyFacility.registered.isEmpty());
}

} // namespace
} // namespace inkvale
