#include "platform/x11/x11_screen_capture.h"

#include "base/log.h"
#include "platform/overlay_witnesses.h"
#include "platform/platform_error.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop_beneath.h"
#include "platform/x11/x11_window_control.h"

#include <QElapsedTimer>
#include <QWindow>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

namespace inkvale {

namespace {
using ImageReply = std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)>;

// Every byte a pixel of 4, blue green red first (the 24- and 32-bit TrueColor layouts of a
// little-endian server); other layouts are refused rather than misread.
bool isBgrx(const xcb_get_image_reply_t* reply, int width, int height) {
    return (reply->depth == 24 || reply->depth == 32) &&
           qsizetype(xcb_get_image_data_length(reply)) == qsizetype(width) * height * 4;
}

// X11 keeps its round trips in Qt's connection; sync() makes sure everything asked before has
// been carried out by the server.
void roundTrip(xcb_connection_t* c) {
    // The server handles one client's requests in order, so this cheap query's answer proves the
    // earlier ones were processed. It says nothing about whether a compositor has repainted yet.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}
} // namespace

std::optional<QList<QRect>> planRootGrab(const QRect& area, const QSize& rootSize, qsizetype maxBandBytes) {
    if (area.isEmpty() || !QRect(QPoint(0, 0), rootSize).contains(area))
        return std::nullopt;
    const qsizetype rowBytes = qsizetype(area.width()) * 4;
    const int rowsPerBand = int(std::clamp<qsizetype>(maxBandBytes / rowBytes, 1, area.height()));
    QList<QRect> bands;
    for (int top = area.top(); top <= area.bottom(); top += rowsPerBand)
        bands.append(QRect(area.left(), top, area.width(), std::min(rowsPerBand, area.bottom() + 1 - top)));
    return bands;
}

QCoro::Task<std::optional<QImage>> X11ScreenAreaCapture::grabArea(QRect devicePixels) {
    co_return grabNow(devicePixels);
}

std::optional<QImage> X11ScreenAreaCapture::grabNow(const QRect& area) {
    xcb_connection_t* c = x11Connection();
    if (!c || area.isEmpty())
        return std::nullopt;
    const xcb_screen_t* screen = x11Screen(c);
    const std::optional<QList<QRect>> bands =
        planRootGrab(area, QSize(screen->width_in_pixels, screen->height_in_pixels));
    if (!bands) {
        logLine(QStringLiteral("Screen capture failed: the area %1,%2 %3x%4 lies outside the screen")
                    .arg(area.x())
                    .arg(area.y())
                    .arg(area.width())
                    .arg(area.height()));
        return std::nullopt;
    }
    QImage image(area.size(), QImage::Format_RGB32);
    if (image.isNull()) {
        logLine(QStringLiteral("Screen capture failed: no memory for a picture of %1x%2")
                    .arg(area.width())
                    .arg(area.height()));
        return std::nullopt;
    }
    QList<xcb_get_image_cookie_t> cookies;
    for (const QRect& band : *bands)
        cookies.append(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, qint16(band.x()),
                                     qint16(band.y()), quint16(band.width()), quint16(band.height()), ~0u));
    bool failed = false;
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        const QRect& band = (*bands)[i];
        xcb_generic_error_t* error = nullptr;
        ImageReply reply(xcb_get_image_reply(c, cookies[i], &error), &std::free);
        if (failed) {
            std::free(error);
            continue; // every reply is still taken off the connection
        }
        if (error) {
            logLine(QStringLiteral("Screen capture failed: the X server refused the area (error %1)")
                        .arg(error->error_code));
            std::free(error);
            failed = true;
            continue;
        }
        if (!reply || !isBgrx(reply.get(), band.width(), band.height())) {
            logLine(QStringLiteral("Screen capture failed: unsupported screen depth"));
            failed = true;
            continue;
        }
        const uchar* data = xcb_get_image_data(reply.get());
        const qsizetype rowBytes = qsizetype(band.width()) * 4;
        for (int y = 0; y < band.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(band.y() - area.y() + y));
            std::memcpy(row, data + qsizetype(y) * rowBytes, size_t(rowBytes));
            // The fourth byte is padding (or a 32-bit root's alpha): the screen is opaque.
            for (int x = 0; x < band.width(); ++x)
                row[x] |= 0xff000000u;
        }
    }
    if (failed)
        return std::nullopt;
    return image;
}

QList<QRgb> X11ScreenAreaCapture::samplePoints(const QList<QPoint>& points) {
    // The result keeps the size and order of points. An unanswered 0 can't be mistaken for black,
    // which is returned as 0xff000000.
    QList<QRgb> colours(points.size(), 0);
    xcb_connection_t* c = x11Connection();
    if (!c)
        return colours;
    const xcb_window_t root = x11RootWindow(c);
    QList<xcb_get_image_cookie_t> cookies;
    cookies.reserve(points.size());
    // All requests go out before the first reply is awaited; asking and waiting point by point
    // would cost a round trip each.
    for (const QPoint& p : points)
        cookies.append(
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, qint16(p.x()), qint16(p.y()), 1, 1, ~0u));
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        ImageReply reply(xcb_get_image_reply(c, cookies[i], &error), &std::free);
        std::free(error);
        if (reply && isBgrx(reply.get(), 1, 1)) {
            QRgb pixel;
            std::memcpy(&pixel, xcb_get_image_data(reply.get()), 4);
            colours[i] = pixel | 0xff000000u;
        }
    }
    return colours;
}

X11CaptureExclusion::X11CaptureExclusion(QWidget* window, bool rootPixelsReadable, QObject* parent)
    : QObject(parent), m_window(window), m_rootPixelsReadable(rootPixelsReadable) {}

QCoro::Task<bool> X11CaptureExclusion::setExcludeFromCapture(bool) {
    // X11 has no such request.
    co_return false;
}

QList<QPoint> X11CaptureExclusion::witnessesOnScreen() const {
    const qreal ratio = m_window->devicePixelRatioF();
    const QImage content = m_window->grab().toImage();
    // Qt's global position is logical while the root window counts device pixels. At ratio 1.5 a
    // window at (100, 40) has its origin at (150, 60), so a witness at (10, 20) in the grabbed
    // content lies at (160, 80) on screen.
    const QPoint origin = (QPointF(m_window->mapToGlobal(QPoint(0, 0))) * ratio).toPoint();
    QList<QPoint> points = chooseOverlayWitnesses(content, 24, 48);
    for (QPoint& p : points)
        p += origin;
    return points;
}

QCoro::Task<bool> X11CaptureExclusion::hideWindowContent() {
    xcb_connection_t* c = x11Connection();
    if (!c || !m_window || !m_window->isVisible())
        co_return false;
    QPointer<QWidget> window = m_window;
    // Without a compositor opacity means nothing; waiting would only delay the grab.
    const bool composited = X11WindowControl::compositorRunning();
    const QList<QPoint> witnesses =
        composited && m_rootPixelsReadable ? witnessesOnScreen() : QList<QPoint>();
    if (!m_rootPixelsReadable) {
        // XWayland's compositors may not honour an X11 window's opacity (sway does not), but
        // every one takes an unmapped window off the screen. The window bypasses the window
        // manager, so mapping it again changes nothing else.
        m_unmapped = window->winId();
        xcb_unmap_window(c, xcb_window_t(m_unmapped));
        xcb_flush(c);
        roundTrip(c);
        co_await QCoro::sleepFor(std::chrono::milliseconds(blindWaitMs));
        co_return true;
    }
    const QList<QRgb> before = X11ScreenAreaCapture::samplePoints(witnesses);
    window->setWindowOpacity(0.0);
    xcb_flush(c);
    roundTrip(c);
    if (!composited)
        co_return true;
    QElapsedTimer waited;
    waited.start();
    OverlayDepartureWatch departure(before);
    while (waited.elapsed() < maxWaitMs) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(lookEveryMs));
        if (departure.look(X11ScreenAreaCapture::samplePoints(witnesses)))
            co_return true;
    }
    logLine(
        QStringLiteral("The overlay still showed on screen after %1 ms; capturing anyway").arg(maxWaitMs));
    co_return true;
}

std::optional<QImage> X11CaptureExclusion::desktopBeneath(const QRect& devicePixels) {
    xcb_connection_t* c = x11Connection();
    if (!c || !m_rootPixelsReadable || !X11WindowControl::compositorRunning())
        return std::nullopt;
    // Every window of ours stays out: the overlay, and any menu or dialog of its own.
    QList<xcb_window_t> ours;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->handle())
            ours.append(xcb_window_t(window->winId()));
    }
    return inkvale::desktopBeneath(c, devicePixels, ours);
}

void X11CaptureExclusion::showWindowContent() {
    xcb_connection_t* c = x11Connection();
    // An overlay hidden meanwhile (Hide in the tray) stays hidden: mapped behind Qt's back it
    // would cover the screen while Qt thinks it gone.
    if (const WId unmapped = std::exchange(m_unmapped, 0);
        unmapped && c && m_window && m_window->isVisible() && m_window->winId() == unmapped)
        xcb_map_window(c, xcb_window_t(unmapped));
    if (m_window)
        m_window->setWindowOpacity(1.0);
    if (c)
        xcb_flush(c);
}

} // namespace inkvale
