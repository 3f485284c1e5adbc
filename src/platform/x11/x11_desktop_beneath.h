#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include <xcb/xcb.h>

#include <optional>

namespace inkvale {

// One top-level window as the desktop beneath is composed from it.
struct WindowPicture {
    QPoint at;     // its outer top-left on the root, border included
    QImage image;  // its pixmap: premultiplied ARGB for windows with alpha, else RGB32
    QRegion shape; // the part that shows, in the image's coordinates; empty: all of it
};

// Paints the root's background and then the windows, bottom to top, as a compositor does
// without effects, and cuts out devicePixels.
QImage composeDesktop(const QImage& background, const QList<WindowPicture>& windows, const QRect& devicePixels);

// The desktop as the screen would show it without some of its windows (ours), composed from
// the other windows' own pixmaps, which a compositing manager keeps off screen (XComposite):
// so a still of the desktop needs no frame without the overlay. None when it cannot be told
// this way: no compositor redirecting the windows, no Composite extension, a window that is not
// redirected (a full-screen one the compositor lets through), a depth or format it cannot read.
// Compositor effects (shadows, fades, per-window opacity) are not in the picture.
std::optional<QImage> desktopBeneath(xcb_connection_t* c, const QRect& devicePixels, const QList<xcb_window_t>& leftOut);

} // namespace inkvale
