/*
 * Answers with a copy of the primary display, or a PlatformError while none is set.
 */
#include "platform/fake/fake_display_facility.h"

#include "platform/platform_error.h"

namespace inkvale {

Display FakeDisplayFacility::primaryDisplay() const {
    if (!primary)
        throw PlatformError(QStringLiteral("no display is connected"));
    return *primary;
}

} // namespace inkvale
