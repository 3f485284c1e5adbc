#include "render/stroke_layer_cache.h"

#include "render/stroke_geometry.h"
#include "render/stroke_painting.h"

#include <QElapsedTimer>
#include <QPainter>

#include <cmath>
#include <limits>
#include <utility>

namespace inkvale {

namespace {

// Past this many changed strokes, clearing and repainting everything is about as quick as
// patching, and keeps the dirty region from growing into thousands of rectangles.
constexpr qsizetype maxPatchedStrokes = 64;

constexpr qint64 neverChanges = std::numeric_limits<qint64>::min();

// The last millisecond at which a stroke can still look different from one frame to the next.
// Only a laser stroke fades; the program never finishes one into the drawing, but an edited
// content file can hold one.
qint64 fadeEndMs(const Stroke& stroke) {
    if (stroke.tool() != DrawingTool::laserPointer)
        return neverChanges;
    qint64 newest = neverChanges;
    for (const DrawingPoint& p : stroke.points())
        newest = std::max(newest, millisFromMicros(p.timestampUs));
    return newest == neverChanges ? neverChanges : newest + static_cast<qint64>(laserFadeMs);
}

QSize deviceSizeOf(QSize size, qreal devicePixelRatio) {
    return QSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                 static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
}

} // namespace

void StrokeLayerCache::paint(QPainter& painter, const DrawingPainter& frame, QSize size,
                             qreal devicePixelRatio, const QRegion& exposed) {
    bringUpToDate(frame.strokes(), size, devicePixelRatio, frame.nowUs(), m_pieceBudgetUs);
    painter.save();
    painter.setClipRegion(exposed, Qt::IntersectClip);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Where the exposed area holds no finished stroke, the layer is transparent there and laying
    // it down changes nothing: the ring's frames over an empty part of the screen skip it.
    if (m_inkBox.intersects(toDevice(exposed.boundingRect()))) {
        // A read-only view of the layer that tells the painter its pixel ratio: the blit is then
        // one to one, and the layer itself is neither copied nor marked as scaled.
        QImage view(m_layer.constBits(), m_layer.width(), m_layer.height(), m_layer.bytesPerLine(),
                    m_layer.format());
        view.setDevicePixelRatio(m_devicePixelRatio);
        painter.drawImage(QPointF(0, 0), view);
        drawAbove(painter);
    }
    frame.paintLaserStrokes(painter);
    m_live.follow(frame.strokeInProgress());
    m_live.paint(painter, size, m_devicePixelRatio, frame.nowUs());
    painter.restore();
}

void StrokeLayerCache::paintFinished(QPainter& painter, const QList<Stroke>& strokes, QSize size,
                                     qreal devicePixelRatio, qint64 nowUs, const QRect& area) {
    bringUpToDate(strokes, size, devicePixelRatio, nowUs, m_pieceBudgetUs);
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    // The layer holds the strokes painted so far, beneath the rest; while it is being built
    // those still to come are drawn straight over it.
    const qreal r = m_devicePixelRatio;
    const QRectF source(area.x() * r, area.y() * r, area.width() * r, area.height() * r);
    painter.drawImage(QRectF(area), m_layer, source);
    if (isBuilding()) {
        const QRect device = toDevice(area);
        for (qsizetype i = m_painted; i < m_strokes.size(); ++i) {
            if (m_above && i == m_above->at) {
                drawAbove(painter);
                i += m_above->count - 1;
                continue;
            }
            if (m_bounds[i].intersects(device))
                drawStroke(painter, m_strokes[i], m_layerNowUs);
        }
    }
    painter.restore();
}

void StrokeLayerCache::update(const QList<Stroke>& strokes, QSize size, qreal devicePixelRatio,
                              qint64 nowUs) {
    bringUpToDate(strokes, size, devicePixelRatio, nowUs, noBudget);
}

void StrokeLayerCache::bringUpToDate(const QList<Stroke>& strokes, QSize size, qreal devicePixelRatio,
                                     qint64 nowUs, qint64 budgetUs) {
    if (!(devicePixelRatio > 0) || !std::isfinite(devicePixelRatio))
        devicePixelRatio = 1;
    if (m_layer.isNull() || size != m_size || devicePixelRatio != m_devicePixelRatio) {
        m_cleared.reset(); // its pixels are of another size
        m_size = size;
        m_devicePixelRatio = devicePixelRatio;
        rebuild(strokes, nowUs);
        paintPending(budgetUs);
        return;
    }
    const qint64 earlierMs = millisFromMicros(std::min(nowUs, m_layerNowUs));
    if (nowUs != m_layerNowUs && m_fadeEndMs >= earlierMs) {
        rebuild(strokes, nowUs);
        paintPending(budgetUs);
        return;
    }
    if (isBuilding()) {
        followWhileBuilding(strokes, nowUs);
        paintPending(budgetUs);
        return;
    }
    const qsizetype n = m_strokes.size();
    const qsizetype m = strokes.size();
    // Snapshots of an unchanged list usually share their data, which settles it at once.
    if (n == m && strokes.constData() == m_strokes.constData()) {
        m_lastUpdate = LastUpdate::unchanged;
        return;
    }
    // A few strokes drawn after a Clear All and taken away again (undone, erased) leave the
    // cleared drawing kept aside for its undo: it is worth more than they are.
    const bool keepsMore = m_cleared && m_cleared->strokes.size() > n && n <= maxPatchedStrokes;
    if (m == 0 && n > 0 && m_fadeEndMs == neverChanges && !keepsMore) {
        keepAsideAndClear(nowUs);
        return;
    }
    if (n == 0 && bringBackCleared(strokes))
        return;
    qsizetype prefix = 0;
    while (prefix < n && prefix < m && strokes[prefix].isSameObject(m_strokes[prefix]))
        ++prefix;
    if (prefix == n && prefix == m) {
        m_strokes = strokes;
        m_lastUpdate = LastUpdate::unchanged;
        return;
    }
    if (prefix == n) {
        append(strokes, prefix, nowUs);
        paintPending(budgetUs); // a whole drawing loaded onto an empty screen comes in pieces
        return;
    }
    if (prefix == m && n == m + 1 && m_beforeLast.stroke &&
        m_strokes.last().isSameObject(*m_beforeLast.stroke)) {
        restoreBeforeLast(strokes, nowUs);
        return;
    }
    qsizetype suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix &&
           strokes[m - 1 - suffix].isSameObject(m_strokes[n - 1 - suffix]))
        ++suffix;
    const qsizetype removed = n - prefix - suffix;
    const qsizetype added = m - prefix - suffix;
    if (prefix == 0 && removed == 0 && suffix == n && added > maxPatchedStrokes &&
        m_fadeEndMs == neverChanges) {
        insertBeneath(strokes, added, nowUs);
        paintPending(budgetUs);
        return;
    }
    if (m == 0 || removed + added > maxPatchedStrokes) {
        rebuild(strokes, nowUs);
        paintPending(budgetUs);
        return;
    }
    QList<QRect> bounds;
    bounds.reserve(m);
    bounds.append(m_bounds.constBegin(), m_bounds.constBegin() + prefix);
    QRegion dirty;
    for (qsizetype i = prefix; i < n - suffix; ++i)
        dirty += deviceRegion(m_strokes[i]);
    for (qsizetype i = prefix; i < m - suffix; ++i) {
        bounds.append(deviceBounds(strokes[i]));
        dirty += deviceRegion(strokes[i]);
    }
    bounds.append(m_bounds.constEnd() - suffix, m_bounds.constEnd());
    patch(strokes, std::move(bounds), dirty, nowUs);
}

void StrokeLayerCache::clear() {
    *this = StrokeLayerCache(m_pieceBudgetUs);
}

void StrokeLayerCache::followWhileBuilding(const QList<Stroke>& strokes, qint64 nowUs) {
    const qsizetype n = m_strokes.size();
    const qsizetype m = strokes.size();
    if (n == m && strokes.constData() == m_strokes.constData())
        return;
    qsizetype prefix = 0;
    while (prefix < n && prefix < m && strokes[prefix].isSameObject(m_strokes[prefix]))
        ++prefix;
    if (prefix < m_painted) {
        rebuild(strokes, nowUs); // a stroke already on the layer went or moved
        return;
    }
    // One of the strokes kept above went or moved: they are painted from the list instead.
    if (m_above && prefix < m_above->at + m_above->count)
        m_above.reset();
    // Only strokes still to be painted changed (one finished or undone while the drawing loads):
    // they are painted in their new order.
    m_strokes = strokes;
    m_bounds.resize(prefix);
    m_fadeEndMs = neverChanges;
    for (qsizetype i = 0; i < m; ++i) {
        if (i >= prefix)
            m_bounds.append(deviceBounds(strokes[i]));
        m_fadeEndMs = std::max(m_fadeEndMs, fadeEndMs(strokes[i]));
    }
    boxInk();
}

void StrokeLayerCache::paintPending(qint64 budgetUs) {
    if (!isBuilding() || m_layer.isNull()) {
        m_painted = m_strokes.size();
        return;
    }
    QElapsedTimer spent;
    spent.start();
    QPainter painter(&m_layer);
    painter.scale(m_devicePixelRatio, m_devicePixelRatio);
    // The clock is read every few strokes: most strokes take a few microseconds.
    constexpr qsizetype strokesBetweenLooks = 8;
    while (m_painted < m_strokes.size()) {
        if (m_above && m_painted == m_above->at) {
            painter.save();
            painter.resetTransform();
            painter.drawImage(0, 0, m_above->layer);
            painter.restore();
            m_painted += m_above->count;
            m_above.reset();
            continue;
        }
        drawStroke(painter, m_strokes[m_painted], m_layerNowUs);
        ++m_painted;
        if (budgetUs != noBudget && m_painted % strokesBetweenLooks == 0 &&
            spent.nsecsElapsed() / 1000 >= budgetUs)
            break;
    }
}

void StrokeLayerCache::insertBeneath(const QList<Stroke>& strokes, qsizetype beneath, qint64 nowUs) {
    QImage shown = std::exchange(m_layer, QImage());
    const qsizetype count = m_strokes.size();
    rebuild(strokes, nowUs);
    m_above = Above{std::move(shown), beneath, count};
}

void StrokeLayerCache::drawAbove(QPainter& painter) const {
    if (!m_above)
        return;
    QImage view(m_above->layer.constBits(), m_above->layer.width(), m_above->layer.height(),
                m_above->layer.bytesPerLine(), m_above->layer.format());
    view.setDevicePixelRatio(m_devicePixelRatio);
    painter.drawImage(QPointF(0, 0), view);
}

void StrokeLayerCache::rebuild(const QList<Stroke>& strokes, qint64 nowUs) {
    forgetBeforeLast();
    m_above.reset();
    const QSize deviceSize = deviceSizeOf(m_size, m_devicePixelRatio);
    if (m_layer.size() != deviceSize)
        m_layer = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
    m_layer.fill(Qt::transparent);
    m_strokes = strokes;
    m_bounds.clear();
    m_bounds.reserve(strokes.size());
    m_fadeEndMs = neverChanges;
    for (const Stroke& stroke : strokes) {
        m_bounds.append(deviceBounds(stroke));
        m_fadeEndMs = std::max(m_fadeEndMs, fadeEndMs(stroke));
    }
    boxInk();
    m_layerNowUs = nowUs;
    m_painted = 0; // painted by paintPending(), at once or a piece at a time
    m_lastUpdate = LastUpdate::rebuilt;
}

void StrokeLayerCache::append(const QList<Stroke>& strokes, qsizetype from, qint64 nowUs) {
    forgetBeforeLast();
    if (strokes.size() == from + 1 && m_fadeEndMs == neverChanges &&
        fadeEndMs(strokes.last()) == neverChanges) {
        const QRect rect = deviceBounds(strokes.last());
        m_beforeLast = {strokes.last(), rect, rect.isEmpty() ? QImage() : m_layer.copy(rect)};
    }
    for (qsizetype i = from; i < strokes.size(); ++i) {
        m_bounds.append(deviceBounds(strokes[i]));
        m_inkBox |= m_bounds.last();
        m_fadeEndMs = std::max(m_fadeEndMs, fadeEndMs(strokes[i]));
    }
    m_strokes = strokes;
    m_painted = from; // the new ones are painted by paintPending()
    m_layerNowUs = nowUs;
    m_lastUpdate = LastUpdate::appended;
}

void StrokeLayerCache::keepAsideAndClear(qint64 nowUs) {
    forgetBeforeLast();
    // A layer kept aside earlier becomes the new empty one: no allocation for a second clear.
    QImage blank = m_cleared ? std::move(m_cleared->layer) : QImage(m_layer.size(), m_layer.format());
    blank.fill(Qt::transparent);
    m_cleared = Cleared{std::exchange(m_layer, std::move(blank)), std::exchange(m_strokes, {}),
                        std::exchange(m_bounds, {}), std::exchange(m_inkBox, {})};
    m_painted = 0;
    m_layerNowUs = nowUs;
    m_lastUpdate = LastUpdate::cleared;
}

bool StrokeLayerCache::bringBackCleared(const QList<Stroke>& strokes) {
    if (!m_cleared || m_cleared->strokes.size() != strokes.size())
        return false;
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        if (!strokes[i].isSameObject(m_cleared->strokes[i]))
            return false;
    }
    forgetBeforeLast();
    Cleared back = std::move(*m_cleared);
    // The empty layer is kept aside in turn, so that clearing again costs nothing new.
    m_cleared = Cleared{std::exchange(m_layer, std::move(back.layer)), {}, {}, {}};
    m_strokes = strokes;
    m_painted = m_strokes.size();
    m_bounds = std::move(back.bounds);
    m_inkBox = back.inkBox;
    m_lastUpdate = LastUpdate::broughtBack;
    return true;
}

void StrokeLayerCache::restoreBeforeLast(const QList<Stroke>& strokes, qint64 nowUs) {
    if (!m_beforeLast.rect.isEmpty()) {
        QPainter painter(&m_layer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(m_beforeLast.rect.topLeft(), m_beforeLast.pixels);
    }
    forgetBeforeLast();
    m_strokes = strokes;
    m_painted = m_strokes.size();
    m_bounds.removeLast();
    boxInk();
    m_layerNowUs = nowUs;
    m_lastUpdate = LastUpdate::restored;
}

void StrokeLayerCache::patch(const QList<Stroke>& strokes, QList<QRect> bounds, const QRegion& dirty,
                             qint64 nowUs) {
    forgetBeforeLast();
    m_strokes = strokes;
    m_painted = m_strokes.size();
    m_bounds = std::move(bounds);
    // The removed strokes' pixels are cleared below, so the box around those left is enough.
    boxInk();
    m_fadeEndMs = neverChanges;
    for (const Stroke& stroke : strokes)
        m_fadeEndMs = std::max(m_fadeEndMs, fadeEndMs(stroke));
    m_layerNowUs = nowUs;
    m_lastUpdate = LastUpdate::patched;
    if (dirty.isEmpty())
        return;
    // The clip is set in device pixels, before scaling, so that it falls on pixel edges and the
    // pixels inside it come out exactly as a full repaint would draw them.
    QPainter painter(&m_layer);
    painter.setClipRegion(dirty);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(dirty.boundingRect(), Qt::transparent);
    painter.scale(m_devicePixelRatio, m_devicePixelRatio);
    for (qsizetype i = 0; i < m_strokes.size(); ++i) {
        if (dirty.intersects(m_bounds[i]))
            drawStroke(painter, m_strokes[i], nowUs);
    }
}

QRect StrokeLayerCache::toDevice(const QRectF& logical) const {
    if (logical.isEmpty())
        return {};
    const qreal r = m_devicePixelRatio;
    const QRectF layerRect(QPointF(0, 0), QSizeF(m_layer.size()));
    const QRectF device = QRectF(logical.x() * r, logical.y() * r, logical.width() * r, logical.height() * r)
                              .intersected(layerRect);
    if (device.isEmpty())
        return {};
    // One more device pixel for the anti-aliased edge.
    return device.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(m_layer.rect());
}

void StrokeLayerCache::boxInk() {
    m_inkBox = QRect();
    for (const QRect& box : std::as_const(m_bounds))
        m_inkBox |= box;
}

QRect StrokeLayerCache::deviceBounds(const Stroke& stroke) const {
    return toDevice(strokePaintBounds(stroke));
}

QRegion StrokeLayerCache::deviceRegion(const Stroke& stroke) const {
    QRegion region;
    for (const QRectF& box : strokePaintBoxes(stroke))
        region += toDevice(box);
    return region;
}

} // namespace inkvale
