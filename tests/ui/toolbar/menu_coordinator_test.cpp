/*
 * Drives one coordinator through opens, a repeat and closes, and expects three change signals: for
 * draw, for shapes and for the one close that finds a menu open.
 */
#include "ui/toolbar/menu_coordinator.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace inkvale {
namespace {

TEST(MenuCoordinatorTest, AnnouncesOnlyRealChanges) {
    MenuCoordinator coordinator;
    QSignalSpy spy(&coordinator, &MenuCoordinator::changed);

    coordinator.closeAllMenus(); // nothing open yet
    coordinator.openMenu("draw");
    coordinator.openMenu("draw"); // same menu again
    coordinator.openMenu("shapes");
    coordinator.closeAllMenus();
    coordinator.closeAllMenus();

    EXPECT_EQ(spy.count(), 3);
    EXPECT_FALSE(coordinator.activeMenuId().has_value());
}

} // namespace
} // namespace inkvale
