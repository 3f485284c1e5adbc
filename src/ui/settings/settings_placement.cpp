#include "ui/settings/settings_placement.h"

#include <algorithm>

namespace inkvale {

QPointF settingsWindowCentredOn(const Display& primary, QPointF totalOffset) {
    // On X11 the primary display need not start at the desktop's origin (a display on its left
    // keeps every coordinate positive), so its own position counts too.
    const QPointF origin = primary.visiblePosition.value_or(QPointF(0, 0));
    return QPointF(origin.x() + primary.size.width() / 2 - totalOffset.x() - settingsWindowWidth / 2,
                   origin.y() + primary.size.height() / 2 - totalOffset.y() - settingsWindowHeight / 2);
}

QPointF settingsWindowCentredIn(QSizeF overlay) {
    return QPointF(overlay.width() / 2 - settingsWindowWidth / 2,
                   overlay.height() / 2 - settingsWindowHeight / 2);
}

QPointF clampDraggedSettingsWindow(QPointF position, QSizeF overlay, qreal keepVisible,
                                   qreal titleBarHeight) {
    if (overlay.isEmpty())
        return position;
    const qreal minX = keepVisible - settingsWindowWidth;
    const qreal maxX = overlay.width() - keepVisible;
    const qreal maxY = overlay.height() - titleBarHeight;
    return QPointF(std::clamp(position.x(), minX, std::max(minX, maxX)),
                   std::clamp(position.y(), 0.0, std::max(0.0, maxY)));
}

} // namespace inkvale
