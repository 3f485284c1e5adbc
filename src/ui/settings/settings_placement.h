#pragma once

#include "platform/display_facility.h"

#include <QPointF>
#include <QSizeF>

namespace inkvale {

// The settings window's size; the placement and the overlay's hover rule rely on it.
inline constexpr qreal settingsWindowWidth = 720;
inline constexpr qreal settingsWindowHeight = 580;

// Top-left corner, in overlay coordinates, that centres the window on the primary display.
// totalOffset is where the overlay's top-left lies on the desktop. A primary display that does
// not report its position counts as lying at the desktop's origin.
QPointF settingsWindowCentredOn(const Display& primary, QPointF totalOffset);

// The fallback when the displays cannot be asked: centred in the overlay.
QPointF settingsWindowCentredIn(QSizeF overlay);

// Where a drag may take the window: partly off the overlay, but never so far that the user loses
// it. At least `keepVisible` pixels of its width stay on the overlay, and its title bar stays
// within the overlay's height, so it can always be grabbed again. An empty overlay size (not yet
// known) limits nothing.
QPointF clampDraggedSettingsWindow(QPointF position, QSizeF overlay, qreal keepVisible = 80,
                                   qreal titleBarHeight = 40);

} // namespace inkvale
