#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>

namespace inkvale {

// How to tell that the screen no longer shows the overlay after it was made transparent: a
// compositor takes a frame or more to follow, and may fade the window out over several.
//
// Witnesses are points where the overlay's own picture shows something solid enough to notice
// (alpha of at least a quarter), on a grid of `step` pixels, at most `maxCount` of them spread
// over the whole picture.
QList<QPoint> chooseOverlayWitnesses(const QImage& windowContent, int step, int maxCount);

// The overlay has left the screen when at least three quarters of the witnesses show something
// other than before it was made transparent (a quarter may hide a desktop of the same colour)
// and nothing changed since the previous look (a fade has ended). Without witnesses the overlay
// showed nothing to wait for.
bool overlayHasLeft(const QList<QRgb>& before, const QList<QRgb>& previous, const QList<QRgb>& now);

} // namespace inkvale
