#pragma once

#include "platform/display_facility.h"

namespace inkvale {

// The displays Qt knows (QGuiApplication::screens()). Needs the application object.
//
// A display's id is a hash of its output name ("DP-1", "HDMI-0"), so it stays the same while
// other displays are plugged in or out and across restarts; a list index would renumber them.
// X11 output names are unique, so the ids are too.
class QtDisplayFacility : public DisplayFacility {
public:
    QList<Display> allDisplays() const override;
    Display primaryDisplay() const override;
};

} // namespace inkvale
