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

// Follows the looks at the witnesses, taken a few milliseconds apart, until the overlay has left.
// A fading compositor changes the screen once per frame, so two looks between the same two frames
// agree while the fade goes on: the looks must stay unchanged for longer than a compositor frame.
class OverlayDepartureWatch {
public:
    explicit OverlayDepartureWatch(QList<QRgb> before);
    // Takes the next look; answers whether the overlay has left the screen.
    bool look(const QList<QRgb>& now);

    // Looks in a row that must find nothing changed: taken 10 ms apart, 40 ms, more than two
    // frames of a 60 Hz compositor and more than one at 30 Hz.
    static constexpr int steadyLooksNeeded = 4;

private:
    QList<QRgb> m_before;
    QList<QRgb> m_previous;
    int m_steadyLooks = 0;
};

} // namespace inkvale
