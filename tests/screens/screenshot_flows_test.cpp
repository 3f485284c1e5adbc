// The screenshot flows: which capture the output setting picks, what the notification bars
// say, the preview, the region flow's two halves, and the bars' generation guard.
#include "models/settings_state.h"
#include "platform/fake/fake_screen_capture.h"
#include "platform/platform_error.h"
#include "screens/screenshot_flows.h"
#include "services/screenshot_operations.h"
#include "support/log_capture.h"
#include "support/state_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

// Answers what the test set and records the calls by name.
class FakeScreenshotOperations : public ScreenshotOperations {
public:
    // Empty stands for a capture that produced no file without throwing.
    std::optional<QString> path = QStringLiteral("/shots/a.png");
    bool clipboardOk = true;
    // Affects every operation, since each goes through answer() or clip().
    bool throws = false;
    // The folder follows the name after a space, as in "captureToDirectory /pics", so a single
    // comparison covers both.
    QStringList calls;
    // Set by the three region calls and left alone by the others.
    std::optional<EdgeRect> lastRect;

    QCoro::Task<std::optional<QString>> captureScreen() override { return answer("captureScreen"); }
    QCoro::Task<std::optional<QString>> captureToDirectory(QString folder) override {
        return answer("captureToDirectory " + folder);
    }
    QCoro::Task<bool> captureToClipboard() override { return clip("captureToClipboard"); }
    QCoro::Task<std::optional<QString>> captureRegion(EdgeRect rect) override {
        lastRect = rect;
        return answer("captureRegion");
    }
    QCoro::Task<std::optional<QString>> captureRegionToDirectory(QString folder, EdgeRect rect) override {
        lastRect = rect;
        return answer("captureRegionToDirectory " + folder);
    }
    QCoro::Task<bool> captureRegionToClipboard(EdgeRect rect) override {
        lastRect = rect;
        return clip("captureRegionToClipboard");
    }

private:
    // The exception is kept in the task and surfaces where the caller awaits it, as a real failure
    // would. The call is recorded first, so failed attempts are listed too. The text is taken by
    // value because the coroutine keeps its own copy of it.
    QCoro::Task<std::optional<QString>> answer(QString call) {
        calls.append(call);
        if (throws)
            throw PlatformError(QStringLiteral("disk full"));
        co_return path;
    }
    QCoro::Task<bool> clip(QString call) {
        calls.append(call);
        if (throws)
            throw PlatformError(QStringLiteral("no clipboard"));
        co_return clipboardOk;
    }
};

// One bar at a time, as the overlay's bars behave.
class FakeBars : public NotificationBarHost {
public:
    // Keeps each bar ever shown, even after it was hidden or replaced; the test clears it between
    // cases.
    QList<NotificationBarContent> shown;
    std::optional<NotificationBarContent> current;
    std::function<void()> onClosed;

    // Replacing a bar that is still open drops its closed callback without running it. The
    // callback runs only through hideCurrentBar.
    void showBar(NotificationBarContent bar, std::function<void()> closed) override {
        shown.append(bar);
        current = bar;
        onClosed = std::move(closed);
    }
    void hideCurrentBar() override {
        if (!current)
            return;
        current.reset();
        // The bar and the callback are both cleared before the call, so a callback that shows or
        // hides a bar finds a clean state and cannot run twice. An empty callback is skipped.
        if (auto closed = std::exchange(onClosed, nullptr))
            closed();
    }
};

// An already finished task, for a hook that has to return one but has nothing to wait for.
QCoro::Task<> done() {
    co_return;
}

class ScreenshotFlowsTest : public StateFixture {
protected:
    std::unique_ptr<SettingsState> settings = loadedSettings();
    OverlayUiState ui;
    FakeScreenshotOperations operations;
    FakeFileLauncher files;
    FakeBars bars;
    bool mounted = true;
    int rebuilds = 0;
    int clickThroughUpdates = 0;
    // Declared last because it is built from the members above and its hooks use the counters and
    // the mounted flag.
    ScreenshotFlows flows{ui,
                          *settings,
                          &operations,
                          &files,
                          &bars,
                          ScreenshotFlows::Hooks{
                              .isMounted = [this] { return mounted; },
                              .rebuild = [this] { ++rebuilds; },
                              .updateClickThrough =
                                  [this] {
                                      ++clickThroughUpdates;
                                      return done();
                                  },
                          }};

    // Leaving the folder out clears the stored path, so a folder set by an earlier case does not
    // linger.
    void setMode(ScreenshotOutputMode mode, std::optional<QString> folder = std::nullopt) {
        settings->setScreenshotOutputMode(mode);
        settings->setScreenshotPath(folder);
    }
    QString lastBarText() const { return bars.shown.isEmpty() ? QString() : bars.shown.last().text; }
};

TEST_F(ScreenshotFlowsTest, OutputSettingPicksTheCaptureAndTheBar) {
    struct Case {
        const char* name;
        ScreenshotOutputMode mode;
        std::optional<QString> folder;
        bool showBar;
        // The exact record expected in calls. Folder mode without a chosen folder uses
        // captureScreen, and with one it uses captureToDirectory.
        QString call;
        QString barText; // empty: no bar
        bool hasOpen;
        bool preview;
    } cases[] = {
        {"clipboard",
         ScreenshotOutputMode::clipboard,
         {},
         true,
         "captureToClipboard",
         "Screenshot copied to clipboard!",
         false,
         false},
        {"folder_default",
         ScreenshotOutputMode::folder,
         {},
         true,
         "captureScreen",
         "Screenshot saved!",
         true,
         true},
        {"folder_chosen", ScreenshotOutputMode::folder, "/pics", true, "captureToDirectory /pics",
         "Screenshot saved!", true, true},
        {"bar_off_still_previews", ScreenshotOutputMode::folder, {}, false, "captureScreen", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode, c.folder);
        settings->setShowScreenshotSnackbar(c.showBar);
        // The fixture is shared by the cases, so each one has to start without the records and the
        // preview of the one before.
        operations.calls.clear();
        bars.shown.clear();
        ui.previewImagePath.reset();

        // Turns the event loop until the flow has finished, so the checks see its final state.
        QCoro::waitFor(flows.takeScreenshot());

        EXPECT_EQ(operations.calls, QStringList{c.call});
        EXPECT_EQ(lastBarText(), c.barText);
        // With the bar switched off there is no last entry to look at. Clipboard bars carry no
        // action, as there is no file to open.
        if (!bars.shown.isEmpty()) {
            EXPECT_EQ(bars.shown.last().actionLabel.has_value(), c.hasOpen);
        }
        EXPECT_EQ(ui.previewImagePath.has_value(), c.preview);
        EXPECT_FALSE(ui.isCapturingScreenshot);
    }
}

TEST_F(ScreenshotFlowsTest, FailuresSayWhatWentWrong) {
    setMode(ScreenshotOutputMode::folder);
    // The first kind of failure: no path and no exception, which gives the short text and no
    // preview.
    operations.path.reset();
    QCoro::waitFor(flows.takeScreenshot());
    EXPECT_EQ(lastBarText(), "Screenshot failed");
    EXPECT_FALSE(ui.previewImagePath);

    LogCapture log;
    operations.throws = true;
    QCoro::waitFor(flows.takeScreenshot());
    EXPECT_EQ(lastBarText(), "Screenshot failed. Please ensure permissions are granted.");

    // Opening the region selection does not touch the operations, so the exception comes from the
    // second half and brings its own wording.
    QCoro::waitFor(flows.takeRegionScreenshot());
    QCoro::waitFor(flows.finishRegionCapture(EdgeRect{0, 0, 50, 50}));
    EXPECT_EQ(lastBarText(), "Screenshot failed.");
    EXPECT_FALSE(ui.isCapturingScreenshot);
}

// The flow has two halves. The first shows the selection layer and returns with the capturing flag
// still set; the second takes the chosen rectangle, captures and clears both flags. The flag has
// to last in between, because it keeps the window taking input while the user drags.
TEST_F(ScreenshotFlowsTest, RegionFlowKeepsTheWindowTakingInputUntilItEnds) {
    setMode(ScreenshotOutputMode::clipboard);
    QCoro::waitFor(flows.takeRegionScreenshot());
    EXPECT_TRUE(ui.isCapturingScreenshot);
    EXPECT_TRUE(ui.isSelectingRegion);
    const int rebuildsShown = rebuilds;

    QCoro::waitFor(flows.takeRegionScreenshot()); // a second request while the layer shows
    // An unchanged count shows that the repeated request was ignored instead of starting the
    // selection again.
    EXPECT_EQ(rebuilds, rebuildsShown);

    const EdgeRect rect{10, 20, 110, 220};
    QCoro::waitFor(flows.finishRegionCapture(rect));
    EXPECT_EQ(operations.calls, QStringList{"captureRegionToClipboard"});
    EXPECT_EQ(operations.lastRect, rect);
    EXPECT_FALSE(ui.isSelectingRegion);
    EXPECT_FALSE(ui.isCapturingScreenshot);
}

TEST_F(ScreenshotFlowsTest, CancelledRegionCapturesNothingAndShowsNoBar) {
    QCoro::waitFor(flows.takeRegionScreenshot());
    // A drag is left in progress, so that the cancel has to clear this flag as well.
    flows.setRegionDragActive(true);
    const int updates = clickThroughUpdates;
    // No rectangle means the user cancelled.
    QCoro::waitFor(flows.finishRegionCapture(std::nullopt));
    EXPECT_TRUE(operations.calls.isEmpty());
    EXPECT_TRUE(bars.shown.isEmpty());
    EXPECT_FALSE(ui.isCapturingScreenshot);
    EXPECT_FALSE(ui.isSelectingRegion);
    EXPECT_FALSE(ui.isRegionDragActive);
    EXPECT_GT(clickThroughUpdates, updates); // back to letting the pointer through
}

TEST_F(ScreenshotFlowsTest, NewerBarIsNotHiddenByTheOlderBarsTimers) {
    QCoro::waitFor(flows.showScreenshotSnackBar({.text = "first", .actionLabel = "Open"}));
    EXPECT_TRUE(ui.isSnackBarVisible);
    QTest::qWait(1000);
    // Showing the second bar closes the first, whose closed callback then runs while the second is
    // already the one that matters. The same goes for the first bar's guard timer, which is still
    // pending.
    QCoro::waitFor(flows.showScreenshotSnackBar({.text = "second", .actionLabel = "Open"}));
    ASSERT_TRUE(bars.current);
    EXPECT_EQ(bars.current->text, "second");
    EXPECT_TRUE(ui.isSnackBarVisible) << "closing the first bar must not clear the second's flag";

    // Now barGuardMs + 200 after the first bar but only barGuardMs - 800 after the second, so a
    // guard that ignored which bar it belongs to would hide the wrong one.
    QTest::qWait(ScreenshotFlows::barGuardMs - 1000 + 200); // the first bar's guard has passed
    EXPECT_TRUE(bars.current);
    EXPECT_TRUE(ui.isSnackBarVisible);

    // This brings the second bar to barGuardMs + 200, past its own guard.
    QTest::qWait(1000); // the second bar's own guard hides it, action or not
    EXPECT_FALSE(bars.current);
    EXPECT_FALSE(ui.isSnackBarVisible);
}

TEST_F(ScreenshotFlowsTest, OpenShowsTheFileInItsFolderAndLogsAFailure) {
    setMode(ScreenshotOutputMode::folder);
    QCoro::waitFor(flows.takeScreenshot());
    ASSERT_TRUE(bars.current && bars.current->action);
    // The launcher is checked straight after the action with no event loop in between, so the
    // request has to reach it at once.
    bars.current->action();
    EXPECT_EQ(files.shownInFolder, QStringList{"/shots/a.png"});

    LogCapture log;
    files.fails = true;
    // The failure ends in the log: the task finishes without throwing, or waitFor would pass the
    // exception on to the test.
    QCoro::waitFor(flows.openFileLocation("/shots/a.png"));
    EXPECT_TRUE(log.contains("Error opening file location: "));
}

TEST_F(ScreenshotFlowsTest, PreviewIsShownAndDismissedOnce) {
    flows.showScreenshotPreview("/shots/a.png");
    EXPECT_EQ(ui.previewImagePath, "/shots/a.png");
    const int rebuildsShown = rebuilds;
    flows.dismissScreenshotPreview();
    flows.dismissScreenshotPreview();
    EXPECT_FALSE(ui.previewImagePath);
    // Two dismissals cause one rebuild, because the second finds no preview to remove.
    EXPECT_EQ(rebuilds, rebuildsShown + 1);
}

TEST_F(ScreenshotFlowsTest, ScreenGoneMidFlowSkipsTheRestSilently) {
    // Unmounted before the flow begins, so it has to stop ahead of the capture and not just ahead
    // of the bar.
    mounted = false;
    QCoro::waitFor(flows.takeScreenshot());
    EXPECT_TRUE(operations.calls.isEmpty());
    EXPECT_TRUE(bars.shown.isEmpty());
}

} // namespace
} // namespace inkvale::test
