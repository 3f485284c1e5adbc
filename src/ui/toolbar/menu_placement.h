#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace inkvale {

// Where a toolbar pop-up panel goes. The decision which side has room uses the owner's assumed
// panel height, so a menu never flips while its content grows; the final corner uses the panel's
// real size.
enum class MenuSide { above, below, left, right };

struct MenuPlacementRequest {
    QSize window;                // the overlay window, logical pixels
    std::optional<QRect> anchor; // the owning button in window coordinates; none when not laid out
    Qt::Orientation orientation = Qt::Horizontal;
    int panelWidth = 160;
    int assumedHeight = 150;
    int verticalStartOffset = -4; // vertical toolbar: where the panel's top starts against the button's
};

struct MenuPlacement {
    MenuSide side = MenuSide::below;
    // Above: the panel's bottom-left corner; left: its top-right corner; below and right: its
    // top-left corner.
    QPoint corner;

    // The panel's top-left corner once its real size is known.
    QPoint topLeft(QSize panel) const;
};

MenuPlacement placeMenu(const MenuPlacementRequest& request);

// The gap between a button and its panel.
inline constexpr int menuGap = 8;
// How long a panel outlives the pointer leaving its button or itself.
inline constexpr int menuLeaveDelayMs = 300;

// What a leave check decides when its 300 ms are up: the panel closes unless the pointer is back
// over the button or the panel.
inline bool menuLeaveCloses(bool anchorHovered, bool overMenu) {
    return !anchorHovered && !overMenu;
}

} // namespace inkvale
