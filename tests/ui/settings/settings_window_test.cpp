/*
 * Checks where the settings window goes and what it tells its owner. The placement functions are
 * tested first as plain arithmetic; the window tests then open a real window through the fixture
 * and meet the same numbers again. Opening only queues the placement, so they call settle() before
 * they act and compare window->pos() with the positions reported through the callback. The window
 * measures 720 x 580, which is where 600, 250 in a 1920 x 1080 overlay comes from.
 */
#include "settings_test_fixture.h"
#include "support/qt_printers.h"
#include "ui/settings/settings_placement.h"
#include "ui/settings/settings_tab_list.h"

#include <QGraphicsOpacityEffect>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

using test::SettingsWindowFixture;

// The expected place is the display's position, less the desktop's total offset, plus half of what
// the window leaves free. For a 1920 wide display that half is 600, and an offset of -1920 makes
// it 0 + 1920 + 600 = 2520.
TEST(SettingsPlacement, CentresTheWindowOnThePrimaryDisplay) {
    struct Case {
        const char* what;
        Display primary;
        QPointF totalOffset;
        QPointF expected;
    };
    const Case cases[] = {
        {"one display at the desktop's origin",
         Display{.size = QSizeF(1920, 1080), .visiblePosition = QPointF(0, 0)}, QPointF(0, 0),
         QPointF(600, 250)},
        {"a display left of the primary, the desktop starting at -1920",
         Display{.size = QSizeF(1920, 1080), .visiblePosition = QPointF(0, 0)}, QPointF(-1920, 0),
         QPointF(2520, 250)},
        {"the same on X11, where the primary starts at 1920",
         Display{.size = QSizeF(1920, 1080), .visiblePosition = QPointF(1920, 0)}, QPointF(0, 0),
         QPointF(2520, 250)},
        {"a primary without a position counts as at the origin", Display{.size = QSizeF(1280, 800)},
         QPointF(0, 0), QPointF(280, 110)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settingsWindowCentredOn(c.primary, c.totalOffset), c.expected) << c.what;
    // With only a size to go by: (1000 - 720) / 2 = 140 and (800 - 580) / 2 = 110.
    EXPECT_EQ(settingsWindowCentredIn(QSizeF(1000, 800)), QPointF(140, 110));
}

TEST(SettingsPlacement, ADragKeepsTheWindowWithinReach) {
    const QSizeF overlay(1920, 1080);
    struct Case {
        const char* what;
        QPointF wanted;
        QPointF allowed;
    };
    // The limits behind these rows: x from 80 - 720 = -640 to 1920 - 80 = 1840, y from 0 to 1080 -
    // 40 = 1040, so 40 pixels stay in view at the bottom.
    const Case cases[] = {
        {"inside stays", QPointF(300, 200), QPointF(300, 200)},
        {"partly off to the left is fine", QPointF(-500, 200), QPointF(-500, 200)},
        {"but 80 pixels stay on the left", QPointF(-700, 200), QPointF(-640, 200)},
        {"and on the right", QPointF(1900, 200), QPointF(1840, 200)},
        {"the title bar never goes above the top", QPointF(300, -30), QPointF(300, 0)},
        {"nor below the bottom", QPointF(300, 1070), QPointF(300, 1040)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampDraggedSettingsWindow(c.wanted, overlay), c.allowed) << c.what;
    EXPECT_EQ(clampDraggedSettingsWindow(QPointF(-5000, -5000), QSizeF()), QPointF(-5000, -5000))
        << "an overlay of unknown size limits nothing";
}

class SettingsWindowTest : public SettingsWindowFixture {};

TEST_F(SettingsWindowTest, StaysInvisibleUntilPlacedThenFadesInCentred) {
    open();
    EXPECT_FALSE(window->isVisible()) << "nothing shows before the place is known";
    EXPECT_TRUE(positions.isEmpty());
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(600, 250));
    ASSERT_EQ(positions.size(), 1);
    EXPECT_EQ(positions.front(), QPointF(600, 250));
    EXPECT_NE(qobject_cast<QGraphicsOpacityEffect*>(window->graphicsEffect()), nullptr) << "fading in";
    // The effect is taken off once the fade ends, so its absence is the sign to wait for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->graphicsEffect() == nullptr; }, 1000))
        << "fully shown after the fade";
    EXPECT_EQ(window->size(), QSize(720, 580));
}

TEST_F(SettingsWindowTest, WithoutDisplaysItCentresInTheOverlay) {
    // Makes primaryDisplay throw while displays keeps its entry. The host is as large as that
    // display, so the fallback gives the same 600, 250; the log line is what tells the two paths
    // apart.
    primary.reset();
    open();
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(600, 250));
    EXPECT_TRUE(log.contains(QStringLiteral("Error placing the settings window: ")));
}

TEST_F(SettingsWindowTest, TitleBarAndBottomStripDragAlikeWithinReach) {
    open();
    settle();
    for (QWidget* handle : {window->titleBar(), window->dragStrip()}) {
        const QPoint start = window->pos();
        positions.clear();
        const QPoint grab(60, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grab);
        // Built by hand so that the move carries the held left button and a global position far
        // outside the handle.
        QMouseEvent move(QEvent::MouseMove, QPointF(grab) + QPointF(-700, -300),
                         handle->mapToGlobal(QPointF(grab) + QPointF(-700, -300)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + QPoint(-700, -300));
        // From 600, 250 the drag asks for -100, -50. x stays, being above the limit of -640, and y
        // is raised to 0, hence -250 and not -300.
        EXPECT_EQ(window->pos(), start + QPoint(-700, -250)) << "partly off on the left, not above the top";
        ASSERT_FALSE(positions.isEmpty());
        EXPECT_EQ(positions.back(), QPointF(window->pos()));
        // Back again, so the second handle starts from a whole window.
        window->place();
    }
    EXPECT_EQ(window->pos(), QPoint(600, 250));
}

TEST_F(SettingsWindowTest, LocatingTheToolbarCentresTheWindowAgain) {
    open();
    settle();
    window->move(10, 10);
    // Drops the reports made so far, so the count below covers the re-centring alone.
    positions.clear();
    // No settle() follows: the window has to be back in place by the time this call returns.
    auto glow = workspace->chrome().triggerLocateToolbar(QPointF(100, 100));
    EXPECT_EQ(window->pos(), QPoint(600, 250));
    EXPECT_EQ(positions.size(), 1);
}

TEST_F(SettingsWindowTest, AWindowLeftOnADisplayTakenAwayComesBackAndOneStillThereStays) {
    // Two displays side by side in a 3840-wide overlay; the window dragged onto the second.
    host.resize(3840, 1080);
    // totalOffset stays 0, so this display covers x from 1920 to 3840 in the overlay.
    displays.append(Display{.id = 2, .size = QSizeF(1920, 1080), .visiblePosition = QPointF(1920, 0)});
    open();
    settle();
    const QPoint grab(60, window->titleBar()->height() / 2);
    QTest::mousePress(window->titleBar(), Qt::LeftButton, {}, grab);
    QMouseEvent move(QEvent::MouseMove, QPointF(grab) + QPointF(2000, 0),
                     window->titleBar()->mapToGlobal(QPointF(grab) + QPointF(2000, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->titleBar(), &move);
    QTest::mouseRelease(window->titleBar(), Qt::LeftButton, {}, grab + QPoint(2000, 0));
    // 600 + 2000 = 2600, short of the drag limit 3840 - 80 = 3760, so nothing is clamped.
    ASSERT_EQ(window->pos(), QPoint(2600, 250));

    window->keepOnDisplays();
    EXPECT_EQ(window->pos(), QPoint(2600, 250)) << "its display is still there";
    // Only the list shrinks; the host stays 3840 wide, so the window is still inside the overlay
    // but on no display.
    displays.removeLast();
    window->keepOnDisplays();
    EXPECT_EQ(window->pos(), QPoint(600, 250)) << "centred on the display that is left";
}

TEST_F(SettingsWindowTest, TabRules) {
    open(static_cast<int>(8));
    EXPECT_EQ(settings->values().activeSettingsTab, -1) << "told only once the panel has been drawn";
    settle();
    EXPECT_EQ(settings->values().activeSettingsTab, 8);
    SettingsPanel* panel = window->panel();
    EXPECT_EQ(panel->selectedTab(), 8);

    // A click changes both the panel and the stored setting, unlike setInitialTab() below.
    click(panel->tabList()->entry(1));
    EXPECT_EQ(panel->selectedTab(), 1);
    EXPECT_EQ(settings->values().activeSettingsTab, 1);
    EXPECT_TRUE(panel->tabList()->entry(1)->isChecked());

    // The overlay asks for the same tab it asked for before: the user's choice stands.
    window->setInitialTab(8);
    EXPECT_EQ(panel->selectedTab(), 1);
    // A new request switches without telling the settings, and without moving the window.
    const QPoint at = window->pos();
    window->setInitialTab(9);
    EXPECT_EQ(panel->selectedTab(), 9);
    EXPECT_EQ(settings->values().activeSettingsTab, 1);
    EXPECT_EQ(window->pos(), at);
}

TEST_F(SettingsWindowTest, CloseButtonAndHoverReportToTheOwner) {
    open();
    settle();
    click(window->closeButton());
    EXPECT_EQ(closes, 1);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(window, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window, &leave);
    EXPECT_EQ(reports, (QStringList{QStringLiteral("enter"), QStringLiteral("exit")}));
}

TEST_F(SettingsWindowTest, FollowsTheThemeInItsPixels) {
    open(0, SettingsLook{.dark = true, .accent = 0xFF22D3EE});
    settle();
    // A grab in the middle of the fade would give blended colours, so the exact comparisons wait
    // for the effect to go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->graphicsEffect() == nullptr; }, 1000));
    QImage dark = window->grab().toImage();
    EXPECT_EQ(dark.pixelColor(400, 20).rgb(), 0xFF1E1E1Eu) << "the dark background";
    EXPECT_EQ(dark.pixelColor(90, 540).rgb(), 0xFF181818u) << "the tab list's own shade, not the palette's";
    window->setLook(SettingsLook{.dark = false, .accent = 0xFF22D3EE});
    // Grabbed right after setLook(), so the new colours have to apply without a settle().
    QImage light = window->grab().toImage();
    EXPECT_EQ(light.pixelColor(400, 20).rgb(), 0xFFFFFFFFu);
}

} // namespace
} // namespace inkvale
