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
    // The settings menu's rows draw their icons a little lighter in the light theme.
    QColor settingsRowIconColor() const { return QColor::fromRgb(dark ? 0xFFEEEEEE : 0xFF757575); }
    // A row whose action cannot be taken back (Quit).
    static QColor destructive() { return QColor::fromRgb(0xFFEF5350); }
    // The dot that marks a button with a sub-menu.
    QColor subMenuDot(bool selected) const {
        return selected ? QColor::fromRgb(accent) : QColor::fromRgb(0xFFF06292);
    }

    // The toolbar's frame and dividers.
    QColor frameBackground() const {
        return dark ? withAlpha(0xFF2D2D2D, 0.95) : withAlpha(0xFFFFFFFF, 0.95);
    }
    // Accented while the toolbar is what the user works with: drawing, or the focused overlay.
    QColor frameBorder(bool accented) const {
        if (accented)
            return accentAt(0.6);
        return dark ? QColor::fromRgb(0xFF616161) : withAlpha(0xFF9E9E9E, 0.2);
    }
    QColor dividerColor() const { return dark ? withAlpha(0xFF616161, 0.5) : withAlpha(0xFF9E9E9E, 0.15); }

    // Colour selection: swatches, the selector and the colour-picker dialog.
    static QColor greyAt(qreal alpha) { return withAlpha(0xFF9E9E9E, alpha); }
    // Around pure white, where the usual faint grey would not show on a white panel.
    static QColor whiteSwatchBorder() { return QColor::fromRgb(0xFFE0E0E0); }
    QColor selectedSwatchBorder() const { return QColor::fromRgb(dark ? 0xFFFFFFFF : 0xFF424242); }
    QColor dialogBackground() const { return QColor::fromRgb(dark ? 0xFF2C2C2C : 0xFFFFFFFF); }
    QColor dialogTitle() const { return QColor::fromRgb(dark ? 0xFFEEEEEE : 0xFF424242); }
    QColor dialogCancel() const { return QColor::fromRgb(dark ? 0xFFBDBDBD : 0xFF757575); }
    QColor hexFieldBackground() const { return QColor::fromRgb(dark ? 0xFF424242 : 0xFFF5F5F5); }
    QColor hexFieldBorder() const { return QColor::fromRgb(dark ? 0xFF757575 : 0xFFE0E0E0); }
    QColor hexFieldPrefix() const { return QColor::fromRgb(dark ? 0xFFBDBDBD : 0xFF9E9E9E); }
    QColor hexFieldText() const { return QColor::fromRgb(dark ? 0xFFEEEEEE : 0xFF424242); }

    friend bool operator==(const ToolbarLook&, const ToolbarLook&) = default;
};

} // namespace inkvale
