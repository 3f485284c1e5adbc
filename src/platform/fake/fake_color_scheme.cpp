/*
 * Stores the new brightness before announcing it, so a slot that calls brightness() during the
 * signal sees the new value.
 */
#include "platform/fake/fake_color_scheme.h"

namespace inkvale {

FakeColorScheme::FakeColorScheme(Brightness initial, QObject* parent)
    : ColorSchemeSource(parent), m_brightness(initial) {}

void FakeColorScheme::setBrightness(Brightness brightness) {
    if (brightness == m_brightness)
        return;
    m_brightness = brightness;
    emit brightnessChanged(brightness);
}

} // namespace inkvale
