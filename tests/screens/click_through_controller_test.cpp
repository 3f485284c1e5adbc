#include "models/settings_state.h"
#include "platform/fake/fake_window_control.h"
#include "platform/json_preferences_store.h"
#include "screens/click_through_controller.h"
#include "support/state_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

class ClickThroughTest : public test::StateFixture {
protected:
    // The controller works on this fixture's own ui and window, so tests change them directly
    // between calls. The clock hook reads nowUs afresh each time. The 5 ms poll and the 40 ms
    // clean-up run in real time and fit well within the 1000 ms the tests wait; the 1200 ms of
    // priming pass only through advanceMs.
    ClickThroughTest() {
        settings = loadedSettings();
        controller = std::make_unique<ClickThroughController>(
            *workspace, *settings, ui, window,
            ClickThroughController::Hooks{.rebuild = [this] { ++rebuilds; },
                                          .syncHotkeyScope = [this](bool) { ++hotkeySyncs; }},
            [this] { return nowUs; }, ClickThroughTiming{.pollMs = 5, .primeMs = 1200, .primeCleanupMs = 40});
    }

    // Asks the window, not the controller, so it shows the outcome of the last call and not what a
    // flag changed since then would lead to.
    bool takesInput() const { return !window.ignoresMouseEvents(); }

    // What makes the cursor poll pointless, each undone by setting the cursor tool and a fresh
    // interface state.
    std::vector<std::pair<const char*, std::function<void()>>> pollPauses() {
        // Each entry must stop the poll on its own, so the tests apply one at a time and call
        // resumePoll in between.
        return {
            {"drawing", [this] { workspace->setTool(DrawingTool::freehand); }},
            {"a pop-up is open", [this] { ui.openPopupCount = 1; }},
            {"a screenshot", [this] { ui.isCapturingScreenshot = true; }},
            {"a region selection", [this] { ui.isSelectingRegion = true; }},
        };
    }
    // Assigns a new value to the same ui object, which the controller goes on using. This also
    // clears the hover and hold flags, not just the pauses.
    void resumePoll() {
        workspace->setTool(DrawingTool::cursor);
        ui = OverlayUiState{};
    }

    std::unique_ptr<SettingsState> settings;
    OverlayUiState ui;
    FakeWindowControl window;
    // Declared after the settings, ui and window it works on, so it is destroyed before them.
    std::unique_ptr<ClickThroughController> controller;
    int rebuilds = 0;
    int hotkeySyncs = 0;
};

TEST_F(ClickThroughTest, PollFindsTheToolbarUnderTheCursor) {
    // The default toolbar is vertical at (20, 20) and has not measured itself yet.
    window.position = QPoint(100, 50); // the overlay's origin on the desktop
    // The cursor is given in desktop coordinates. Less the window's origin it is (40, 400) in the
    // overlay: 20 to the right of the toolbar's left edge and 380 below its top.
    window.cursor = QPoint(100 + 40, 50 + 400);
    controller->pollPointerOverPanels();
    EXPECT_TRUE(ui.isPointerOverUi);
    EXPECT_TRUE(takesInput());
    // With the cursor tool, hovering a panel is what brings the shortcuts to life, so a change of
    // the hover flag has to ask for a sync.
    EXPECT_EQ(hotkeySyncs, 1);

    const int calls = window.ignoreCalls.size();
    controller->pollPointerOverPanels();
    EXPECT_EQ(window.ignoreCalls.size(), calls) << "no change, no call";

    window.cursor = QPoint(100 + 75, 50 + 400); // more than 5 past the toolbar's edge
    controller->pollPointerOverPanels();
    EXPECT_FALSE(ui.isPointerOverUi);
    EXPECT_FALSE(takesInput());
}

TEST_F(ClickThroughTest, PollDoesNotAskThePlatformWhileItCannotMatter) {
    for (const auto& [name, pause] : pollPauses()) {
        resumePoll();
        pause();
        // Cleared after the pause is set, so that only the poll on the next line can raise it.
        window.cursorQueries = 0;
        controller->pollPointerOverPanels();
        EXPECT_EQ(window.cursorQueries, 0) << name;
    }
}

// Watching the pointer wakes the program on every motion of the mouse: only while the poll
// may ask for it.
TEST_F(ClickThroughTest, ThePointerIsWatchedOnlyWhileThePollMayAskForIt) {
    // The first tick switches the watch on; the second finds it already on and must stay silent,
    // which leaves a single entry in the list.
    controller->pollPointerOverPanels();
    controller->pollPointerOverPanels();
    EXPECT_EQ(window.cursorWatchCalls, QList<bool>{true}) << "told when it changes, not on every tick";
    for (const auto& [name, pause] : pollPauses()) {
        SCOPED_TRACE(name);
        // A pause alone tells the window nothing. The next poll notices it and drops the watch,
        // and the poll after resumePoll takes it up again.
        pause();
        controller->pollPointerOverPanels();
        EXPECT_FALSE(window.cursorWatchCalls.last());
        resumePoll();
        controller->pollPointerOverPanels();
        EXPECT_TRUE(window.cursorWatchCalls.last());
    }
    // The loop ended with the watch on, so the last entry can only turn false through dispose
    // itself.
    controller->dispose();
    EXPECT_FALSE(window.cursorWatchCalls.last()) << "nothing is watched once the overlay has gone";
}

TEST_F(ClickThroughTest, PollRunsOnItsTimerUntilDisposed) {
    window.cursor = QPoint(30, 30);
    controller->startCursorPoll();
    // Runs the event loop while it waits, so the timer can tick; the test never calls the poll
    // itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.isPointerOverUi; }, 1000));
    controller->dispose();
    EXPECT_FALSE(controller->isPolling());
}

TEST_F(ClickThroughTest, PrimingTakesInputForAMomentWhateverTheTool) {
    controller->updateClickThrough();
    EXPECT_FALSE(takesInput());
    controller->primePenInputCapture();
    EXPECT_TRUE(takesInput());
    // One millisecond short of the 1200 of priming. The next step of 1 lands exactly on the
    // deadline, which already counts as passed.
    advanceMs(1199);
    controller->updateClickThrough();
    EXPECT_TRUE(takesInput());
    advanceMs(1);
    controller->updateClickThrough();
    EXPECT_FALSE(takesInput()) << "the deadline has passed";
    EXPECT_FALSE(controller->penPrimeDeadline());

    // The clean-up timer re-evaluates on its own.
    controller->primePenInputCapture();
    // The clock is now 100 ms past the new deadline, but the test neither starts the poll nor
    // calls an update, so the window changes only if the controller looks again by itself.
    advanceMs(1300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !takesInput(); }, 1000));
}

TEST_F(ClickThroughTest, DrawingTakesInputUnlessTheHoldKeysAreDown) {
    workspace->setTool(DrawingTool::freehand);
    controller->updateClickThrough();
    EXPECT_TRUE(takesInput());
    ui.isHoldToInteractActive = true;
    controller->updateClickThrough();
    EXPECT_FALSE(takesInput());

    // Losing the focus while the keys are held: their release would never reach us.
    workspace->chrome().setModifierClickThroughActive(true);
    // Blur has to clear both the ui flag and the chrome's, and re-evaluate the window too: no
    // updateClickThrough follows before input is expected back.
    controller->onWindowBlur();
    EXPECT_FALSE(ui.isHoldToInteractActive);
    EXPECT_FALSE(workspace->chrome().isModifierClickThroughActive());
    EXPECT_TRUE(takesInput());
    EXPECT_FALSE(ui.isWindowFocused);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(ClickThroughTest, ToolbarHoverEventsCountOnlyAwayFromTheCursorTool) {
    controller->onToolbarHoverEnter();
    EXPECT_FALSE(ui.isPointerOverUi) << "with the cursor tool the poll decides";
    workspace->setTool(DrawingTool::line);
    controller->onToolbarHoverEnter();
    EXPECT_TRUE(ui.isPointerOverUi);
    ui.isSelectingRegion = true;
    controller->onToolbarHoverExit();
    EXPECT_TRUE(ui.isPointerOverUi) << "ignored while a region is being selected";
    ui.isSelectingRegion = false;
    controller->onToolbarHoverExit();
    EXPECT_FALSE(ui.isPointerOverUi);
}

// The toolbar's leave went unheard (the cursor tool's poll decided, or a region selection
// covered the toolbar): once its hover events count again, where the pointer is decides, or the
// hold keys could no longer click through the drawing.
TEST_F(ClickThroughTest, WhenHoverEventsCountAgainThePointerIsLookedFor) {
    window.cursor = QPoint(40, 400); // over the default toolbar
    const QPoint away(900, 600);
    // Each path has three steps: bring the pointer over the toolbar, enter a state in which its
    // leaving goes unheard, and end that state. The pointer moves, if at all, between the second
    // and the third.
    const struct {
        const char* name;
        std::function<void()> over, ignoringHover, hoverCountsAgain;
    } paths[] = {
        {"a tool chosen from a menu beside the toolbar", [&] { controller->pollPointerOverPanels(); },
         [&] { ui.openPopupCount = 1; },
         [&] {
             // The flag still holds what the poll found before the menu opened, whatever the
             // pointer has done since.
             workspace->setTool(DrawingTool::highlighter);
             ui.openPopupCount = 0;
         }},
        {"a region selected over the toolbar",
         [&] {
             workspace->setTool(DrawingTool::freehand);
             controller->onToolbarHoverEnter();
         },
         [&] {
             ui.isSelectingRegion = true;
             controller->updateClickThrough();
             // Arrives during the selection and is ignored, so the flag stays true even when the
             // pointer really leaves.
             controller->onToolbarHoverExit();
         },
         [&] { ui.isSelectingRegion = false; }},
    };
    for (const auto& path : paths) {
        // Both outcomes are needed: simply clearing the flag would pass when the pointer leaves
        // but fail when it stays.
        for (const bool leaves : {true, false}) {
            SCOPED_TRACE(std::string(path.name) + (leaves ? ", the pointer leaves" : ", it stays"));
            resumePoll();
            window.cursor = QPoint(40, 400);
            controller->updateClickThrough();
            path.over();
            ASSERT_TRUE(ui.isPointerOverUi);
            path.ignoringHover();
            if (leaves)
                window.cursor = away;
            path.hoverCountsAgain();
            controller->updateClickThrough();
            EXPECT_EQ(ui.isPointerOverUi, !leaves);
            ui.isHoldToInteractActive = true;
            controller->updateClickThrough();
            // Being over a panel outranks the hold keys. A pointer that stayed keeps the window
            // taking input; one that left lets the clicks through.
            EXPECT_EQ(takesInput(), !leaves) << "the hold keys let clicks through the drawing";
        }
    }
}

TEST_F(ClickThroughTest, FocusPrimesAndRebuildsOnlyOnChange) {
    // Starts without the focus, so the first focus event is a change. The second one finds the
    // flag already set and must not rebuild again.
    ui.isWindowFocused = false;
    controller->onWindowFocus();
    EXPECT_TRUE(ui.isWindowFocused);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(controller->penPrimeDeadline());
    EXPECT_TRUE(takesInput());
    controller->onWindowFocus();
    EXPECT_EQ(rebuilds, 1);
}

// Where the window keeps its panels in its input region (X11's input shape), the toolbar and the
// settings window get their own hover and clicks while the pointer goes through elsewhere:
// nothing polls the server for the pointer, and a click the instant the pointer lands on the
// toolbar reaches it.
TEST_F(ClickThroughTest, WithPanelsInTheInputRegionNothingPollsAndHoverDecides) {
    window.inputPanelsSupported = true;
    controller->startCursorPoll();
    EXPECT_FALSE(controller->isPolling());
    controller->updateClickThrough();
    EXPECT_FALSE(takesInput());
    // The default toolbar, upright at (20, 20), unmeasured: its whole possible length.
    EXPECT_EQ(window.panels, QRegion(QRect(15, 15, 54, 510)));

    ui.toolbarSize = QSizeF(46, 300);
    ui.isSettingsOpen = true;
    ui.settingsWindowPosition = QPointF(600, 200);
    workspace->chrome().setToolbarPosition({100, 40});
    controller->updateClickThrough();
    EXPECT_EQ(window.panels, QRegion(QRect(95, 35, 54, 310)) + QRegion(QRect(600, 200, 720, 580)));

    // With the cursor tool the toolbar's own hover now decides (the pointer was looked for once,
    // when hover took over).
    window.cursorQueries = 0;
    controller->onToolbarHoverEnter();
    EXPECT_TRUE(ui.isPointerOverUi);
    EXPECT_TRUE(takesInput());
    controller->onToolbarHoverExit();
    EXPECT_FALSE(takesInput());
    EXPECT_EQ(window.cursorQueries, 0) << "the server is never asked where the pointer is";
}

} // namespace
} // namespace inkvale
