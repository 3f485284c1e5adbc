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
    void onDisplaysChanged(std::function<void()> handler) const override { m_handler = std::move(handler); }

    // What the desktop does after the test changed `displays`.
    void notifyChanged() const {
        if (m_handler)
            m_handler();
    }

private:
    mutable std::function<void()> m_handler;
};

} // namespace inkvale
