#pragma once

#include "platform/color_scheme_source.h"

namespace inkvale {

// A desktop colour scheme that tests switch by hand.
class FakeColorScheme : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit FakeColorScheme(Brightness initial = Brightness::light, QObject* parent = nullptr);

    Brightness brightness() const override { return m_brightness; }
    // Emits brightnessChanged only when the value differs, as the real desktop does.
    void setBrightness(Brightness brightness);

private:
    Brightness m_brightness;
};

} // namespace inkvale
