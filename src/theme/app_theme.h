#pragma once

#include "platform/color_scheme_source.h"

#include <QFont>
#include <QPalette>
#include <QRgb>

namespace inkvale {

// One text role: size in logical pixels, weight on the 100-900 scale, colour as 0xAARRGGBB.
struct TextStyle {
    int pixelSize = 0;
    int weight = 400;
    QRgb color = 0;

    QFont font() const;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct IconStyle {
    int size = 0; // logical pixels
    QRgb color = 0;

    friend bool operator==(const IconStyle&, const IconStyle&) = default;
};

// The colours and text roles of one theme. Plain values built by two pure functions, so the
// interface can swap themes when the desktop switches between light and dark and tests can
// compare whole themes.
struct AppTheme {
    Brightness brightness = Brightness::light;
    // What the overlay's own window is filled with: always transparent, so the desktop shows
    // through everywhere nothing is drawn.
    QRgb windowBackground = 0;
    QRgb primary = 0;
    QRgb onPrimary = 0;
    QRgb secondary = 0;
    QRgb onSecondary = 0;
    QRgb error = 0;
    QRgb onError = 0;
    QRgb surface = 0;
    QRgb onSurface = 0;
    QRgb outline = 0;
    QRgb background = 0;
    QRgb onBackground = 0;
    QRgb divider = 0;
    IconStyle icons;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelSmall;

    static AppTheme getLight(QRgb accent);
    static AppTheme getDark(QRgb accent);

    // The palette these values imply for standard Qt controls (menus, dialogs, tool tips).
    QPalette palette() const;

    friend bool operator==(const AppTheme&, const AppTheme&) = default;
};

} // namespace inkvale
