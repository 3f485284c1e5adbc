/*
 * Tests the whiteboard layer that covers the whole window or just the chosen displays. A fake
 * display facility supplies the desktop layout, real settings hold the selection, and the board is
 * painted into an image whose pixels show what was covered and how opaquely. A changed selection
 * or refresh count makes the board query the displays again; a selection that names no display is
 * put back to "all" on a later turn of the event loop, so those tests must process events. Fades
 * are set to a given time by hand and never waited for.
 */
#include "ui/whiteboard_background.h"

#include "models/settings_state.h"
#include "platform/fake/fake_display_facility.h"
#include "platform/json_preferences_store.h"
#include "services/multi_monitor_service.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace inkvale {
namespace {

constexpr QRgb boardColor = 0xFFFAFAFA;
const QString all = QStringLiteral("all");

// Counts how often the displays are asked for; each display query asks several times.
class CountingDisplays : public FakeDisplayFacility {
public:
    QList<Display> allDisplays() const override {
        ++calls;
        return FakeDisplayFacility::allDisplays();
    }
    // Mutable because the overridden query is const.
    mutable int calls = 0;
};

Display display(qint64 id, QPointF position, QSizeF size) {
    Display d;
    d.id = id;
    d.size = size;
    d.visiblePosition = position;
    return d;
}

// What the board painted: the smallest rectangle holding every board pixel, how many there
// are, and how opaque the brightest one is.
struct Painted {
    QRect bounds;
    qint64 pixels = 0;
    int maxAlpha = 0;
};
// Takes two separate measures. Any visible pixel counts towards maxAlpha, but only fully opaque
// pixels of exactly `color` count towards the bounds and the number, so a half-faded board gives a
// maxAlpha of about 128 with no pixels and null bounds.
Painted paintedBoard(const QImage& image, QRgb color) {
    Painted out;
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Reading the row as QRgb needs a 32-bit image format, which the fixture's render()
        // provides. It also avoids a call per pixel on images of over six million pixels.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (a == 0)
                continue;
            out.maxAlpha = std::max(out.maxAlpha, a);
            if (a == 255 && row[x] == color) {
                ++out.pixels;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    // QRect built from two corners includes both, so left 1920 and right 4479 give a width of
    // 2560. With no match, right is still -1 and the bounds stay null.
    if (right >= 0)
        out.bounds = QRect(QPoint(left, top), QPoint(right, bottom));
    return out;
}

// Two displays: a 1920 x 1080 one left of a 2560 x 1440 one, so the window's top-left corner
// lies at desktop (-1920, 0) and the window is 4480 x 1440.
class WhiteboardTest : public ::testing::Test {
protected:
    WhiteboardTest() {
        facility.displays = {display(1, {-1920, 0}, {1920, 1080}), display(2, {0, 0}, {2560, 1440})};
        SettingsEnvironment env;
        env.obtainStore = [this] { return store; };
        settings = std::make_unique<SettingsState>(std::move(env));
        settings->loadSettings();
        window.resize(4480, 1440);
    }

    // The board is a child of the window but owned by the returned pointer. It has to go before
    // the window does, which holds as long as the pointer is local to a test; the window would
    // otherwise delete it too.
    std::unique_ptr<WhiteboardBackground> makeBoard() {
        auto board = std::make_unique<WhiteboardBackground>(*settings, service, &window);
        board->setGeometry(window.rect());
        board->setColor(boardColor);
        return board;
    }

    // The board fully faded in.
    std::unique_ptr<WhiteboardBackground> makeActiveBoard() {
        auto board = makeBoard();
        board->setActive(true);
        // Jumps to the end of the fade instead of waiting for it.
        board->setFadeTimeForTest(WhiteboardBackground::fadeMs);
        return board;
    }

    // Toggles the ids one by one, so their order is the order of picking, and expects to start
    // from "all". The assertion catches an id that was toggled off instead of on; it leaves only
    // this helper, not the calling test.
    void select(const QStringList& ids) {
        for (const QString& id : ids)
            settings->toggleWhiteboardMonitorId(id);
        ASSERT_EQ(settings->values().whiteboardMonitorIds, ids);
    }

    // Without the window background, whatever the board leaves unpainted stays fully transparent
    // and is ignored by the count.
    static QImage render(QWidget& board) {
        QImage image(board.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        board.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    static Painted painted(QWidget& board, QRgb color = boardColor) {
        return paintedBoard(render(board), color);
    }

    test::LogCapture log;
    // Order matters from here on: the store takes its path from the directory, and the service is
    // built on the facility, so each must be declared after what it uses.
    QTemporaryDir dir;
    std::shared_ptr<JsonPreferencesStore> store =
        std::make_shared<JsonPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    std::unique_ptr<SettingsState> settings;
    CountingDisplays facility;
    MultiMonitorService service{facility};
    QWidget window;
};

using BoardRect = WhiteboardBackground::BoardRect;

TEST_F(WhiteboardTest, AllDisplaysCoversTheWholeWindowWithoutAskingForThem) {
    auto board = makeActiveBoard();
    const Painted p = painted(*board);
    EXPECT_EQ(p.bounds, window.rect());
    EXPECT_EQ(p.pixels, qint64(4480) * 1440);
    // Covering the whole window takes no display rectangles, so "all" must not cause a single
    // query.
    EXPECT_EQ(facility.calls, 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(WhiteboardTest, ChosenDisplaysGiveTheirRectanglesInWindowCoordinates) {
    struct Case {
        QStringList selection;
        QList<QRectF> rects;
    };
    // Window coordinates are desktop coordinates minus the window's corner at -1920: the first
    // display moves from -1920 to 0, the second from 0 to 1920.
    const QRectF first(0, 0, 1920, 1080);
    const QRectF second(1920, 0, 2560, 1440);
    // The ids are positions in the display list counted from zero, not Display::id: "1" picks the
    // second display, whose id is 2.
    const Case cases[] = {
        {{"1"}, {second}}, {{"0"}, {first}}, {{"1", "0"}, {second, first}}, // in the order they were picked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection.join(u',').toStdString());
        // Clears the choice left by the previous case; otherwise "0" would be added to "1" and not
        // replace it.
        settings->toggleWhiteboardMonitorId(all);
        select(c.selection);
        auto board = makeActiveBoard();
        QList<BoardRect> expected;
        for (const QRectF& r : c.rects)
            expected.append(BoardRect{r});
        ASSERT_TRUE(board->queryResult());
        EXPECT_EQ(*board->queryResult(), expected);
    }
}

TEST_F(WhiteboardTest, SecondDisplayIsCoveredExactly) {
    select({"1"});
    auto board = makeActiveBoard();
    const Painted p = painted(*board);
    EXPECT_EQ(p.bounds, QRect(1920, 0, 2560, 1440));
    EXPECT_EQ(p.pixels, qint64(2560) * 1440); // all of it, and nothing left of it
}

TEST_F(WhiteboardTest, SelectionNamingNoDisplayShowsNothingThenIsRepairedToAll) {
    // "2" is past the last position, 1, although a display with id 2 exists. "x", "-1" and "0x1"
    // are no valid positions, and one bad entry spoils the whole selection, even next to a good
    // one.
    const QStringList cases[] = {{"2"}, {"0", "x"}, {"-1"}, {"1", "0x1"}};
    for (const QStringList& selection : cases) {
        SCOPED_TRACE(selection.join(u',').toStdString());
        settings->toggleWhiteboardMonitorId(all);
        // The board exists before the selection changes, so it has to notice the change by itself.
        auto board = makeActiveBoard();
        select(selection);

        // At first: no board at all, and the selection still as it was.
        EXPECT_EQ(board->queryResult(), std::optional(QList<BoardRect>{BoardRect{}}));
        EXPECT_EQ(painted(*board).maxAlpha, 0);
        EXPECT_EQ(settings->values().whiteboardMonitorIds, selection);

        // Right after this turn: "all", and the board over the whole window.
        QCoreApplication::processEvents();
        EXPECT_EQ(settings->values().whiteboardMonitorIds, QStringList{all});
        EXPECT_EQ(painted(*board).pixels, qint64(4480) * 1440);
    }
}

TEST_F(WhiteboardTest, BoardGoneBeforeTheRepairLeavesTheSelectionAlone) {
    auto board = makeBoard();
    select({"5"});
    // Destroyed before the event loop turns, so no repair may still reach the settings; one that
    // did would turn "5" into "all".
    board.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->values().whiteboardMonitorIds, QStringList{"5"});
}

TEST_F(WhiteboardTest, FailedDisplayQueryIsLoggedAndLeavesTheBoardEmpty) {
    // No display at all and no primary either: the desktop cannot say where the window is.
    facility.displays.clear();
    select({"0"});
    auto board = makeActiveBoard();
    // Exactly one line is expected, so a query repeated after the failure would show up here.
    EXPECT_EQ(log.lines(), QStringList{"Error getting monitor rects: no display is connected"});
    EXPECT_EQ(board->queryResult(), std::optional(QList<BoardRect>{BoardRect{}}));
    EXPECT_EQ(painted(*board).maxAlpha, 0);
    // Nothing is repaired: the selection was not at fault.
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->values().whiteboardMonitorIds, QStringList{"0"});
}

TEST_F(WhiteboardTest, DisplaysAreAskedAgainOnlyWhenSelectionOrRefreshCountChanges) {
    select({"1"});
    auto board = makeActiveBoard();
    // Kept as a baseline, because one query asks the facility several times and the exact number
    // does not matter.
    const int calls = facility.calls;
    ASSERT_GT(calls, 0);

    // The colour alone: repainted in the new colour, no new query.
    settings->setWhiteboardColor(0xFF1F1F1F);
    board->setColor(0xFF1F1F1F);
    EXPECT_EQ(facility.calls, calls);
    EXPECT_EQ(painted(*board, 0xFF1F1F1F).bounds, QRect(1920, 0, 2560, 1440));

    // A display moved: nothing changes until the displays are asked for again.
    facility.displays[1] = display(2, {0, 200}, {2560, 1440});
    // An unrelated setting also notifies listeners of the settings, and the board must not take
    // that as a reason to query.
    settings->setCursorIndicatorEnabled(false);
    EXPECT_EQ(facility.calls, calls);
    EXPECT_EQ(painted(*board, 0xFF1F1F1F).bounds, QRect(1920, 0, 2560, 1440));

    settings->triggerDisplayRefresh();
    EXPECT_GT(facility.calls, calls);
    // Only the second display moved, so the window's corner is still (-1920, 0) and the board's
    // top goes from 0 to 200.
    EXPECT_EQ(board->queryResult(),
              std::optional(QList<BoardRect>{BoardRect{QRectF(1920, 200, 2560, 1440)}}));
}

TEST_F(WhiteboardTest, TurningOffLetsInputThroughAtOnceAndFadesOver200Ms) {
    const QPoint inside(100, 100);
    auto board = makeBoard();
    // Starts off: invisible, and clicks reach what lies beneath.
    EXPECT_EQ(painted(*board).maxAlpha, 0);
    // childAt skips widgets that are hidden or transparent for mouse events, so a null result
    // means a click here would pass through the board.
    EXPECT_EQ(window.childAt(inside), nullptr);

    board->setActive(true);
    EXPECT_EQ(window.childAt(inside), board.get());
    board->setFadeTimeForTest(100);
    EXPECT_NEAR(board->boardOpacity(), 0.5, 0.01);
    board->setFadeTimeForTest(200);
    EXPECT_EQ(painted(*board).maxAlpha, 255);

    board->setActive(false);
    // Input passes from the very start of the fade-out, while the board is still fully opaque.
    EXPECT_EQ(window.childAt(inside), nullptr);
    struct Frame {
        int ms;
        double opacity;
    };
    // Opacity falls in a straight line over 200 ms, so 100 ms leaves 0.5, an alpha of about 128.
    // The alpha is compared, not the pixel count, because a half-faded pixel no longer matches the
    // board colour.
    for (const Frame f : {Frame{0, 1.0}, Frame{100, 0.5}, Frame{200, 0.0}}) {
        SCOPED_TRACE(f.ms);
        board->setFadeTimeForTest(f.ms);
        EXPECT_NEAR(board->boardOpacity(), f.opacity, 0.01);
        EXPECT_NEAR(painted(*board).maxAlpha, 255 * f.opacity, 2);
    }
}

} // namespace
} // namespace inkvale
