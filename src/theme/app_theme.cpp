#include "theme/app_theme.h"

#include <QColor>

#include <algorithm>

namespace inkvale {

namespace {

constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;
constexpr QRgb transparent = 0x00000000;

// Disabled content is the enabled colour at 38 % opacity, so it dims against any background.
QColor dimmed(QRgb color) {
    return QColor::fromRgba(qRgba(qRed(color), qGreen(color), qBlue(color), 0x61));
}

// The colour halfway between two opaque colours.
QColor midway(QRgb a, QRgb b) {
    return QColor((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

} // namespace

QFont TextStyle::font() const {
    QFont f;
    f.setPixelSize(pixelSize);
    // Qt 6 weights use the same 100-900 scale as our styles; it only accepts 1 to 1000.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    return f;
}

AppTheme AppTheme::getLight(QRgb accent) {
    return AppTheme{
        .brightness = Brightness::light,
        .windowBackground = transparent,
        .primary = accent,
        .onPrimary = white,
        .secondary = 0xFF03DAC6,
        .onSecondary = black,
        .error = 0xFFB00020,
        .onError = white,
        .surface = white,
        .onSurface = 0xFF212121,
        .outline = 0xFFE0E0E0,
        .background = white,
        .onBackground = black,
        .divider = 0xFFEEEEEE,
        .icons = {.size = 16, .color = 0xFF757575},
        .bodyMedium = {.pixelSize = 13, .weight = 400, .color = 0xFF212121},
        .bodySmall = {.pixelSize = 12, .weight = 400, .color = 0xFF757575},
        .labelSmall = {.pixelSize = 11, .weight = 500, .color = 0xFF757575},
    };
}

AppTheme AppTheme::getDark(QRgb accent) {
    return AppTheme{
        .brightness = Brightness::dark,
        .windowBackground = transparent,
        .primary = accent,
        .onPrimary = black,
        .secondary = 0xFF03DAC6,
        .onSecondary = black,
        .error = 0xFFCF6679,
        .onError = black,
        .surface = 0xFF2D2D2D,
        .onSurface = 0xFFF5F5F5,
        .outline = 0xFF404040,
        .background = 0xFF121212,
        .onBackground = white,
        .divider = 0xFF404040,
        .icons = {.size = 16, .color = 0xFFBDBDBD},
        .bodyMedium = {.pixelSize = 13, .weight = 400, .color = 0xFFF5F5F5},
        .bodySmall = {.pixelSize = 12, .weight = 400, .color = 0xFFBDBDBD},
        .labelSmall = {.pixelSize = 11, .weight = 500, .color = 0xFFBDBDBD},
    };
}

QPalette AppTheme::palette() const {
    // Window is the opaque surface colour, not the transparent windowBackground. Menus, dialogs
    // and tool tips paint Window behind their contents and must stay readable over any desktop.
    // The overlay itself is a top-level widget with WA_TranslucentBackground, so Qt never paints
    // Window behind it; it fills with windowBackground instead. A transparent Window would also
    // read as dark to anything that judges a palette by its lightness.
    //
    // Starting from the button and window colours lets Qt derive the bevel shades (Light,
    // Midlight, Mid, Dark, Shadow) that styles draw frames with; every role we have a value for
    // is then set for all groups, and the disabled group is dimmed afterwards.
    QPalette p(QColor::fromRgba(surface), QColor::fromRgba(surface));
    p.setColor(QPalette::Window, QColor::fromRgba(surface));
    p.setColor(QPalette::WindowText, QColor::fromRgba(onSurface));
    // Text fields and lists sit on the background colour, a step below the surface in the dark theme.
    p.setColor(QPalette::Base, QColor::fromRgba(background));
    p.setColor(QPalette::AlternateBase, midway(background, divider));
    p.setColor(QPalette::Text, QColor::fromRgba(onSurface));
    p.setColor(QPalette::PlaceholderText, QColor::fromRgba(bodySmall.color));
    p.setColor(QPalette::Button, QColor::fromRgba(surface));
    p.setColor(QPalette::ButtonText, QColor::fromRgba(onSurface));
    p.setColor(QPalette::BrightText, QColor::fromRgba(error));
    p.setColor(QPalette::Highlight, QColor::fromRgba(primary));
    p.setColor(QPalette::HighlightedText, QColor::fromRgba(onPrimary));
    p.setColor(QPalette::Link, QColor::fromRgba(primary));
    p.setColor(QPalette::LinkVisited, QColor::fromRgba(primary));
    p.setColor(QPalette::ToolTipBase, QColor::fromRgba(surface));
    p.setColor(QPalette::ToolTipText, QColor::fromRgba(onSurface));

    for (const auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText,
          QPalette::HighlightedText, QPalette::Link, QPalette::LinkVisited})
        p.setColor(QPalette::Disabled, role, dimmed(onSurface));
    // A disabled selection keeps its place but loses the accent.
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor::fromRgba(outline));
    return p;
}

} // namespace inkvale
