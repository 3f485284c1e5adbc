#pragma once

#include "platform/capture_exclusion.h"
#include "platform/screen_area_capture.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QWidget>

namespace inkvale {

// How a grab of area is asked for on a root window of rootSize: in bands of whole rows, each
// reply at most maxBandBytes (one reply's length would overflow and block the connection for
// long), all within the root, where X11's 16-bit coordinates hold. None when area leaves the
// root, which the server would refuse.
std::optional<QList<QRect>> planRootGrab(const QRect& area, const QSize& rootSize,
                                         qsizetype maxBandBytes = 32 * 1024 * 1024);

// Grabs the root window's picture from the X server (with a compositor: what the screen
// shows, every window composed). Device pixels, the root's origin at the top-left of all
// displays.
class X11ScreenAreaCapture : public ScreenAreaCapture {
public:
    QCoro::Task<std::optional<QImage>> grabArea(QRect devicePixels) override;
    // The same, answered at once.
    static std::optional<QImage> grabNow(const QRect& devicePixels);
    // The colours at single points, asked for all at once (one round trip); a point the
    // server cannot answer reads as 0.
    static QList<QRgb> samplePoints(const QList<QPoint>& devicePoints);
};

// X11 has no way to leave one window out of a screen grab, so the overlay is made transparent
// instead (_NET_WM_WINDOW_OPACITY 0, which the compositor honours) and the grab waits until
// the screen really stops showing it: the request is flushed with a round trip, then points
// where the overlay shows something are looked at until they no longer show it (bounded).
class X11CaptureExclusion : public QObject, public CaptureExclusion {
    Q_OBJECT
public:
    // rootPixelsReadable: false under XWayland, which refuses the root window's pixels; the
    // window is then unmapped rather than made transparent, and the wait is a fixed one for the
    // compositor's next frames.
    explicit X11CaptureExclusion(QWidget* window, bool rootPixelsReadable = true, QObject* parent = nullptr);

    QCoro::Task<bool> setExcludeFromCapture(bool on) override;
    QCoro::Task<bool> hideWindowContent() override;
    void showWindowContent() override;
    // With a compositor that keeps every window's picture (and root pixels to be had), the
    // desktop composed from the windows other than ours.
    std::optional<QImage> desktopBeneath(const QRect& devicePixels) override;

    // The longest wait for the compositor; picom's default fade takes about 350 ms.
    static constexpr int maxWaitMs = 500;
    static constexpr int lookEveryMs = 10;
    // Without pixels to look at: a few frames of a 60 Hz compositor.
    static constexpr int blindWaitMs = 100;

private:
    QList<QPoint> witnessesOnScreen() const;

    QPointer<QWidget> m_window;
    bool m_rootPixelsReadable;
    WId m_unmapped = 0; // the window hideWindowContent unmapped, until it is shown again
};

} // namespace inkvale
