#include "platform/x11/x11_desktop_beneath.h"

#include "platform/x11/x11_connection.h"

#include <QPainter>

#include <xcb/composite.h>
#include <xcb/shape.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace inkvale {

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

// A ZPixmap reply of a 24- or 32-bit drawable as an image of its own.
std::optional<QImage> imageOf(xcb_connection_t* c, xcb_drawable_t drawable, int width, int height,
                              int depth) {
    if (depth != 24 && depth != 32)
        return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    auto reply = owned(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0, uint16_t(width), uint16_t(height), ~0u),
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

// The wallpaper as the compositor paints it: the pixmap the wallpaper setter names on the root.
std::optional<QImage> rootBackground(xcb_connection_t* c, xcb_window_t root, const QSize& size) {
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
        std::optional<QImage> image = imageOf(c, pixmap, geometry->width, geometry->height, geometry->depth);
        if (!image)
            continue;
        if (image->size() == size)
            return image;
        // A tile smaller than the screen repeats, as the root's background does.
        QImage tiled(size, QImage::Format_RGB32);
        QPainter p(&tiled);
        p.fillRect(tiled.rect(), QBrush(*image));
        return tiled;
    }
    return std::nullopt;
}

QRegion boundingShape(xcb_connection_t* c, xcb_window_t window, int borderWidth) {
    auto rects = owned(xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING), nullptr));
    if (!rects)
        return {};
    QRegion shape;
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(rects.get());
    const int n = xcb_shape_get_rectangles_rectangles_length(rects.get());
    // The bounding shape is relative to the window's inside corner; the image starts at the border.
    for (int i = 0; i < n; ++i)
        shape += QRect(r[i].x + borderWidth, r[i].y + borderWidth, r[i].width, r[i].height);
    return shape;
}

// A window manager's frame, and the client it holds: the child carrying WM_STATE.
struct FramedClient {
    xcb_window_t client = XCB_WINDOW_NONE;
    // The frame may be larger than what it shows of it: mutter keeps invisible borders to grab
    // for resizing, painted by nobody. The part shown is the client grown by the frame extents
    // the window manager names on it (_NET_FRAME_EXTENTS); none when it names none.
    std::optional<QRect> shown;
};

// None when the window is no such frame.
std::optional<FramedClient> framedClient(xcb_connection_t* c, xcb_window_t frame, int borderWidth) {
    static const xcb_atom_t wmState = atom(c, "WM_STATE");
    static const xcb_atom_t extentsAtom = atom(c, "_NET_FRAME_EXTENTS");
    if (wmState == XCB_ATOM_NONE)
        return std::nullopt;
    auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto state = owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], wmState, XCB_ATOM_ANY, 0, 0), nullptr));
        if (!state || state->type == XCB_ATOM_NONE)
            continue;
        FramedClient framed{.client = children[i]};
        if (extentsAtom == XCB_ATOM_NONE)
            return framed;
        auto extents = owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
        if (!extents || !geometry || xcb_get_property_value_length(extents.get()) != 16)
            return framed;
        const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents.get())); // l, r, t, b
        const QRect client(geometry->x + borderWidth, geometry->y + borderWidth,
                           geometry->width + 2 * geometry->border_width,
                           geometry->height + 2 * geometry->border_width);
        framed.shown = client.adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
        return framed;
    }
    return std::nullopt;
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

    auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());

    QList<WindowPicture> pictures;
    for (int i = 0; i < count; ++i) { // bottom to top
        const xcb_window_t window = children[i];
        if (leftOut.contains(window))
            continue;
        auto attributes =
            owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        if (!geometry)
            return std::nullopt;
        const int border = geometry->border_width;
        const QRect outer(geometry->x, geometry->y, geometry->width + 2 * border,
                          geometry->height + 2 * border);
        if (!outer.intersects(devicePixels))
            continue;
        // Our own managed windows (the settings window, a colour dialog) sit in frames of the
        // window manager's: the frame stays out with them.
        const std::optional<FramedClient> framed = framedClient(c, window, border);
        if (framed && leftOut.contains(framed->client))
            continue;
        // The pixmap holds what the compositor would show of it, its children included. A
        // window the compositor does not redirect has none: then only the screen can tell.
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window, pixmap));
        if (error) {
            std::free(error);
            return std::nullopt;
        }
        std::optional<QImage> image = imageOf(c, pixmap, outer.width(), outer.height(), geometry->depth);
        xcb_free_pixmap(c, pixmap);
        if (!image)
            return std::nullopt;
        QRegion shape = boundingShape(c, window, border);
        if (framed && framed->shown)
            shape = (shape.isEmpty() ? QRegion(QRect(QPoint(), outer.size())) : shape) & *framed->shown;
        pictures.append({outer.topLeft(), std::move(*image), shape});
    }
    const std::optional<QImage> background = rootBackground(c, root, rootSize);
    return composeDesktop(background.value_or(QImage()), pictures, devicePixels);
}

} // namespace inkvale
