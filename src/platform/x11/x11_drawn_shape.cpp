/*
 * Turns what a widget window paints into its X bounding shape. An application-wide event filter
 * gathers painted areas in m_dirty and starts a zero-interval timer; when that fires, follow()
 * takes the gathered area and replace() renders it into an image, keeps the opaque enough pixels
 * and sends them to the server. Regions stay in the window's logical coordinates until xcbRects()
 * scales them to device pixels.
 */
#include "platform/x11/x11_drawn_shape.h"

#include "platform/x11/x11_connection.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace inkvale {

namespace {

// Edges are scaled and rounded, not sizes, so neighbours still meet: at ratio 1.5, two one-pixel
// rectangles at x 0 and 1 get the edges 0, 2 and 3, with no gap or overlap. The clamps keep values
// within the protocol's 16-bit fields.
std::vector<xcb_rectangle_t> xcbRects(const QRegion& region, qreal ratio) {
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(std::size_t(region.rectCount()));
    for (const QRect& r : region) {
        const int left = qRound(r.left() * ratio), top = qRound(r.top() * ratio);
        const int right = qRound((r.right() + 1) * ratio), bottom = qRound((r.bottom() + 1) * ratio);
        rects.push_back(xcb_rectangle_t{
            qint16(std::clamp(left, -32768, 32767)), qint16(std::clamp(top, -32768, 32767)),
            quint16(std::clamp(right - left, 0, 65535)), quint16(std::clamp(bottom - top, 0, 65535))});
    }
    return rects;
}

} // namespace

X11DrawnShape::X11DrawnShape(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &X11DrawnShape::follow);
}

X11DrawnShape::~X11DrawnShape() {
    // m_active is true exactly while the filter is installed; the application object may already
    // be gone.
    if (m_active && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

QRegion X11DrawnShape::drawnPixels(const QImage& image, const QPoint& origin) {
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Row runs are y-x banded already: the region takes them without sorting.
    std::vector<QRect> runs;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        int x = 0;
        while (x < argb.width()) {
            while (x < argb.width() && qAlpha(row[x]) < 128)
                ++x;
            const int start = x;
            while (x < argb.width() && qAlpha(row[x]) >= 128)
                ++x;
            // A row that ends in transparent pixels leaves an empty run here. With alphas 0, 200,
            // 255, 90 and origin x 10, the one run starts at 11 and is 2 wide.
            if (x > start)
                runs.emplace_back(origin.x() + start, origin.y() + y, x - start, 1);
        }
    }
    QRegion region;
    region.setRects(runs.data(), int(runs.size()));
    return region;
}

void X11DrawnShape::setActive(bool active) {
    if (active == m_active || !m_window)
        return;
    m_active = active;
    if (active) {
        QCoreApplication::instance()->installEventFilter(this);
        m_dirty = m_window->rect();
        m_next.start();
        return;
    }
    QCoreApplication::instance()->removeEventFilter(this);
    m_next.stop();
    m_dirty = {};
    xcb_connection_t* c = x11Connection();
    // Asking for winId() earlier would create the native window.
    if (c && m_window->testAttribute(Qt::WA_WState_Created)) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, xcb_window_t(m_window->winId()), 0, 0,
                       XCB_NONE);
        xcb_flush(c);
    }
}

bool X11DrawnShape::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_rendering && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (m_window && widget->window() == m_window) {
            m_dirty +=
                static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(m_window, QPoint()));
            // Paints that arrive before the timer fires join the same pass.
            if (!m_next.isActive())
                m_next.start();
        }
    }
    return false;
}

void X11DrawnShape::follow() {
    if (!m_active || !m_window || m_dirty.isEmpty())
        return;
    // m_dirty is emptied before the work, and the window may have shrunk since the paint.
    const QRegion area = std::exchange(m_dirty, {}) & m_window->rect();
    if (!area.isEmpty())
        replace(area);
}

void X11DrawnShape::replace(const QRegion& area) {
    xcb_connection_t* c = x11Connection();
    if (!c || !m_window->testAttribute(Qt::WA_WState_Created))
        return;
    const QRect bounds = area.boundingRect();
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Rendering paints the widgets again; those paints are not repaints to follow.
    m_rendering = true;
    m_window->render(&image, QPoint(), QRegion(bounds), QWidget::DrawChildren);
    m_rendering = false;
    // The image spans the bounding rectangle, but only area is cut below, so pixels between its
    // parts must stay out.
    const QRegion drawn = drawnPixels(image, bounds.topLeft()) & area;
    const auto window = xcb_window_t(m_window->winId());
    const qreal ratio = m_window->devicePixelRatioF();
    const std::vector<xcb_rectangle_t> cut = xcbRects(area, ratio);
    const std::vector<xcb_rectangle_t> kept = xcbRects(drawn, ratio);
    // Subtract comes first, so pixels that turned transparent leave the shape; after the union it
    // would cut away what was just added.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SUBTRACT, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window,
                         0, 0, quint32(cut.size()), cut.data());
    xcb_shape_rectangles(c, XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0,
                         0, quint32(kept.size()), kept.data());
    xcb_flush(c);
}

} // namespace inkvale
