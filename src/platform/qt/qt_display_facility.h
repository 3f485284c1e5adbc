#pragma once

#include "platform/display_facility.h"

#include <QObject>

#include <memory>

class QScreen;

namespace inkvale {

// The displays Qt knows (QGuiApplication::screens()). Needs the application object.
//
// A display's id is a hash of its output name ("DP-1", "HDMI-0"), so it stays the same while
// other displays are plugged in or out and across restarts; a list index would renumber them.
// X11 output names are unique, so the ids are too.
class QtDisplayFacility : public DisplayFacility {
public:
    QtDisplayFacility();
    ~QtDisplayFacility() override;

    QList<Display> allDisplays() const override;
    Display primaryDisplay() const override;
    void onDisplaysChanged(std::function<void()> handler) const override;

private:
    void watchScreen(QScreen* screen) const;
    void notify() const;

    // Owns the connections to Qt's screen signals, so none outlives the facility.
    std::unique_ptr<QObject> m_watch;
    mutable std::function<void()> m_handler;
};

} // namespace inkvale
