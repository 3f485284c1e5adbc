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

} // namespace
} // namespace inkvale::test
