#pragma once

#include <QColor>
#include <QRgb>

namespace inkvale {

// The colours of the settings window for one theme and accent. A plain value: the window makes
// one per rebuild and hands it down, so no row reads the settings to find out how to look.
struct SettingsLook {
    bool dark = false;
    QRgb accent = 0xFF22D3EE;

    static QColor withAlpha(QRgb rgb, qreal alpha) {
        QColor c = QColor::fromRgb(rgb);
        c.setAlphaF(alpha);
        return c;
    }

    QColor accentColor() const { return QColor::fromRgb(accent); }
    QColor accentAt(qreal alpha) const { return withAlpha(accent, alpha); }

    QColor windowBackground() const { return QColor::fromRgb(dark ? 0xFF1E1E1E : 0xFFFFFFFF); }
    QColor windowBorder() const { return dark ? QColor::fromRgb(0xFF3A3A3A) : withAlpha(0xFF9E9E9E, 0.3); }
    QColor windowShadow() const { return withAlpha(0xFF000000, dark ? 0.5 : 0.2); }
    // The tab list sits on a slightly different shade, set off by a thin line.
    QColor sidebarBackground() const { return QColor::fromRgb(dark ? 0xFF181818 : 0xFFF7F7F8); }
    QColor line() const { return dark ? QColor::fromRgb(0xFF333333) : QColor::fromRgb(0xFFE5E7EB); }

    QColor text() const { return QColor::fromRgb(dark ? 0xFFF3F4F6 : 0xFF1F2937); }
    QColor grey() const { return QColor::fromRgb(dark ? 0xFF9CA3AF : 0xFF6B7280); }
    QColor hoverFill() const { return withAlpha(0xFF9E9E9E, dark ? 0.25 : 0.15); }

    QColor cardBackground() const { return QColor::fromRgb(dark ? 0xFF262626 : 0xFFF9FAFB); }
    QColor cardBorder() const { return line(); }

    QColor switchOffThumb() const { return QColor::fromRgb(dark ? 0xFF9E9E9E : 0xFFBDBDBD); }
    QColor switchOffTrack() const { return withAlpha(0xFF9E9E9E, dark ? 0.3 : 0.25); }

    // A raised option of a segmented control, and the groove it sits in.
    QColor raisedOption() const { return QColor::fromRgb(dark ? 0xFF3A3A3A : 0xFFFFFFFF); }
    QColor segmentGroove() const { return dark ? QColor::fromRgb(0xFF1A1A1A) : QColor::fromRgb(0xFFEEEFF1); }

    static QColor danger() { return QColor::fromRgb(0xFFDC2626); }
    QColor dangerFill() const { return dark ? withAlpha(0xFFDC2626, 0.15) : QColor::fromRgb(0xFFFEF2F2); }

    friend bool operator==(const SettingsLook&, const SettingsLook&) = default;
};

} // namespace inkvale
