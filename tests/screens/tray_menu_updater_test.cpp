// The tray menu's first two labels follow the toolbar's collapse and orientation, after the
// frame, and nothing else.
#include "screens/tray_menu_updater.h"
#include "services/tray_service.h"
#include "support/qt_printers.h"
#include "support/state_fixture.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

// No icon is put in the system tray, so the tests need no desktop that offers one; the labels are
// read from the menu object directly.
class TrayMenuUpdaterTest : public StateFixture {
protected:
    TrayMenuUpdaterTest() {
        settings = loadedSettings();
        tray.init();
    }

    // Index 0 is the collapse entry and index 1 the orientation entry. Each label names what a
    // click would do, so an upright toolbar reads "Switch to Horizontal".
    QString label(int index) const { return tray.contextMenu()->actions().at(index)->text(); }

    std::unique_ptr<SettingsState> settings;
    TrayService tray{TrayServiceOptions{.executableDir = dir.path(), .createSystemTrayIcon = false}};
};

TEST_F(TrayMenuUpdaterTest, LabelsFollowTheToolbarAfterTheFrame) {
    ASSERT_FALSE(settings->values().isToolbarHorizontal); // a new user's toolbar stands upright
    // Construction already asks for a frame: the label changes at the first drawFrame() although
    // no setting has been touched.
    TrayMenuUpdater updater(*workspace, *settings, tray, &frames);
    EXPECT_EQ(label(1), "Switch to Vertical") << "the start-up menu stays until the first frame";
    frames.drawFrame();
    EXPECT_EQ(label(1), "Switch to Horizontal");

    workspace->toggleToolbarCollapse();
    EXPECT_EQ(label(0), "Collapse Toolbar");
    frames.drawFrame();
    EXPECT_EQ(label(0), "Expand Toolbar");

    settings->setToolbarHorizontal(true);
    frames.drawFrame();
    EXPECT_EQ(label(1), "Switch to Vertical");

    // Several changes before one frame: one relabelling, with the last values.
    workspace->toggleToolbarCollapse();
    // The two collapse toggles cancel out, so the first label stays "Expand Toolbar". Labels come
    // from the state at the frame, not from a queue of changes.
    settings->setToolbarHorizontal(false);
    workspace->toggleToolbarCollapse();
    EXPECT_EQ(frames.pending.size(), 1u);
    frames.drawFrame();
    EXPECT_EQ(label(0), "Expand Toolbar");
    EXPECT_EQ(label(1), "Switch to Horizontal");
}

TEST_F(TrayMenuUpdaterTest, OtherChangesLeaveTheMenuAlone) {
    TrayMenuUpdater updater(*workspace, *settings, tray, &frames);
    // Uses up the request made by the constructor, so that whatever is pending later must come
    // from the changes below.
    frames.drawFrame();
    ASSERT_TRUE(frames.pending.empty());

    workspace->setColor(0xff123456);
    workspace->setStrokeWidth(7);
    settings->setAccentColor(0xff654321);
    // Inverted rather than set to a fixed value, so the setting really changes whatever its
    // default is.
    settings->setCursorIndicatorEnabled(!settings->values().cursorIndicatorEnabled);
    EXPECT_TRUE(frames.pending.empty());
}

TEST_F(TrayMenuUpdaterTest, UpdaterGoneBeforeTheFrameDoesNothing) {
    auto updater = std::make_unique<TrayMenuUpdater>(*workspace, *settings, tray, &frames);
    // Destroyed while its first relabelling is still due; drawing the frame must not touch the
    // dead object.
    updater.reset();
    frames.drawFrame();
    EXPECT_EQ(label(1), "Switch to Vertical");
}

TEST_F(TrayMenuUpdaterTest, WithoutFramesTheMenuFollowsInTheNextTurn) {
    // With no frame source the update waits for the event loop instead, so the constructor still
    // leaves the menu as it was.
    TrayMenuUpdater updater(*workspace, *settings, tray, nullptr);
    EXPECT_EQ(label(1), "Switch to Vertical");
    QCoreApplication::processEvents();
    EXPECT_EQ(label(1), "Switch to Horizontal");
}

} // namespace
} // namespace inkvale::test
