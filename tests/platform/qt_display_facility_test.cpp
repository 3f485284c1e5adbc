// The displays as Qt reports them, on the offscreen platform's single screen.
#include "platform/qt/qt_display_facility.h"
#include "services/multi_monitor_service.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

// Looks at the single offscreen screen twice, through Qt's own QScreen and through the facility,
// and expects the two to agree. The same facility then feeds the service, whose total bounds over
// one display must equal that screen's geometry.
TEST(QtDisplayFacility, DescribesTheOffscreenScreen) {
    const QtDisplayFacility facility;
    const QList<Display> displays = facility.allDisplays();
    // The code below calls first(), which needs a list with something in it, so a wrong count ends
    // the test here.
    ASSERT_EQ(displays.size(), 1);
    const Display& d = displays.first();
    const QScreen* screen = QGuiApplication::primaryScreen();

    EXPECT_EQ(facility.primaryDisplay(), d);
    EXPECT_EQ(facility.allDisplays().first().id, d.id) << "the id must not change between calls";
    EXPECT_FALSE(d.size.isEmpty());
    EXPECT_EQ(d.size, QSizeF(screen->geometry().size()));
    EXPECT_EQ(d.visiblePosition, QPointF(screen->geometry().topLeft()));
    ASSERT_TRUE(d.visibleSize.has_value());
    EXPECT_LE(d.visibleSize->width(), d.size.width());
    EXPECT_LE(d.visibleSize->height(), d.size.height());
    ASSERT_TRUE(d.scaleFactor.has_value());
    EXPECT_GT(*d.scaleFactor, 0);

    const MultiMonitorService service(facility);
    EXPECT_EQ(service.getTotalBounds(), EdgeRect::fromRectF(QRectF(screen->geometry())));
}

// A monitor declared far larger than the screen it lies on (30000 x 30000 on a 1920 x 1080
// screen) would make a window of gigabytes that the window manager pushes away: only what the
// screen shows counts, within X11's 16-bit coordinates.
TEST(QtDisplayFacility, ADisplayCountsOnlyAsFarAsTheScreenShowsIt) {
    const QSize screen(1920, 1080);
    const struct {
        const char* name;
        QRect geometry;
        QSize desktop;
        QRect shown;
    } cases[] = {
        {"a display within the screen", {0, 0, 1920, 1080}, screen, {0, 0, 1920, 1080}},
        {"the right one of two", {1920, 0, 1280, 1024}, {3200, 1080}, {1920, 0, 1280, 1024}},
        {"far larger than the screen", {0, 0, 30000, 30000}, screen, {0, 0, 1920, 1080}},
        {"wholly outside the screen", {3000, 0, 800, 600}, screen, {}},
        {"no screen size known: only the 16-bit limit", {3000, 0, 40000, 600}, {}, {3000, 0, 29767, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QtDisplayFacility::shownPart(c.geometry, c.desktop), c.shown);
    }
}

} // namespace
} // namespace inkvale::test
