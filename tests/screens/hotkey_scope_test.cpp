/*
 * Checks when the overlay's shortcuts are registered with the desktop, first as a pure rule and
 * then as a running process. The rule test feeds one set of inputs per case to
 * shouldEnableScopedHotkeys. The fixture then lets that same rule drive a HotkeyScope over a real
 * HotkeyService and a fake facility: a test edits the inputs, calls syncHotkeyScope, lets the
 * event loop run and looks at what the facility holds. Changing the inputs does nothing by itself;
 * the scope has to be asked to sync.
 */
#include "platform/fake/fake_global_hotkey_facility.h"
#include "screens/hotkey_scope.h"
#include "services/hotkey_service.h"
#include "support/state_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

TEST(HotkeyScopeRuleTest, ShortcutsLiveOnlyWhileTheOverlayIsInUse) {
    // The baseline must itself allow shortcuts, so that a case expecting false fails on the one
    // thing it changes. Fields not set here rely on their defaults.
    const HotkeyScopeInputs drawing{.currentTool = DrawingTool::freehand, .isDrawingMode = true};
    struct Case {
        const char* name;
        HotkeyScopeInputs in;
        bool expected;
    };
    // Works on a copy, so no case sees the change of another.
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
        {"cursor tool away from the panels", with([](auto& in) { in.currentTool = DrawingTool::cursor; }),
         false},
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
             // The open box decides, not the tool: the text tool alone, two lines on, keeps the
             // shortcuts.
             in.currentTool = DrawingTool::text;
             in.isTextEntryActive = true;
         }),
         false},
        {"text tool without a box", with([](auto& in) { in.currentTool = DrawingTool::text; }), true},
        {"a shortcut being recorded", with([](auto& in) { in.isRecordingShortcut = true; }), false},
        {"a shortcut recorded over the settings", with([](auto& in) {
             in.currentTool = DrawingTool::cursor;
             in.isPointerOverUi = true;
             in.isRecordingShortcut = true;
         }),
         false},
        {"collapsed beats the toolbar hover", with([](auto& in) {
             in.isToolbarCollapsed = true;
             in.isPointerOverUi = true;
         }),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shouldEnableScopedHotkeys(c.in), c.expected) << c.name;
}

// The scope over a real hotkey service and a facility that answers in a later event-loop turn,
// as a desktop over a socket would.
class HotkeyScopeTest : public test::StateFixture {
protected:
    HotkeyScopeTest() {
        settings = loadedSettings();
        facility.asynchronous = true;
        auto service = std::make_shared<HotkeyService>(
            facility, HotkeyActionTable{{QStringLiteral("undo"), [this] { ++undos; }},
                                        {QStringLiteral("tool_magnifier"), [] {}},
                                        {QStringLiteral("redo"), [] {}}});
        // Set before the first sync, as the registered key texts come from these settings.
        service->setSettings(settings.get());
        // The rule is read through a callback rather than passed as a value, so a look taken late
        // in a sync sees the inputs as they are then.
        scope = std::make_unique<HotkeyScope>(std::move(service),
                                              [this] { return shouldEnableScopedHotkeys(inputs); });
    }

    // The facility answers from the event loop, so its state may only be checked once the sync has
    // ended.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!scope->isSyncRunning(), 2000); }

    std::unique_ptr<SettingsState> settings;
    FakeGlobalHotkeyFacility facility;
    HotkeyScopeInputs inputs{.currentTool = DrawingTool::freehand, .isDrawingMode = true};
    int undos = 0;
    // Declared last and so destroyed first, while the facility, settings and inputs it reaches are
    // still alive.
    std::unique_ptr<HotkeyScope> scope;
};

TEST_F(HotkeyScopeTest, RequestsDuringASyncAreFoldedIntoItAndTheLastLookDecides) {
    scope->syncHotkeyScope();
    ASSERT_TRUE(scope->isSyncRunning());
    // The focus goes and comes back while the first registration still waits for the desktop.
    inputs.isWindowFocused = false;
    scope->syncHotkeyScope();
    EXPECT_TRUE(scope->isSyncPending());
    inputs.isWindowFocused = true;
    scope->syncHotkeyScope();
    settle();
    EXPECT_EQ(facility.mostBusy, 1) << "registrations never overlap";
    EXPECT_TRUE(scope->isRegistered());
    // The comparison minds the order, which is not that of the action table: undo is listed first
    // there, yet M comes before Ctrl+Z.
    EXPECT_EQ(facility.registeredTexts(), QStringList({"M", "Ctrl+Z", "Ctrl+Shift+Z"}));
    EXPECT_TRUE(facility.press(QStringLiteral("ctrl+z")));
    EXPECT_EQ(undos, 1);

    inputs.currentTool = DrawingTool::cursor; // away from the toolbar
    scope->syncHotkeyScope();
    settle();
    EXPECT_FALSE(scope->isRegistered());
    EXPECT_TRUE(facility.registered.isEmpty());
    EXPECT_FALSE(facility.press(QStringLiteral("ctrl+z")));
}

TEST_F(HotkeyScopeTest, ShortcutsEditedDuringARegistrationStillTakeEffect) {
    scope->syncHotkeyScope();
    settle();
    ASSERT_TRUE(scope->isRegistered());

    // Without this, the wait below would be met at once by the first registration's "register M".
    facility.calls.clear();
    scope->syncHotkeyScope(true);
    // The running registration has read the list and is on its first hotkey.
    for (int turn = 0; turn < 1000 && !facility.calls.contains(QStringLiteral("register M")); ++turn)
        QCoreApplication::processEvents();
    // Had the sync already ended, the edit would be picked up by an ordinary refresh and the test
    // would prove nothing.
    ASSERT_TRUE(scope->isSyncRunning());
    settings->setShortcut(QStringLiteral("undo"), QStringLiteral("F9"));
    scope->syncHotkeyScope(true); // what a settings notification asks for
    settle();
    EXPECT_TRUE(facility.registeredTexts().contains(QStringLiteral("F9")));
    EXPECT_FALSE(facility.registeredTexts().contains(QStringLiteral("Ctrl+Z")));
}

TEST_F(HotkeyScopeTest, ForceRefreshRegistersAgainOnlyWhileActive) {
    inputs.isAppVisible = false;
    // Forcing repeats a registration but does not override the rule: with the overlay hidden, the
    // facility is not even called.
    scope->syncHotkeyScope(true);
    settle();
    EXPECT_FALSE(scope->isRegistered());
    EXPECT_TRUE(facility.calls.isEmpty());
}

TEST_F(HotkeyScopeTest, DisposingDropsEveryHotkeyEvenMidRegistration) {
    scope->syncHotkeyScope();
    scope->dispose();
    scope.reset(); // the screen is gone before the desktop answers
    // With the scope gone, settle() has nothing to ask, so a fixed wait gives late answers time to
    // arrive.
    QTest::qWait(50);
    EXPECT_TRUE(facility.registered.isEmpty());
    EXPECT_FALSE(facility.press(QStringLiteral("m")));
}

} // namespace
} // namespace inkvale
