/*
 * Checks how held keys and the wheel turn into overlay behaviour, first through three free
 * functions and then through a KeyboardController over a real workspace and settings. The function
 * tests are tables: each row gives an input and its expected answer, and a failure prints the row.
 * The controller tests send hand-built Qt events through the fixture's helpers and read the
 * outcome from the shared `ui` object, the workspace and a counter of hook calls. Modifier state
 * reaches the controller both in the event and through a query hook, so the helpers set the two
 * together before each event.
 */
#include "screens/held_keys.h"
#include "screens/keyboard_controller.h"
#include "screens/wheel_stroke_width.h"
#include "support/state_fixture.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace inkvale {
namespace {

using test::StateFixture;

// Builds a key state from words. The four lower-case modifier words match exactly and set flags;
// anything else goes into `names` unchanged, so a key must be spelled as the controller would
// record it: "SPACE", not "space".
HeldKeys held(std::initializer_list<const char*> words) {
    HeldKeys keys;
    for (const char* w : words) {
        const QString word = QString::fromLatin1(w);
        if (word == u"ctrl")
            keys.control = true;
        else if (word == u"alt")
            keys.alt = true;
        else if (word == u"shift")
            keys.shift = true;
        else if (word == u"meta")
            keys.meta = true;
        else
            keys.names.insert(word);
    }
    return keys;
}

TEST(HeldKeysTest, CombinationIsHeldOnlyWhenEveryPartIsDown) {
    struct Case {
        const char* combo;
        HeldKeys keys;
        bool expected;
    };
    // Rows come in groups. Extra keys do not make up for a missing part, as Alt with Shift shows
    // for Ctrl+Alt. Spaces, letter case and the aliases control, option and cmd are accepted in
    // the combination text. An empty combination counts as not held even while keys are down,
    // otherwise a cleared shortcut would be active all the time.
    const Case cases[] = {
        {"Ctrl+Alt", held({"ctrl", "alt"}), true},
        {"Ctrl+Alt", held({"ctrl"}), false},
        {"Ctrl+Alt", held({"alt", "shift"}), false},
        {" control + option ", held({"ctrl", "alt"}), true},
        {"Cmd+Shift", held({"meta", "shift"}), true},
        {"Ctrl+K", held({"ctrl", "K"}), true},
        {"Ctrl+K", held({"ctrl"}), false},
        {"Ctrl+K", held({"K"}), false},
        {"ctrl+space", held({"ctrl", "SPACE"}), true},
        {"F5", held({"F5"}), true},
        {"", held({"ctrl", "alt"}), false},
        {"Ctrl++", held({"ctrl"}), false}, // the empty part names no key
    };
    for (const Case& c : cases)
        EXPECT_EQ(isKeyComboHeld(QString::fromLatin1(c.combo), c.keys), c.expected) << c.combo;
}

TEST(HeldKeysTest, KeyNamesMatchTheRecordedNames) {
    // Return and the keypad's Enter share one name, so a combination naming ENTER accepts either.
    // A key Qt cannot identify gives an empty name.
    const std::pair<int, const char*> cases[] = {
        {Qt::Key_Escape, "ESC"},    {Qt::Key_Return, "ENTER"}, {Qt::Key_Enter, "ENTER"},
        {Qt::Key_Tab, "TAB"},       {Qt::Key_Space, "SPACE"},  {Qt::Key_Backspace, "BACKSPACE"},
        {Qt::Key_Delete, "DELETE"}, {Qt::Key_Up, "UP"},        {Qt::Key_Right, "RIGHT"},
        {Qt::Key_K, "K"},           {Qt::Key_7, "7"},          {Qt::Key_F5, "F5"},
        {Qt::Key_BracketLeft, "["}, {Qt::Key_unknown, ""},
    };
    for (const auto& [key, name] : cases)
        EXPECT_EQ(heldKeyName(key), QString::fromLatin1(name)) << key;
}

TEST(WheelStrokeWidthTest, StepsThroughThePresets) {
    struct Case {
        double width;
        bool towardsUser;
        double expected;
    };
    // The rows show steps at 4, 8, 12, 16 and 24. A width within a small tolerance of a step
    // counts as being on it: 12.05 towards the user goes to 8, not 12, and 11.95 away goes to 16.
    // Past either end a scroll must not move the width the wrong way, so 24.05 scrolled away stays
    // 24.05 and 2 scrolled towards the user stays 2.
    const Case cases[] = {
        {12, false, 16},       {16, false, 24}, {24, false, 24}, {20, false, 24},  {23.95, false, 24},
        {24.05, false, 24.05}, {12, true, 8},   {4, true, 4},    {5, true, 4},     {13, true, 12},
        {4.05, true, 4},       {2, true, 2},    {2, false, 4},   {12.05, true, 8}, {11.95, false, 16},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(wheelStrokeWidth(c.width, c.towardsUser), c.expected)
            << c.width << (c.towardsUser ? " towards" : " away");
}

// The controller's keys and wheel over a real drawing and real settings; the modifiers the
// desktop reports are the test's.
class KeyboardControllerTest : public StateFixture {
protected:
    // The settings must be loaded before the controller is built, because it is handed a reference
    // to them. The hooks stand in for the window and the desktop: one counts requests to refresh
    // click-through, the other returns whatever modifiers the test last set.
    KeyboardControllerTest() {
        settings = loadedSettings();
        keyboard =
            std::make_unique<KeyboardController>(*workspace, *settings, ui,
                                                 KeyboardController::Hooks{
                                                     .updateClickThrough = [this] { ++clickThroughUpdates; },
                                                     .queryModifiers = [this] { return modifiers; },
                                                 });
    }

    // `mods` is the state after the key went down, so pressing a modifier includes its own flag.
    void press(int key, Qt::KeyboardModifiers mods, bool autoRepeat = false) {
        modifiers = mods;
        const QKeyEvent e(QEvent::KeyPress, key, mods, QString(), autoRepeat);
        keyboard->handleHardwareKey(e);
    }
    // `mods` is what remains after the key came up: releasing Ctrl out of Ctrl+Alt passes Alt
    // alone.
    void release(int key, Qt::KeyboardModifiers mods) {
        modifiers = mods;
        const QKeyEvent e(QEvent::KeyRelease, key, mods);
        keyboard->handleHardwareKey(e);
    }
    // Scrolls at a fixed point and returns whether the controller took the event. Positive angles
    // turn away from the user, and Qt reports one ordinary wheel notch as 120. Being over a panel
    // is decided by `ui.isPointerOverUi`, not by the position given here.
    bool wheel(int angleY) {
        const QWheelEvent e(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, angleY), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
        return keyboard->handlePointerSignal(e);
    }

    std::unique_ptr<SettingsState> settings;
    OverlayUiState ui;
    Qt::KeyboardModifiers modifiers;
    int clickThroughUpdates = 0;
    // Declared last so that it is destroyed before the settings, `ui` and modifiers it works with.
    std::unique_ptr<KeyboardController> keyboard;
};

// Relies on Ctrl+Alt being the hold combination in freshly loaded settings. The hook must run once
// per change of state, not once per key event: the count goes 0, 1, stays 1 through the repeat,
// then 2 on release.
TEST_F(KeyboardControllerTest, CtrlAltHeldLetsClicksThroughUntilEitherIsReleased) {
    workspace->setTool(DrawingTool::freehand);
    press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(ui.isHoldToInteractActive) << "Ctrl alone does nothing";
    EXPECT_EQ(clickThroughUpdates, 0);

    press(Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(ui.isHoldToInteractActive);
    EXPECT_TRUE(workspace->chrome().isModifierClickThroughActive());
    EXPECT_EQ(clickThroughUpdates, 1);

    press(Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier, true); // repeat: no change
    EXPECT_EQ(clickThroughUpdates, 1);

    release(Qt::Key_Control, Qt::AltModifier);
    EXPECT_FALSE(ui.isHoldToInteractActive);
    EXPECT_FALSE(workspace->chrome().isModifierClickThroughActive());
    EXPECT_EQ(clickThroughUpdates, 2);
}

// Modifiers can be asked for at any time, but a letter is known only from its own press and
// release, so the controller has to remember it between events.
TEST_F(KeyboardControllerTest, HoldWithALetterNeedsTheLetterDownToo) {
    settings->setShortcut(QStringLiteral("hold_to_interact"), QStringLiteral("Ctrl+K"));
    press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(ui.isHoldToInteractActive);
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(ui.isHoldToInteractActive);
    release(Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(ui.isHoldToInteractActive);

    // Let go with Shift in between, the key reports another name ("!" for "1"): it is up all the same.
    settings->setShortcut(QStringLiteral("hold_to_interact"), QStringLiteral("Ctrl+1"));
    modifiers = Qt::NoModifier;
    // The fourth argument is the native scan code. Both events carry 10, which ties the release to
    // the press although the key codes differ. Were the 1 still recorded as down, the Ctrl press
    // that follows would complete Ctrl+1.
    keyboard->handleHardwareKey(QKeyEvent(QEvent::KeyPress, Qt::Key_1, {}, 10, 0, 0));
    keyboard->handleHardwareKey(QKeyEvent(QEvent::KeyRelease, Qt::Key_Exclam, Qt::ShiftModifier, 10, 0, 0));
    press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(ui.isHoldToInteractActive);
    settings->setShortcut(QStringLiteral("hold_to_interact"), QStringLiteral("Ctrl+K"));

    // A released key whose release never arrived is forgotten when the focus goes.
    press(Qt::Key_K, Qt::ControlModifier);
    keyboard->forgetHeldKeys();
    // Any further key event makes the controller judge the combination again. Ctrl is still down
    // here, so a K left in the record would keep the hold active.
    press(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(ui.isHoldToInteractActive);
}

TEST_F(KeyboardControllerTest, NoHoldCombinationNeverHolds) {
    settings->clearShortcut(QStringLiteral("hold_to_interact"));
    press(Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(ui.isHoldToInteractActive);
    EXPECT_EQ(clickThroughUpdates, 0);
}

// The return value tells whether the key was consumed. A false lets it travel on to whatever else
// wants it, so Delete must be claimed only when a region really goes.
TEST_F(KeyboardControllerTest, DeleteAndBackspaceRemoveOnlyASelectedPrivacyRegion) {
    for (int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        workspace->document().addBlurRegion(BlurRegion{QStringLiteral("r1"), {5, 5, 60, 45}, {9}});
        const QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        EXPECT_FALSE(keyboard->handleFocusKey(down)) << "nothing selected: the key goes on";
        EXPECT_EQ(workspace->document().blurRegions().size(), 1);

        workspace->document().setSelectedBlurRegion(QStringLiteral("r1"));
        // The release is sent first, while the region is still selected. If it removed the region,
        // the press after it would find nothing to delete and return false.
        const QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        EXPECT_FALSE(keyboard->handleFocusKey(up));
        EXPECT_TRUE(keyboard->handleFocusKey(down));
        EXPECT_TRUE(workspace->document().blurRegions().isEmpty());
    }
    workspace->document().addBlurRegion(BlurRegion{QStringLiteral("r2"), {5, 5, 60, 45}, {9}});
    workspace->document().setSelectedBlurRegion(QStringLiteral("r2"));
    EXPECT_FALSE(keyboard->handleFocusKey(QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier)));
    EXPECT_EQ(workspace->document().blurRegions().size(), 1);
}

// Escape hands the slides back: the cursor tool, so clicks pass through again. Wherever Escape
// already means something (a region selection, a recording row, an open menu), it keeps it.
TEST_F(KeyboardControllerTest, EscapeLeavesADrawingToolForTheCursorUnlessSomethingElseOwnsIt) {
    const QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    struct Case {
        const char* name;
        DrawingTool tool;
        std::function<void(OverlayUiState&)> open;
        bool leaves;
    };
    const Case cases[] = {
        {"the pen", DrawingTool::freehand, [](OverlayUiState&) {}, true},
        {"the eraser", DrawingTool::eraser, [](OverlayUiState&) {}, true},
        {"already the cursor", DrawingTool::cursor, [](OverlayUiState&) {}, false},
        {"a region being selected", DrawingTool::freehand,
         [](OverlayUiState& u) { u.isSelectingRegion = true; }, false},
        {"a shortcut being recorded", DrawingTool::freehand,
         [](OverlayUiState& u) { u.isRecordingShortcut = true; }, false},
        {"a menu open", DrawingTool::freehand, [](OverlayUiState& u) { u.openPopupCount = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, because the controller keeps working on this same object. It also
        // clears the state the previous row opened.
        ui = OverlayUiState{};
        workspace->setTool(c.tool);
        c.open(ui);
        // Both results matter: for the row already on the cursor the tool is the same either way,
        // and only the return value shows that Escape was left for others.
        EXPECT_EQ(keyboard->handleFocusKey(escape), c.leaves);
        EXPECT_EQ(workspace->pen().currentTool(), c.leaves ? DrawingTool::cursor : c.tool);
    }
    workspace->setTool(DrawingTool::freehand);
    EXPECT_FALSE(keyboard->handleFocusKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::ControlModifier)));
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::freehand);
}

// The width walks the preset steps: 12 up to 16, then two notches back through 12 to 8.
TEST_F(KeyboardControllerTest, WheelStepsTheWidthOnlyWhileDrawingAwayFromThePanels) {
    workspace->setTool(DrawingTool::freehand);
    workspace->setStrokeWidth(12);
    ASSERT_TRUE(workspace->pen().isDrawingMode());
    EXPECT_TRUE(wheel(120)); // away from the user: thicker
    EXPECT_DOUBLE_EQ(workspace->pen().currentStrokeWidth(), 16);
    EXPECT_TRUE(wheel(-120));
    EXPECT_TRUE(wheel(-120));
    EXPECT_DOUBLE_EQ(workspace->pen().currentStrokeWidth(), 8);
    EXPECT_FALSE(wheel(0)) << "no movement is no scroll";
    EXPECT_DOUBLE_EQ(workspace->pen().currentStrokeWidth(), 8);

    ui.isPointerOverUi = true;
    EXPECT_FALSE(wheel(120));
    ui.isPointerOverUi = false;
    workspace->setTool(DrawingTool::laserPointer);
    EXPECT_FALSE(wheel(120));
    workspace->setTool(DrawingTool::cursor);
    EXPECT_FALSE(wheel(120));
    workspace->setTool(DrawingTool::freehand);
    // Read again with the pen in hand, the width is still 8, so none of the refused scrolls
    // changed it.
    EXPECT_DOUBLE_EQ(workspace->pen().currentStrokeWidth(), 8);
}

} // namespace
} // namespace inkvale
