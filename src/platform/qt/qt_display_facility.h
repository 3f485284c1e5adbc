#pragma once

#include "platform/display_facility.h"

#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class QScreen;
class QTimer;

namespace inkvale {

// The displays Qt knows (QGuiApplication::screens()). Needs the application object.
//
// A display's id is a hash of its output name ("DP-1", "HDMI-0"), so it stays the same while
// other displays are plugged in or out and across restarts; a list index would renumber them.
// X11 output names are unique, so the ids are too.
class QtDisplayFacility : public DisplayFacility {
public:
    // A display as far as the desktop really shows it: within the screen area (a monitor can be
    // declared far larger than the screen it lies on; a window that size would take gigabytes and
    // the window manager would push it away), and within the 16-bit coordinates of X11.
    // Empty when nothing of it lies on the screen area. An empty desktop size clips nothing.
    static QRect shownPart(const QRect& geometry, const QSize& desktop);

    // desktopSize: the screen area as the window system has it right now (on X11 the root
    // window's size; Qt's own virtual size is the union of the monitors, however large they
    // claim to be). Without it, Qt's answer stands.
    explicit QtDisplayFacility(std::function<QSize()> desktopSize = {});
    ~QtDisplayFacility() override;

    QList<Display> allDisplays() const override;
    Display primaryDisplay() const override;
    void onDisplaysChanged(std::function<void()> handler) const override;

private:
    void watchScreen(QScreen* screen) const;
    void notify() const;
    QSize desktopSize(const QScreen& screen) const;
    Display toDisplay(const QScreen& screen) const;

    // Owns the connections to Qt's screen signals, so none outlives the facility.
    std::unique_ptr<QObject> m_watch;
    // Qt reports a change in several signals, from inside its own rebuild of the screen list:
    // they are told once, in a later turn, when the list is whole again.
    QTimer* m_settle = nullptr;
    mutable std::function<void()> m_handler;
    std::function<QSize()> m_desktopSize;
};

} // namespace inkvale
