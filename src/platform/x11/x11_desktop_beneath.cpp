#include "platform/x11/x11_desktop_beneath.h"

#include "platform/x11/x11_connection.h"

#include <QPainter>
#include <QTransform>

#include <xcb/composite.h>
#include <xcb/shape.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace inkvale {

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

// A ZPixmap reply of an area of a 24- or 32-bit drawable as an image of its own.
std::optional<QImage> imageOf(xcb_connection_t* c, xcb_drawable_t drawable, const QRect& area, int depth) {
    if (depth != 24 && depth != 32)
        return std::nullopt;
    const int width = area.width();
    const int height = area.height();
    xcb_generic_error_t* error = nullptr;
    auto reply =
        owned(xcb_get_image_reply(c,
                                  xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(area.x()),
                                                int16_t(area.y()), uint16_t(width), uint16_t(height), ~0u),
                                  &error));
    std::free(error);
    if (!reply || qsizetype(xcb_get_image_data_length(reply.get())) != qsizetype(width) * height * 4)
        return std::nullopt;
    QImage image(width, height, depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const uchar* data = xcb_get_image_data(reply.get());
    const qsizetype rowBytes = qsizetype(width) * 4;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::memcpy(row, data + qsizetype(y) * rowBytes, size_t(rowBytes));
        // A 24-bit drawable's fourth byte is padding, which the image must hold as opaque.
        if (depth == 24) {
            for (int x = 0; x < width; ++x)
                row[x] |= 0xff000000u;
        }
    }
    return image;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto reply =
        owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// The wallpaper as the compositor paints it, within area (on the root): the pixmap the
// wallpaper setter names on the root.
std::optional<WindowPicture> rootBackground(xcb_connection_t* c, xcb_window_t root, const QSize& size,
                                            const QRect& area) {
    // Interned once: there is one connection, to one server, for the program's life.
    static const xcb_atom_t names[] = {atom(c, "_XROOTPMAP_ID"), atom(c, "ESETROOT_PMAP_ID")};
    for (const xcb_atom_t property : names) {
        if (property == XCB_ATOM_NONE)
            continue;
        auto reply = owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, property, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            continue;
        xcb_pixmap_t pixmap = 0;
        std::memcpy(&pixmap, xcb_get_property_value(reply.get()), 4);
        auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
        if (!geometry)
            continue;
        if (QSize(geometry->width, geometry->height) == size) {
            // Only the part that shows is read.
            std::optional<QImage> image = imageOf(c, pixmap, area, geometry->depth);
            if (image)
                return WindowPicture{area.topLeft(), std::move(*image), {}};
            continue;
        }
        std::optional<QImage> tile =
            imageOf(c, pixmap, QRect(0, 0, geometry->width, geometry->height), geometry->depth);
        if (!tile)
            continue;
        // A tile smaller than the screen repeats from the root's corner, as the root's background does.
        QImage tiled(area.size(), QImage::Format_RGB32);
        QPainter p(&tiled);
        QBrush brush(*tile);
        brush.setTransform(QTransform::fromTranslate(-area.x(), -area.y()));
        p.fillRect(tiled.rect(), brush);
        return WindowPicture{area.topLeft(), std::move(tiled), {}};
    }
    return std::nullopt;
}

// The running window manager's name, as it gives it on its check window (EWMH).
QString windowManagerName(xcb_connection_t* c, xcb_window_t root) {
    static const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    static const xcb_atom_t name = atom(c, "_NET_WM_NAME");
    if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE)
        return {};
    auto window =
        owned(xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!window || xcb_get_property_value_length(window.get()) != 4)
        return {};
    xcb_window_t id = 0;
    std::memcpy(&id, xcb_get_property_value(window.get()), 4);
    auto text =
        owned(xcb_get_property_reply(c, xcb_get_property(c, 0, id, name, XCB_ATOM_ANY, 0, 64), nullptr));
    if (!text)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(text.get())),
                             xcb_get_property_value_length(text.get()));
}

// The shape's rectangles, which are relative to the window's inside corner, in the window's
// image (which starts at the border); empty: the window is not shaped.
QRegion shapeOf(xcb_shape_get_rectangles_reply_t* rects, int borderWidth) {
    QRegion shape;
    if (!rects)
        return shape;
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(rects);
    const int n = xcb_shape_get_rectangles_rectangles_length(rects);
    for (int i = 0; i < n; ++i)
        shape += QRect(r[i].x + borderWidth, r[i].y + borderWidth, r[i].width, r[i].height);
    return shape;
}

struct TopLevel {
    xcb_window_t window;
    QRect outer;
    int border = 0;
    uint8_t depth = 0;
    QRegion shape; // in its image, from its bounding shape; empty: all of it
    QRegion area;  // what it covers on the root, within its shape and the area asked for
    xcb_window_t client = XCB_WINDOW_NONE; // the client a window manager's frame holds
    std::optional<QRect> clientArea;       // where that client lies, on the root
    std::vector<xcb_window_t> children;
};

// The top-level windows but those left out, bottom to top, each with what it covers of
// devicePixels; none when one went away meanwhile.
std::optional<std::vector<TopLevel>> topLevelsOver(xcb_connection_t* c, xcb_window_t root,
                                                   const QRect& devicePixels,
                                                   const QList<xcb_window_t>& leftOut) {
    auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());

    // What each window shows on the root, bottom to top. Each step asks the server about every
    // window at once and reads the answers after: a busy desktop has dozens of top-level
    // windows, and a round trip for each question to each one cost more than the pictures.
    static const xcb_atom_t wmState = atom(c, "WM_STATE");
    static const xcb_atom_t extentsAtom = atom(c, "_NET_FRAME_EXTENTS");
    std::vector<TopLevel> windows;
    {
        std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> asked;
        std::vector<xcb_window_t> asking;
        for (int i = 0; i < count; ++i) { // bottom to top
            if (leftOut.contains(children[i]))
                continue;
            asking.push_back(children[i]);
            asked.emplace_back(xcb_get_window_attributes(c, children[i]), xcb_get_geometry(c, children[i]));
        }
        bool failed = false;
        for (size_t i = 0; i < asking.size(); ++i) {
            auto attributes = owned(xcb_get_window_attributes_reply(c, asked[i].first, nullptr));
            auto geometry = owned(xcb_get_geometry_reply(c, asked[i].second, nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
                attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
                continue;
            if (!geometry) {
                failed = true; // gone meanwhile: the stacking may have changed too
                continue;
            }
            const int border = geometry->border_width;
            const QRect outer(geometry->x, geometry->y, geometry->width + 2 * border,
                              geometry->height + 2 * border);
            if (outer.intersects(devicePixels))
                windows.push_back({asking[i], outer, border, geometry->depth});
        }
        if (failed)
            return std::nullopt;
    }
    {
        std::vector<std::pair<xcb_query_tree_cookie_t, xcb_shape_get_rectangles_cookie_t>> asked;
        for (const TopLevel& shown : windows)
            asked.emplace_back(xcb_query_tree(c, shown.window),
                               xcb_shape_get_rectangles(c, shown.window, XCB_SHAPE_SK_BOUNDING));
        for (size_t i = 0; i < windows.size(); ++i) {
            auto tree = owned(xcb_query_tree_reply(c, asked[i].first, nullptr));
            auto rects = owned(xcb_shape_get_rectangles_reply(c, asked[i].second, nullptr));
            windows[i].shape = shapeOf(rects.get(), windows[i].border);
            if (tree && wmState != XCB_ATOM_NONE) {
                const xcb_window_t* inside = xcb_query_tree_children(tree.get());
                windows[i].children.assign(inside, inside + xcb_query_tree_children_length(tree.get()));
            }
        }
    }
    // A window manager's frame holds its client: the child carrying WM_STATE, or a grandchild
    // (KWin puts a wrapper between them).
    const auto findClients = [&](const std::vector<std::vector<xcb_window_t>>& candidates) {
        std::vector<std::vector<xcb_get_property_cookie_t>> asked(windows.size());
        for (size_t i = 0; i < windows.size(); ++i) {
            for (const xcb_window_t window : candidates[i])
                asked[i].push_back(xcb_get_property(c, 0, window, wmState, XCB_ATOM_ANY, 0, 0));
        }
        for (size_t i = 0; i < windows.size(); ++i) {
            for (size_t k = 0; k < asked[i].size(); ++k) {
                auto state = owned(xcb_get_property_reply(c, asked[i][k], nullptr));
                if (state && state->type != XCB_ATOM_NONE && windows[i].client == XCB_WINDOW_NONE)
                    windows[i].client = candidates[i][k];
            }
        }
    };
    {
        std::vector<std::vector<xcb_window_t>> children(windows.size());
        for (size_t i = 0; i < windows.size(); ++i)
            children[i] = windows[i].children;
        findClients(children);
        std::vector<std::vector<xcb_query_tree_cookie_t>> asked(windows.size());
        for (size_t i = 0; i < windows.size(); ++i) {
            if (windows[i].client == XCB_WINDOW_NONE) {
                for (const xcb_window_t child : windows[i].children)
                    asked[i].push_back(xcb_query_tree(c, child));
            }
        }
        std::vector<std::vector<xcb_window_t>> grandchildren(windows.size());
        for (size_t i = 0; i < windows.size(); ++i) {
            for (const xcb_query_tree_cookie_t cookie : asked[i]) {
                auto tree = owned(xcb_query_tree_reply(c, cookie, nullptr));
                if (!tree)
                    continue;
                const xcb_window_t* inside = xcb_query_tree_children(tree.get());
                grandchildren[i].insert(grandchildren[i].end(), inside,
                                        inside + xcb_query_tree_children_length(tree.get()));
            }
        }
        findClients(grandchildren);
    }
    // Our own managed windows (the settings window, a colour dialog) sit in frames of the
    // window manager's: the frame stays out with them. A frame may be larger than what it shows
    // of it (mutter keeps invisible borders to grab for resizing, painted by nobody): the part
    // shown is the client grown by the frame extents the window manager names on it.
    {
        std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_geometry_cookie_t>> asked(windows.size());
        std::vector<bool> asking(windows.size(), false);
        std::vector<xcb_translate_coordinates_cookie_t> placed(windows.size());
        for (size_t i = 0; i < windows.size(); ++i) {
            const xcb_window_t client = windows[i].client;
            if (client == XCB_WINDOW_NONE || leftOut.contains(client))
                continue;
            asking[i] = true;
            if (extentsAtom != XCB_ATOM_NONE)
                asked[i].first = xcb_get_property(c, 0, client, extentsAtom, XCB_ATOM_CARDINAL, 0, 4);
            asked[i].second = xcb_get_geometry(c, client);
            placed[i] = xcb_translate_coordinates(c, client, root, 0, 0);
        }
        for (size_t i = 0; i < windows.size(); ++i) {
            TopLevel& shown = windows[i];
            QRegion shape = shown.shape;
            if (asking[i]) {
                auto extents = extentsAtom != XCB_ATOM_NONE
                                   ? owned(xcb_get_property_reply(c, asked[i].first, nullptr))
                                   : owned<xcb_get_property_reply_t>(nullptr);
                auto geometry = owned(xcb_get_geometry_reply(c, asked[i].second, nullptr));
                auto origin = owned(xcb_translate_coordinates_reply(c, placed[i], nullptr));
                // The client's outer rectangle in the frame's image (which starts at its border).
                const QRect client = geometry && origin
                                         ? QRect(origin->dst_x - geometry->border_width - shown.outer.x(),
                                                 origin->dst_y - geometry->border_width - shown.outer.y(),
                                                 geometry->width + 2 * geometry->border_width,
                                                 geometry->height + 2 * geometry->border_width)
                                         : QRect();
                if (geometry && origin)
                    shown.clientArea = client.translated(shown.outer.topLeft());
                if (extents && geometry && origin && xcb_get_property_value_length(extents.get()) == 16) {
                    const auto* e =
                        static_cast<const uint32_t*>(xcb_get_property_value(extents.get())); // l, r, t, b
                    const QRect part = client.adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
                    shape = (shape.isEmpty() ? QRegion(QRect(QPoint(), shown.outer.size())) : shape) & part;
                }
            }
            if (shown.client != XCB_WINDOW_NONE && leftOut.contains(shown.client))
                continue; // area stays empty: left out
            shown.area = (shape.isEmpty() ? QRegion(shown.outer) : shape.translated(shown.outer.topLeft())) &
                         devicePixels;
        }
    }
    return windows;
}

} // namespace

QImage composeDesktop(const QImage& background, const QList<WindowPicture>& windows,
                      const QRect& devicePixels) {
    QImage desktop(devicePixels.size(), QImage::Format_RGB32);
    desktop.fill(Qt::black);
    QPainter p(&desktop);
    p.translate(-devicePixels.topLeft());
    if (!background.isNull())
        p.drawImage(0, 0, background);
    for (const WindowPicture& window : windows) {
        p.save();
        p.translate(window.at);
        if (!window.shape.isEmpty())
            p.setClipRegion(window.shape);
        p.drawImage(0, 0, window.image);
        p.restore();
    }
    return desktop;
}

std::optional<QImage> desktopBeneath(xcb_connection_t* c, const QRect& devicePixels,
                                     const QList<xcb_window_t>& leftOut) {
    if (!c)
        return std::nullopt;
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
    if (!composite || !composite->present)
        return std::nullopt;
    auto version = owned(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    if (!version || (version->major_version == 0 && version->minor_version < 2))
        return std::nullopt; // no NameWindowPixmap
    xcb_screen_t* screen = x11Screen(c);
    const xcb_window_t root = screen->root;
    const QSize rootSize(screen->width_in_pixels, screen->height_in_pixels);
    if (!QRect(QPoint(), rootSize).contains(devicePixels))
        return std::nullopt;

    std::optional<std::vector<TopLevel>> shown = topLevelsOver(c, root, devicePixels, leftOut);
    if (!shown)
        return std::nullopt;
    std::vector<TopLevel>& windows = *shown;
    // Only what shows is read: a window wholly beneath opaque ones (a maximised window under
    // another) costs nothing, and one partly beneath only the part that shows. A 24-bit window
    // is opaque within its shape; a 32-bit one may let the windows beneath show through.
    // KWin paints its window decorations in the compositor, not into the frames: where a
    // frame's decoration shows, its pixmap holds black, and only the screen can tell. Mutter
    // (GNOME Shell, Cinnamon's Muffin) paints a background of its own whatever the root holds.
    const QString windowManager = windowManagerName(c, root);
    const bool framesHoldDecorations = windowManager != QLatin1String("KWin");
    const bool rootHoldsTheBackground =
        windowManager != QLatin1String("GNOME Shell") && !windowManager.startsWith(QLatin1String("Mutter"));
    QRegion covered;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        TopLevel& shown = *it;
        const QRegion area = shown.area;
        shown.area -= covered;
        if (shown.depth == 24)
            covered += area;
        if (!framesHoldDecorations && shown.clientArea && !shown.area.subtracted(*shown.clientArea).isEmpty())
            return std::nullopt;
    }

    QList<WindowPicture> pictures;
    for (const TopLevel& shown : windows) {
        if (shown.area.isEmpty())
            continue;
        const QRect part = shown.area.boundingRect().translated(-shown.outer.topLeft());
        // The pixmap holds what the compositor would show of it, its children included. A
        // window the compositor does not redirect has none: then only the screen can tell.
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, shown.window, pixmap));
        if (error) {
            std::free(error);
            return std::nullopt;
        }
        std::optional<QImage> image = imageOf(c, pixmap, part, shown.depth);
        xcb_free_pixmap(c, pixmap);
        if (!image)
            return std::nullopt;
        const QPoint at = shown.outer.topLeft() + part.topLeft();
        pictures.append({at, std::move(*image), shown.area.translated(-at)});
    }
    // The wallpaper beneath them all, where it shows. Without a wallpaper pixmap on the root the
    // compositor paints something of its own there (GNOME Shell its background), which only the
    // screen can tell.
    const QRegion bare = QRegion(devicePixels).subtracted(covered);
    if (!bare.isEmpty()) {
        if (!rootHoldsTheBackground)
            return std::nullopt;
        std::optional<WindowPicture> wallpaper = rootBackground(c, root, rootSize, bare.boundingRect());
        if (!wallpaper)
            return std::nullopt;
        pictures.prepend(std::move(*wallpaper));
    }
    return composeDesktop(QImage(), pictures, devicePixels);
}

} // namespace inkvale
