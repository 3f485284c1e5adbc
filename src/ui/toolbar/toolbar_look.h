#pragma once

#include <QColor>
#include <QRgb>

namespace inkvale {

// The colours every toolbar control and pop-up panel shares, for one theme and accent. A plain
// value: the toolbar builds one per rebuild and hands it down, so no control reads the settings.
struct ToolbarLook {
    bool dark = false;
    QRgb accent = 0xFF2196F3;

    static QColor withAlpha(QRgb rgb, qreal alpha) {
        QColor c = QColor::fromRgb(rgb);
        c.setAlphaF(alpha);
        return c;
    }

    QColor accentAt(qreal alpha) const { return withAlpha(accent, alpha); }
    // Icons of unselected buttons.
    QColor iconColor() const { return QColor::fromRgb(dark ? 0xFFE0E0E0 : 0xFF616161); }
    // A button under the pointer.
    QColor hoverFill() const { return withAlpha(0xFF9E9E9E, 0.1); }
    QColor selectedFill() const { return accentAt(0.15); }

    // Pop-up panels.
    QColor panelBackground() const { return QColor::fromRgb(dark ? 0xFF2D2D2D : 0xFFFFFFFF); }
    QColor panelBorder() const { return dark ? QColor::fromRgb(0xFF616161) : withAlpha(0xFF9E9E9E, 0.2); }
    QColor panelShadow() const { return withAlpha(0xFF000000, dark ? 0.4 : 0.15); }

    // Rows inside panels.
    QColor rowHoverFill() const { return dark ? withAlpha(0xFF616161, 0.5) : withAlpha(0xFF9E9E9E, 0.1); }
    QColor rowIconColor() const { return QColor::fromRgb(dark ? 0xFFEEEEEE : 0xFF424242); }
    QColor rowLabelColor() const { return QColor::fromRgb(dark ? 0xFFFAFAFA : 0xFF424242); }

    friend bool operator==(const ToolbarLook&, const ToolbarLook&) = default;
};

} // namespace inkvale
