#include "platform/qt/qt_platform_choice.h"

#include <QtGlobal>

#include <utility>

namespace inkvale {

QtPlatformChoice chooseQtPlatform(const QtPlatformEnvironment& env) {
    // Qt treats an empty QT_QPA_PLATFORM as unset, and so do we.
    if (!env.requestedPlatform.isEmpty())
        return {};
    // The test Qt makes: only this exact value makes it take its Wayland back end.
    if (env.sessionType != "wayland")
        return {};
    if (env.x11Display.isEmpty()) {
        // Forcing X11 here would only end the program at once; Wayland at least shows it.
        return {.note =
                    QStringLiteral("Wayland session without XWayland (DISPLAY is not set): staying on top, "
                                   "global shortcuts and finding the toolbar under a passing pointer are "
                                   "not available")};
    }
    return {.platform = "xcb",
            .note = QStringLiteral("Wayland session: Inkvale runs through XWayland")};
}

XcbRepaintsThroughSocket::XcbRepaintsThroughSocket() {
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        return;
    m_set = qputenv("QT_XCB_NO_MITSHM", "1");
}

void XcbRepaintsThroughSocket::applicationMade() {
    if (std::exchange(m_set, false))
        qunsetenv("QT_XCB_NO_MITSHM");
}

} // namespace inkvale
