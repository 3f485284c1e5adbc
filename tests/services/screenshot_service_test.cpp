// Screenshots into files and onto the clipboard, the desktop without the overlay, and where
// the files go.
#include "platform/fake/fake_display_facility.h"
#include "platform/fake/fake_screen_capture.h"
#include "platform/overlay_witnesses.h"
#include "platform/platform_error.h"
#include "services/multi_monitor_service.h"
#include "services/screenshot_files.h"
#include "services/screenshot_service.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

// Without a scale the factor stays unset, which is not the same input as a factor of 1. The id
// keeps its default, as these tests tell displays apart by place.
Display display(double x, double y, double w, double h, std::optional<double> scale = std::nullopt) {
    Display d;
    d.size = QSizeF(w, h);
    d.visiblePosition = QPointF(x, y);
    d.scaleFactor = scale;
    return d;
}

// 14:07:09 on 5 March 2026, local time.
qint64 marchAfternoon() {
    // The service's clock counts microseconds, hence the factor of 1000. A QDateTime built without
    // a zone is local time, so the expected file names hold in whatever zone the tests run.
    return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)).toMSecsSinceEpoch() * 1000;
}

// QCoro's waitFor does not hand an exception on; this coroutine catches it inside.
template <typename T> QCoro::Task<bool> throwsPlatformError(QCoro::Task<T> task) {
    try {
        // Awaiting the task rethrows here what it threw. An exception of another type is not
        // caught and leaves this coroutine too, so it is not mistaken for a PlatformError.
        co_await std::move(task);
    } catch (const PlatformError&) {
        co_return true;
    }
    co_return false;
}

// The order of the members matters: the service is built from the fakes above it, so it comes last
// and is destroyed first. The two lambdas read downloads and now through this at each call, so a
// test can change either after construction and the next capture follows it.
struct ServiceFixture : ::testing::Test {
    QTemporaryDir dir;
    FakeDisplayFacility displayFacility;
    MultiMonitorService displays{displayFacility};
    FakeScreenAreaCapture screen;
    FakeCaptureExclusion exclusion;
    FakeImageClipboard clipboard;
    std::optional<QString> downloads;
    // The clock stands still unless a test moves it, so screenshots taken in one test share the
    // same second and would share a file name.
    qint64 now = marchAfternoon();
    ScreenshotService service{ScreenshotServiceEnvironment{
        .displays = displays,
        .screen = screen,
        .exclusion = exclusion,
        .clipboard = clipboard,
        .downloadsPath = [this] { return downloads; },
        .clock = [this] { return now; },
    }};

    ServiceFixture() {
        setDisplays({display(0, 0, 400, 300)});
        screen.screen = QImage(400, 300, QImage::Format_RGB32);
        screen.screen.fill(Qt::darkCyan);
        // The fake screen gets a pointer to the live hidden flag, which lets it note at each grab
        // whether the overlay was hidden at that moment. The tests read those notes from
        // hiddenAtGrab.
        screen.overlayHidden = &exclusion.hidden;
        downloads = dir.path();
    }
    // The primary is given as an index into the list, which must contain it, and is stored as a
    // copy.
    void setDisplays(const QList<Display>& list, int primary = 0) {
        displayFacility.displays = list;
        displayFacility.primary = list[primary];
    }
    QStringList filesWritten() const { return QDir(dir.path()).entryList(QDir::Files); }
};

// The four times cover the turns of the twelve-hour clock: 14 becomes 2 PM, 0 becomes 12 AM, 12
// stays 12 PM and 11 stays AM. The hour has no leading zero, while minutes and seconds keep two
// digits. Dots separate them because Windows does not allow a colon in a file name.
TEST(ScreenshotFileName, ReadsAsDateAndTwelveHourTime) {
    EXPECT_EQ(screenshotFileName(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))),
              "Inkvale Screenshot 2026-03-05 at 2.07.09 PM.png");
    EXPECT_EQ(screenshotFileName(QDateTime(QDate(2026, 12, 25), QTime(0, 30, 0))),
              "Inkvale Screenshot 2026-12-25 at 12.30.00 AM.png");
    EXPECT_EQ(screenshotFileName(QDateTime(QDate(2026, 1, 1), QTime(12, 0, 5))),
              "Inkvale Screenshot 2026-01-01 at 12.00.05 PM.png");
    EXPECT_EQ(screenshotFileName(QDateTime(QDate(2026, 1, 1), QTime(11, 59, 59))),
              "Inkvale Screenshot 2026-01-01 at 11.59.59 AM.png");
}

// An unset optional means the system did not name that folder. The list of folders is the whole
// pretended disk, so a path missing from it does not exist.
struct DownloadsCase {
    const char* name;
    std::optional<QString> platform, home, userProfile;
    QStringList folders; // what exists
    std::optional<QString> expected;
};

class DownloadsTest : public ::testing::TestWithParam<DownloadsCase> {};

TEST_P(DownloadsTest, PicksTheFirstFolderThatExists) {
    const DownloadsCase& c = GetParam();
    // Existence is asked through the lambda, so the choice is tested without touching the real
    // disk.
    EXPECT_EQ(chooseDownloadsPath({c.platform, c.home, c.userProfile,
                                   [&c](const QString& p) { return c.folders.contains(p); }}),
              c.expected);
}

// With /home/u/Downloads named by the desktop but an empty folder list, the answer is /home/u: the
// home folder is the last resort and is returned without being found in the list. The user profile
// is used in the case where no home is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadsTest,
    ::testing::Values(
        DownloadsCase{
            "desktop_folder_first", "/x/Dl", "/home/u", {}, {"/x/Dl", "/home/u/Downloads"}, "/x/Dl"},
        DownloadsCase{
            "desktop_folder_missing_falls_to_home", "/home/u/Downloads", "/home/u", {}, {}, "/home/u"},
        DownloadsCase{"home_downloads", {}, "/home/u", {}, {"/home/u/Downloads"}, "/home/u/Downloads"},
        DownloadsCase{"home_without_downloads", {}, "/home/u", {}, {}, "/home/u"},
        DownloadsCase{"user_profile_when_no_home", {}, {}, "/p", {"/p/Downloads"}, "/p/Downloads"},
        DownloadsCase{"empty_home_is_none", {}, "", "/p", {"/p/Downloads"}, std::nullopt},
        DownloadsCase{"nothing_set", {}, {}, {}, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Position and size are scaled and cut separately. In the second line the width is 101.5 - 0.9 =
// 100.6, cut to 100; cutting the edges first would give 101 - 0 = 101. In the first line the width
// is (110 - 10) * 1.5 = 150.
TEST(DeviceRect, ScalesEachSideAndTruncates) {
    EXPECT_EQ(deviceRect({10, 20, 110, 220}, 1.5), QRect(15, 30, 150, 300));
    EXPECT_EQ(deviceRect({0.9, 0.9, 101.5, 50.9}, 1.0), QRect(0, 0, 100, 50));
}

TEST_F(ServiceFixture, SavesThePrimaryDisplayAsPngNamedByTheTime) {
    const auto path = QCoro::waitFor(service.captureScreen());
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, QDir(dir.path()).filePath("Inkvale Screenshot 2026-03-05 at 2.07.09 PM.png"));
    // The format is named explicitly, so the file must really hold PNG data and not just carry the
    // suffix.
    const QImage written(*path, "PNG");
    EXPECT_EQ(written.size(), QSize(400, 300));
    EXPECT_EQ(written.pixel(5, 5), QColor(Qt::darkCyan).rgb());
    // Exactly one grab, with the display's rectangle as its area.
    EXPECT_EQ(screen.requests, QList<QRect>{QRect(0, 0, 400, 300)});
    EXPECT_TRUE(clipboard.pngs.isEmpty());
    EXPECT_EQ(exclusion.hideCalls, 0); // a screenshot shows the overlay as it is
}

// The clock does not move between the three calls, so all of them want the same name. The later
// ones take a number starting at (2) and leave the earlier files alone.
TEST_F(ServiceFixture, TwoScreenshotsInOneSecondKeepBothPictures) {
    QTemporaryDir folder;
    const auto first = QCoro::waitFor(service.captureToDirectory(folder.path()));
    // A new colour tells the second picture from the first, so overwriting would show in the
    // pixels checked below.
    screen.screen.fill(Qt::yellow);
    const auto second = QCoro::waitFor(service.captureToDirectory(folder.path()));
    const auto third = QCoro::waitFor(service.captureToDirectory(folder.path()));
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(QFileInfo(*second).fileName(), "Inkvale Screenshot 2026-03-05 at 2.07.09 PM (2).png");
    EXPECT_EQ(QFileInfo(*third).fileName(), "Inkvale Screenshot 2026-03-05 at 2.07.09 PM (3).png");
    EXPECT_EQ(QImage(*first).pixel(1, 1), QColor(Qt::darkCyan).rgb());
    EXPECT_EQ(QImage(*second).pixel(1, 1), QColor(Qt::yellow).rgb());
}

TEST_F(ServiceFixture, NoDownloadsFolderCapturesNothing) {
    downloads.reset();
    EXPECT_FALSE(QCoro::waitFor(service.captureScreen()));
    EXPECT_FALSE(QCoro::waitFor(service.captureRegion({0, 0, 50, 50})));
    // The folder is looked up before the screen is grabbed, so without one no picture is taken at
    // all.
    EXPECT_TRUE(screen.requests.isEmpty());
}

// Goes through the whole screen and the region, each for the downloads folder, a given folder and
// the clipboard. An empty grab must come back as an empty answer, with no empty file and no
// cleared clipboard left behind.
TEST_F(ServiceFixture, ACaptureThatAnswersNothingWritesNothing) {
    screen.answersNothing = true;
    EXPECT_FALSE(QCoro::waitFor(service.captureScreen()));
    EXPECT_FALSE(QCoro::waitFor(service.captureToDirectory(dir.path())));
    EXPECT_FALSE(QCoro::waitFor(service.captureRegion({0, 0, 50, 50})));
    EXPECT_FALSE(QCoro::waitFor(service.captureRegionToDirectory(dir.path(), {0, 0, 50, 50})));
    EXPECT_FALSE(QCoro::waitFor(service.captureToClipboard()));
    EXPECT_FALSE(QCoro::waitFor(service.captureRegionToClipboard({0, 0, 50, 50})));
    EXPECT_TRUE(filesWritten().isEmpty());
    EXPECT_TRUE(clipboard.pngs.isEmpty());
}

TEST_F(ServiceFixture, RegionOnAScaledDisplayIsGrabbedInDevicePixels) {
    setDisplays({display(0, 0, 400, 300, 1.5)});
    // The fake screen is in device pixels: 400 * 1.5 = 600 wide and 300 * 1.5 = 450 high.
    screen.screen = QImage(600, 450, QImage::Format_RGB32);
    screen.screen.fill(Qt::red);
    ASSERT_TRUE(QCoro::waitFor(service.captureRegionToClipboard({10, 20, 110, 220})));
    EXPECT_EQ(screen.requests, QList<QRect>{QRect(15, 30, 150, 300)});
    ASSERT_EQ(clipboard.pngs.size(), 1);
    // The picture keeps its device pixels and is not scaled back to the 100x200 the user selected.
    EXPECT_EQ(QImage::fromData(clipboard.pngs[0], "PNG").size(), QSize(150, 300));
}

TEST_F(ServiceFixture, RegionIsMovedByTheWindowsOffsetOntoTheDisplayTheUserSaw) {
    // A 1280-wide display left of the primary one: the window starts at x = -1280.
    setDisplays({display(-1280, 0, 1280, 1024), display(0, 0, 1920, 1080)}, 1);
    screen.answersNothing = true; // only where it asks matters
    // The region is in window coordinates. With the window starting at -1280, x 1380 lies at 1380
    // - 1280 = 100 on the desktop, inside the primary display.
    QCoro::waitFor(service.captureRegionToDirectory(dir.path(), {1380, 100, 1480, 200}));
    EXPECT_EQ(screen.requests, QList<QRect>{QRect(100, 100, 100, 100)});
}

// The primary lies to the right here, so a grab that assumed the origin would ask for x 0 and take
// the wrong display.
TEST_F(ServiceFixture, FullScreenshotIsThePrimaryDisplayWhereverItLies) {
    setDisplays({display(0, 0, 1280, 1024), display(1280, 0, 1920, 1080)}, 1);
    screen.answersNothing = true;
    QCoro::waitFor(service.captureToClipboard());
    EXPECT_EQ(screen.requests, QList<QRect>{QRect(1280, 0, 1920, 1080)});
}

// These failures arrive as exceptions, unlike a missing downloads folder or an empty grab, which
// give an empty answer. The target folder is not created on demand.
TEST_F(ServiceFixture, WriteAndClipboardErrorsReachTheCaller) {
    EXPECT_TRUE(
        QCoro::waitFor(throwsPlatformError(service.captureToDirectory(dir.filePath("missing/folder")))));
    clipboard.fails = true;
    EXPECT_TRUE(QCoro::waitFor(throwsPlatformError(service.captureToClipboard())));
}

TEST_F(ServiceFixture, DesktopWithoutOverlayHidesTheWindowOnlyWhileGrabbing) {
    setDisplays({display(0, 0, 200, 300), display(200, 0, 200, 300)});
    const auto image = QCoro::waitFor(service.captureOverlaySnapshotImage());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(400, 300)); // every display
    // One grab was made, and the overlay was hidden while it ran.
    EXPECT_EQ(screen.hiddenAtGrab, QList<bool>{true});
    EXPECT_EQ(exclusion.excludeCalls, QList<bool>{true}); // X11 cannot exclude: no undo needed
    EXPECT_EQ(exclusion.showCalls, 1);
    EXPECT_FALSE(exclusion.hidden);
}

// Where the window can be left out of captures, hiding is not needed. The exclusion must be taken
// back afterwards, or later captures would go on missing the overlay.
TEST_F(ServiceFixture, ExcludedWindowStaysOpaqueAndIsIncludedAgainAfterwards) {
    exclusion.canExclude = true;
    ASSERT_TRUE(QCoro::waitFor(service.captureOverlaySnapshotImage()));
    EXPECT_EQ(exclusion.excludeCalls, (QList<bool>{true, false}));
    EXPECT_EQ(exclusion.hideCalls, 0);
}

TEST_F(ServiceFixture, WindowIsShownAgainAfterAFailure) {
    LogCapture log;
    exclusion.hideThrows = true;
    EXPECT_FALSE(QCoro::waitFor(service.captureOverlaySnapshotImage()));
    // Showing is called even though hiding itself threw, so a half-finished hide cannot leave the
    // user without the overlay.
    EXPECT_EQ(exclusion.showCalls, 1);
    EXPECT_TRUE(log.contains("ScreenshotService._captureOverlaySnapshotBytes failed: "));

    // The second way to fail: hiding works but the grab brings nothing. The count goes from 1 to
    // 2, so this path restores the window as well.
    exclusion.hideThrows = false;
    screen.answersNothing = true;
    EXPECT_FALSE(QCoro::waitFor(service.captureOverlaySnapshotImage()));
    EXPECT_EQ(exclusion.showCalls, 2);
    EXPECT_FALSE(exclusion.hidden);
}

// Both tasks are started before either is awaited. If they overlapped, the first one's show could
// uncover the overlay while the second was grabbing; hiddenAtGrab would then hold a false.
TEST_F(ServiceFixture, SnapshotsOneAtATimeSoNeitherShowsTheOverlay) {
    auto first = service.captureOverlaySnapshotImage();
    auto second = service.captureOverlaySnapshotImage();
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_TRUE(QCoro::waitFor(std::move(second)));
    EXPECT_EQ(screen.hiddenAtGrab, (QList<bool>{true, true}));
    EXPECT_FALSE(exclusion.hidden);
}

TEST_F(ServiceFixture, SnapshotFileFallsBackToAnOrdinaryScreenshot) {
    const auto path = QCoro::waitFor(service.captureOverlaySnapshotToFile(dir.path()));
    ASSERT_TRUE(path);
    EXPECT_TRUE(QFileInfo(*path).fileName().startsWith("inkvale_overlay_"));
    EXPECT_EQ(QImage(*path).size(), QSize(400, 300));
    // Another still of the same moment keeps its file; this one takes a name of its own.
    const auto again = QCoro::waitFor(service.captureOverlaySnapshotToFile(dir.path()));
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *path);
    EXPECT_EQ(QImage(*path).size(), QSize(400, 300));

    exclusion.hideThrows = true;
    LogCapture log;
    const auto fallback = QCoro::waitFor(service.captureOverlaySnapshotToFile(dir.path()));
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(QFileInfo(*fallback).fileName().startsWith("Inkvale Screenshot "));

    // Asked again at once (the magnifier's fallback after its own still failed): the overlay is
    // not taken off the screen once more for as long again.
    const int hides = exclusion.hideCalls;
    now += 100'000;
    EXPECT_TRUE(QCoro::waitFor(service.captureOverlaySnapshotToFile(dir.path())));
    EXPECT_EQ(exclusion.hideCalls, hides);
    now += 2'000'000;
    EXPECT_TRUE(QCoro::waitFor(service.captureOverlaySnapshotToFile(dir.path())));
    EXPECT_EQ(exclusion.hideCalls, hides + 1) << "a while later it is tried again";
}

TEST_F(ServiceFixture, AStillTheDesktopCanComposeLeavesTheOverlayOnScreen) {
    QImage beneath(400, 300, QImage::Format_RGB32);
    beneath.fill(qRgb(1, 2, 3));
    exclusion.beneath = beneath;
    const auto image = QCoro::waitFor(service.captureOverlaySnapshotImage());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(5, 5), qRgb(1, 2, 3));
    EXPECT_EQ(exclusion.hideCalls, 0);
    EXPECT_TRUE(screen.hiddenAtGrab.isEmpty()) << "the screen was not read at all";
}

// Sample points sit in the middle of 24-pixel cells: 12, 36, 60 and so on. The three painted
// pixels lie on such points, and the one with alpha 20 is passed over while alpha 128 is enough.
TEST(OverlayWitnesses, ChosenWhereTheOverlayShowsSomething) {
    QImage content(240, 240, QImage::Format_ARGB32);
    content.fill(Qt::transparent);
    content.setPixel(12, 12, qRgba(255, 0, 0, 255)); // solid
    content.setPixel(36, 12, qRgba(255, 0, 0, 20));  // too faint to notice
    content.setPixel(60, 36, qRgba(0, 0, 255, 128)); // translucent, but visible
    EXPECT_EQ(chooseOverlayWitnesses(content, 24, 10), (QList<QPoint>{{12, 12}, {60, 36}}));

    content.fill(Qt::white);
    // A 240x240 picture has 10 by 10 sample points, all visible now, and the limit is 10. Simply
    // taking the first ten would use up the row at y 12, so the choice has to be spread over the
    // picture.
    const QList<QPoint> spread = chooseOverlayWitnesses(content, 24, 10);
    EXPECT_EQ(spread.size(), 10);
    EXPECT_EQ(spread.first(), QPoint(12, 12));
    EXPECT_GT(spread.last().y(), 180); // reaches the bottom of the picture
}

// Two conditions must hold together: most points differ from the colours before hiding, and none
// differs from the previous look. Three changed of four is enough, two of four is not.
TEST(OverlayWitnesses, LeftOnceMostChangedAndNothingMoves) {
    const QList<QRgb> before{1, 2, 3, 4};
    struct Case {
        const char* name;
        QList<QRgb> previous, now;
        bool left;
    } cases[] = {
        {"still shown", before, before, false},
        {"all changed but still fading", {9, 9, 9, 9}, {8, 8, 8, 8}, false},
        {"all changed and settled", {8, 8, 8, 8}, {8, 8, 8, 8}, true},
        {"one matches the desktop beneath", {8, 2, 8, 8}, {8, 2, 8, 8}, true},
        {"half still shown", {8, 2, 3, 8}, {8, 2, 3, 8}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overlayHasLeft(before, c.previous, c.now), c.left) << c.name;
    EXPECT_TRUE(overlayHasLeft({}, {}, {})) << "nothing shown, nothing to wait for";
}

TEST(OverlayWitnesses, AFadeIsFollowedToItsEndThoughTwoLooksFallBetweenTheSameFrames) {
    const QList<QRgb> before{1, 2, 3, 4};
    // Looks 10 ms apart over a compositor that fades a step per 16.7 ms frame.
    const QList<QList<QRgb>> fading{{7, 7, 7, 7}, {7, 7, 7, 7}, {6, 6, 6, 6}, {6, 6, 6, 6},
                                    {5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 5, 5}, {8, 8, 8, 8}};
    // The row of three equal 5s must not end the watch: two looks that match the one before them
    // are not yet enough. The closing 8 is a fresh change, so the count starts again from there.
    OverlayDepartureWatch watch(before);
    for (const QList<QRgb>& now : fading)
        EXPECT_FALSE(watch.look(now)) << "still fading";
    // Counts the looks that answered no; the one that answers yes ends the loop uncounted, hence
    // the + 1 below. The limit of 10 keeps a watch that never settles from looping forever.
    int looks = 0;
    while (!watch.look({8, 8, 8, 8}) && looks < 10)
        ++looks;
    EXPECT_EQ(looks + 1, OverlayDepartureWatch::steadyLooksNeeded) << "left once the screen held still";

    OverlayDepartureWatch nothingShown({});
    EXPECT_TRUE(nothingShown.look({}));
}

} // namespace
} // namespace inkvale::test
