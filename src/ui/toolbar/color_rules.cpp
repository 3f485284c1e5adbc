/*
 * Holds the preset colours and the functions that judge a colour's brightness and turn colours
 * into hexadecimal text and back. Both brightness decisions rest on relativeLuminance and both
 * parsers on colorFromHexField, so a change to either one reaches its dependants too.
 */
#include "ui/toolbar/color_rules.h"

#include <array>
#include <cmath>

namespace inkvale {

namespace {

constexpr std::array<QRgb, 32> presets{
    0xFF1F1F1F, 0xFF1F4ED8, 0xFF15803D, 0xFFF59E0B, //
    0xFFDC2626, 0xFF00D4FF, 0xFF0EA5E9, 0xFF2563EB, //
    0xFF4F46E5, 0xFF7C3AED, 0xFF9333EA, 0xFFDB2777, //
    0xFFF43F5E, 0xFFFB7185, 0xFFF97316, 0xFFFACC15, //
    0xFFA3E635, 0xFF22C55E, 0xFF10B981, 0xFF0D9488, //
    0xFF14B8A6, 0xFF5EEAD4, 0xFFE5E7EB, 0xFF9CA3AF, //
    0xFF6B7280, 0xFF374151, 0xFF111827, 0xFFF3E8FF, //
    0xFFECFEFF, 0xFFFFFBEB, 0xFFF1F5F9, 0xFFEFF6FF, //
};

// sRGB component (0..255) to linear light.
double linearComponent(int value) {
    const double c = value / 255.0;
    // Dark values take the straight segment and the rest the power curve: 10 / 255 = 0.0392 is
    // still on the straight part, 11 / 255 = 0.0431 is not.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::span<const QRgb> toolbarPresetColors() {
    return presets;
}

double relativeLuminance(QRgb color) {
    return 0.2126 * linearComponent(qRed(color)) + 0.7152 * linearComponent(qGreen(color)) +
           0.0722 * linearComponent(qBlue(color));
}

QColor checkMarkColor(QRgb color) {
    // Luminance is linear light, so 0.5 is brighter than middle grey: a grey of 128 comes to about
    // 0.22 and gets a white mark.
    return relativeLuminance(color) > 0.5 ? Qt::black : Qt::white;
}

bool isVeryLightColor(QRgb color) {
    return relativeLuminance(color) > 0.9;
}

QString hexFieldText(QRgb color) {
    // Padded, so a colour with a small red part (or no alpha at all) still shows all six digits.
    return QStringLiteral("%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<QRgb> colorFromHexField(const QString& text) {
    if (text.size() != 6)
        return std::nullopt;
    // toUInt in base 16 would also take 0x1F4E or +1F4ED, both six characters long, so each
    // character is checked first.
    for (QChar c : text)
        if (!isHexDigit(c))
            return std::nullopt;
    return 0xFF000000u | text.toUInt(nullptr, 16);
}

std::optional<QRgb> colorFromSubmittedHexField(QString text) {
    return colorFromHexField(text.remove(QLatin1Char('#')));
}

} // namespace inkvale
