// Which of Qt's back ends start-up asks for, from what the session says.
#include "platform/qt/qt_platform_choice.h"

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

TEST(QtPlatformChoice, AWaylandSessionRunsThroughXWaylandUnlessTheUserChoseOtherwise) {
    // What the shortcuts can do there is said once they are set up (the desktop portal may bind them).
    const QString throughXWayland = QStringLiteral("Wayland session: Inkvale runs through XWayland");
    const QString withoutXWayland = QStringLiteral(
        "Wayland session without XWayland (DISPLAY is not set): staying on top, global shortcuts and finding "
        "the toolbar under a passing pointer are not available");
    const struct {
        const char* name;
        QtPlatformEnvironment env;
        QByteArray platform;
        QString note;
    } rows[] = {
        {"an X11 session: Qt's own choice is X11 already", {"x11", "", ":0"}, "", {}},
        {"no session type: Qt's default", {"", "", ":0"}, "", {}},
        {"a Wayland session with XWayland", {"wayland", "", ":0"}, "xcb", throughXWayland},
        {"the user chose Wayland", {"wayland", "wayland", ":0"}, "", {}},
        {"the user chose X11 already", {"wayland", "xcb", ":0"}, "", {}},
        {"an empty choice counts as none, as for Qt", {"wayland", "", ":1"}, "xcb", throughXWayland},
        {"no X server to run on: X11 would only fail", {"wayland", "", ""}, "", withoutXWayland},
        {"a session type Qt does not act on", {"Wayland", "", ":0"}, "", {}},
        {"a terminal session", {"tty", "", ""}, "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QtPlatformChoice choice = chooseQtPlatform(row.env);
        EXPECT_EQ(choice.platform, row.platform);
        EXPECT_EQ(choice.note, row.note);
    }
}

} // namespace
} // namespace inkvale::test
