/*
 * Picks points where the window's picture is visible enough, then judges from successive colour
 * readings whether the overlay is gone. look() adds a run of steady readings to the test in
 * overlayHasLeft(); with no starting colours both answer true at once.
 */
#include "platform/overlay_witnesses.h"

namespace inkvale {

QList<QPoint> chooseOverlayWitnesses(const QImage& windowContent, int step, int maxCount) {
    QList<QPoint> candidates;
    if (windowContent.isNull() || step < 1 || maxCount < 1)
        return candidates;
    // In this format each pixel of a scan line can be read as a QRgb.
    const QImage image = windowContent.convertToFormat(QImage::Format_ARGB32);
    for (int y = step / 2; y < image.height(); y += step) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = step / 2; x < image.width(); x += step)
            if (qAlpha(row[x]) >= 64)
                candidates.append(QPoint(x, y));
    }
    if (candidates.size() <= maxCount)
        return candidates;
    QList<QPoint> spread;
    spread.reserve(maxCount);
    for (int i = 0; i < maxCount; ++i)
        spread.append(candidates[qsizetype(i) * candidates.size() / maxCount]);
    return spread;
}

bool overlayHasLeft(const QList<QRgb>& before, const QList<QRgb>& previous, const QList<QRgb>& now) {
    if (before.isEmpty())
        return true;
    if (now.size() != before.size() || now != previous)
        return false;
    qsizetype changed = 0;
    for (qsizetype i = 0; i < now.size(); ++i)
        if ((now[i] & RGB_MASK) != (before[i] & RGB_MASK))
            ++changed;
    // At least three quarters must differ: of 10 points, 8 are enough (32 >= 30), 7 are not (28 <
    // 30).
    return changed * 4 >= now.size() * 3;
}

OverlayDepartureWatch::OverlayDepartureWatch(QList<QRgb> before)
    : m_before(std::move(before)), m_previous(m_before) {}

bool OverlayDepartureWatch::look(const QList<QRgb>& now) {
    if (m_before.isEmpty())
        return true;
    // Any difference between two looks restarts the count.
    m_steadyLooks = now == m_previous ? m_steadyLooks + 1 : 0;
    const bool left = m_steadyLooks >= steadyLooksNeeded && overlayHasLeft(m_before, m_previous, now);
    m_previous = now;
    return left;
}

} // namespace inkvale
