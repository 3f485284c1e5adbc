#pragma once

#include <QList>
#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>

#include <optional>

namespace inkvale {

// Where the overlay's own panels are while the window lets the pointer through, so the cursor
// poll can tell when the pointer is over one of them.
struct PanelLayout {
    QPointF toolbarPosition;
    bool toolbarHorizontal = false;
    bool toolbarCollapsed = false;
    std::optional<QSizeF> toolbarSize;             // none until the toolbar has measured itself
    std::optional<QPointF> settingsWindowPosition; // only while the settings window is open
};

inline constexpr double toolbarThickness = 44;
inline constexpr double collapsedToolbarLength = 44;
// Long enough to cover a toolbar that has not reported its size yet.
inline constexpr double unmeasuredToolbarLength = 500;
inline constexpr double toolbarHoverMargin = 5;
inline constexpr QSizeF settingsWindowSize{720, 580};

// The toolbar's rectangle, grown by the hover margin on every side.
QRectF toolbarHoverRect(const PanelLayout& layout);
// Left and top edges count as inside, right and bottom edges as outside.
bool isPointerOverPanels(QPointF pointer, const PanelLayout& layout);
// The same areas as the window's input region while the pointer goes through: whole pixels
// covering them.
QRegion panelsRegion(const PanelLayout& layout);

// Where "locate toolbar" puts the toolbar: centred in the part of the overlay that panels and
// docks leave free, offset by half a typical toolbar so the toolbar itself ends up centred.
QPointF locateToolbarPosition(QSizeF overlaySize, QMargins insets, bool horizontal);

// The whole toolbar must lie on one display: dragged to a corner, switched to vertical near the
// bottom, expanded or grown near an edge, or left where a display was unplugged. Answers where
// to move it (the least distance onto any one display; the top-left corner of the display wins
// when the toolbar is larger than it), or none when it lies on one already. The toolbar and the
// displays in the overlay window's coordinates.
std::optional<QPointF> keepToolbarOnDisplay(QRectF toolbar, const QList<QRectF>& displays);

} // namespace inkvale
