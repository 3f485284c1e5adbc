#pragma once

#include "platform/screen_area_capture.h"

#include <QDBusConnection>
#include <QObject>
#include <QSize>
#include <QVariantMap>

#include <functional>

namespace inkvale {

// Takes pictures of the screen through the desktop's portal (org.freedesktop.portal.Screenshot,
// without asking the user), for Wayland sessions: there XWayland refuses an X11 client the root
// window's pixels, and the compositor alone knows what the screen shows, native windows
// included. The portal writes the picture to a file and names it in its answer; it is read, then
// deleted, and the asked-for area cut from it (scaled when the portal's picture is not the size
// of the X11 screen, as on a scaled output).
class PortalScreenAreaCapture : public QObject, public ScreenAreaCapture {
    Q_OBJECT
public:
    // rootSize: the X11 screen's size in device pixels now, which the areas are given in.
    explicit PortalScreenAreaCapture(std::function<QSize()> rootSize,
                                     QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    QCoro::Task<std::optional<QImage>> grabArea(QRect devicePixels) override;

    // How long the portal may take to answer.
    static constexpr int answerTimeoutMs = 15'000;

private:
    QCoro::Task<std::optional<QImage>> takeScreenshot();

    std::function<QSize()> m_rootSize;
    QDBusConnection m_bus;
};

} // namespace inkvale
