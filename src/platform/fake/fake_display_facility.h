#pragma once

#include "platform/display_facility.h"

namespace inkvale {

// Displays set by the test. Like the desktop, it has no primary when none is set: asking for
// it then throws PlatformError.
class FakeDisplayFacility : public DisplayFacility {
public:
    QList<Display> displays;
    std::optional<Display> primary;

    QList<Display> allDisplays() const override { return displays; }
    Display primaryDisplay() const override;
};

} // namespace inkvale
