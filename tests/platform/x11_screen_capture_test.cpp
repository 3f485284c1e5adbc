// How a grab is asked of the X server: only within the root, whose 16-bit coordinates then
// hold, and in bands small enough that no reply's length overflows.
#include "platform/x11/x11_desktop_beneath.h"
#include "platform/x11/x11_screen_capture.h"

#include "support/private_x_server.h"
#include "support/qt_printers.h"

#include <xcb/composite.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace inkvale::test {
namespace {

TEST(PlanRootGrab, StaysWithinTheRootInBandsOfWholeRows) {
    const QSize root(1920, 1080);
    EXPECT_EQ(planRootGrab(QRect(0, 0, 1920, 1080), root), QList<QRect>({QRect(0, 0, 1920, 1080)}));
    EXPECT_EQ(planRootGrab(QRect(10, 20, 1920, 10), root), std::nullopt) << "past the right edge";
    EXPECT_EQ(planRootGrab(QRect(-1, 0, 10, 10), root), std::nullopt);
    EXPECT_EQ(planRootGrab(QRect(0, 0, 40000, 40000), root), std::nullopt)
        << "a size that would overflow the 16-bit fields";
    EXPECT_EQ(planRootGrab(QRect(5, 5, 0, 7), root), std::nullopt);

    // The biggest root X11 allows, whole: every band within the limit, together the whole area.
    const QSize biggest(32767, 32767);
    const auto bands = planRootGrab(QRect(QPoint(0, 0), biggest), biggest, 64 * 1024 * 1024);
    ASSERT_TRUE(bands);
    qsizetype rows = 0;
    for (const QRect& band : *bands) {
        EXPECT_EQ(band.x(), 0);
        EXPECT_EQ(band.y(), rows);
        EXPECT_LE(qsizetype(band.width()) * band.height() * 4, 64 * 1024 * 1024);
        rows += band.height();
    }
    EXPECT_EQ(rows, 32767);
}

// The desktop beneath the overlay, composed as a compositor shows it: the wallpaper, then each
// window bottom to top, an alpha window blended, a shaped one only within its shape.
TEST(ComposeDesktop, PaintsTheWallpaperThenTheWindowsBottomToTopWithinTheirShapes) {
    QImage wallpaper(100, 60, QImage::Format_RGB32);
    wallpaper.fill(qRgb(0, 0, 255));
    QImage lower(40, 40, QImage::Format_RGB32);
    lower.fill(qRgb(255, 0, 0));
    QImage upper(40, 40, QImage::Format_RGB32);
    upper.fill(qRgb(0, 255, 0));
    QImage glass(20, 20, QImage::Format_ARGB32_Premultiplied);
    glass.fill(qRgba(0, 0, 0, 0)); // fully clear: what is beneath shows
    QImage round(20, 20, QImage::Format_RGB32);
    round.fill(qRgb(255, 255, 255));
    const QList<WindowPicture> windows{
        {QPoint(10, 10), lower, {}},
        {QPoint(30, 10), upper, QRegion(0, 0, 40, 40)},
        {QPoint(35, 15), glass, {}},
        {QPoint(70, 30), round, QRegion(0, 0, 10, 20)}, // only its left half shows
    };
    const QImage desktop = composeDesktop(wallpaper, windows, QRect(5, 5, 90, 50));
    ASSERT_EQ(desktop.size(), QSize(90, 50));
    const struct {
        QPoint at; // on the root
        QRgb color;
        const char* what;
    } cases[] = {
        {{6, 6}, qRgb(0, 0, 255), "the wallpaper"},
        {{15, 15}, qRgb(255, 0, 0), "the lower window"},
        {{45, 45}, qRgb(0, 255, 0), "the upper window over the lower one"},
        {{40, 20}, qRgb(0, 255, 0), "a clear window shows what is beneath"},
        {{72, 32}, qRgb(255, 255, 255), "inside the shape"},
        {{85, 32}, qRgb(0, 0, 255), "outside the shape"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop.pixel(c.at - QPoint(5, 5)), c.color) << c.what;
    EXPECT_EQ(qAlpha(desktop.pixel(0, 0)), 255) << "the screen is opaque";
}

xcb_window_t mappedWindow(xcb_connection_t* c, xcb_window_t parent, QRect at, uint32_t pixel) {
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent, int16_t(at.x()), int16_t(at.y()),
                      uint16_t(at.width()), uint16_t(at.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &pixel);
    xcb_map_window(c, window);
    return window;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// A client of the test's own X server that redirects every top-level window, as a compositor
// does, so that each has a picture to read; the windows it made go with it.
class CompositingClient {
public:
    explicit CompositingClient(const PrivateXServer& server)
        : c(xcb_connect(server.display().c_str(), nullptr)) {
        if (!connected())
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::free(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
        xcb_composite_redirect_subwindows(c, root, XCB_COMPOSITE_REDIRECT_MANUAL);
    }
    ~CompositingClient() { xcb_disconnect(c); }
    CompositingClient(const CompositingClient&) = delete;
    CompositingClient& operator=(const CompositingClient&) = delete;

    bool connected() const { return !xcb_connection_has_error(c); }
    // A round trip: the server has done everything asked before.
    void sync() const { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    xcb_connection_t* const c;
    xcb_window_t root = 0;
};

// A window manager's frame around a client: the client is the child with WM_STATE, or with a
// wrapper between them (as KWin does) the grandchild.
xcb_window_t framedClient(xcb_connection_t* c, xcb_window_t root, QRect frame, uint32_t framePixel,
                          uint32_t clientPixel, bool wrapped = false) {
    const xcb_window_t outer = mappedWindow(c, root, frame, framePixel);
    const QRect inside(5, 15, frame.width() - 10, frame.height() - 20);
    const xcb_window_t parent = wrapped ? mappedWindow(c, outer, inside, clientPixel) : outer;
    const xcb_window_t client =
        mappedWindow(c, parent, wrapped ? QRect(QPoint(), inside.size()) : inside, clientPixel);
    const xcb_atom_t wmState = internAtom(c, "WM_STATE");
    const uint32_t normalState[2] = {1, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, client, wmState, wmState, 32, 2, normalState);
    return client;
}

// A wallpaper pixmap named on the root as wallpaper setters do: `size`, filled with `pixel`, its
// left half with `leftPixel`.
void setWallpaper(xcb_connection_t* c, xcb_window_t root, QSize size, uint32_t pixel, uint32_t leftPixel) {
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pixmap, root, uint16_t(size.width()), uint16_t(size.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t all{0, 0, uint16_t(size.width()), uint16_t(size.height())};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &leftPixel);
    const xcb_rectangle_t left{0, 0, uint16_t(size.width() / 2), uint16_t(size.height())};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &left);
    xcb_free_gc(c, gc);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, internAtom(c, "_XROOTPMAP_ID"), XCB_ATOM_PIXMAP, 32,
                        1, &pixmap);
}

// Composed from the windows' own pixmaps on a real server, redirected as a compositor does.
TEST(DesktopBeneath, LeavesOutOurWindowsAndTheFramesTheWindowManagerPutsThemIn) {
    PrivateXServer server(QSize(320, 200));
    if (server.display().empty())
        GTEST_SKIP() << "no Xvfb";
    const CompositingClient x(server);
    ASSERT_TRUE(x.connected());
    xcb_connection_t* const c = x.c;
    const xcb_window_t root = x.root;

    setWallpaper(c, root, QSize(320, 200), 0x808080, 0x808080);
    const xcb_window_t ourDialog = framedClient(c, root, QRect(20, 20, 100, 80), 0xff0000, 0x00ff00);
    const xcb_window_t ourWrapped = framedClient(c, root, QRect(180, 120, 100, 70), 0xff0000, 0x00ff00, true);
    framedClient(c, root, QRect(180, 20, 100, 80), 0x0000ff, 0xffffff); // another program's
    const xcb_window_t ourPanel = mappedWindow(c, root, QRect(20, 120, 100, 60), 0xffff00);
    x.sync();

    const std::optional<QImage> desktop =
        desktopBeneath(c, QRect(0, 0, 320, 200), {ourDialog, ourWrapped, ourPanel});
    ASSERT_TRUE(desktop);
    const QRgb nothing = qRgb(0x80, 0x80, 0x80); // the wallpaper
    EXPECT_EQ(desktop->pixel(70, 60), nothing) << "our dialog's client";
    EXPECT_EQ(desktop->pixel(22, 22), nothing) << "the frame around our dialog";
    EXPECT_EQ(desktop->pixel(70, 150), nothing) << "our own top-level";
    EXPECT_EQ(desktop->pixel(182, 122), nothing) << "the frame around our wrapped dialog";
    EXPECT_EQ(desktop->pixel(230, 60), qRgb(255, 255, 255)) << "another program's client";
    EXPECT_EQ(desktop->pixel(182, 22), qRgb(0, 0, 255)) << "its frame";
}

// The wallpaper shows where no window does, whole or as a repeated tile; without one the
// compositor paints something of its own there, and the still is left to the screen.
TEST(DesktopBeneath, PaintsTheWallpaperWhereNoWindowCoversIt) {
    PrivateXServer server(QSize(320, 200));
    if (server.display().empty())
        GTEST_SKIP() << "no Xvfb";
    for (const QSize size : {QSize(320, 200), QSize(16, 16), QSize()}) {
        SCOPED_TRACE(size.width());
        const CompositingClient x(server);
        ASSERT_TRUE(x.connected());
        xcb_connection_t* const c = x.c;
        const xcb_window_t root = x.root;
        if (size.isValid()) {
            setWallpaper(c, root, size, 0x808080, 0x204060);
        } else {
            xcb_delete_property(c, root, internAtom(c, "_XROOTPMAP_ID"));
        }
        mappedWindow(c, root, QRect(0, 0, 320, 100), 0xff0000);
        x.sync();

        const std::optional<QImage> desktop = desktopBeneath(c, QRect(0, 0, 320, 200), {});
        if (!size.isValid()) {
            EXPECT_FALSE(desktop);
            EXPECT_TRUE(desktopBeneath(c, QRect(0, 0, 320, 100), {})) << "none shows beneath the window";
            continue;
        }
        ASSERT_TRUE(desktop);
        EXPECT_EQ(desktop->pixel(10, 10), qRgb(255, 0, 0));
        // A tile repeats from the root's corner.
        for (const int x : {5, 150, 165, 300}) {
            const bool leftHalf = x % size.width() < size.width() / 2;
            EXPECT_EQ(desktop->pixel(x, 150), leftHalf ? qRgb(0x20, 0x40, 0x60) : qRgb(0x80, 0x80, 0x80))
                << x;
        }
    }
}

// Only what shows is read: a window wholly beneath an opaque one is left alone (here one the
// compositor does not redirect, which has no picture to read), one partly beneath shows its part.
TEST(DesktopBeneath, ReadsOnlyWhatShowsOfEachWindow) {
    PrivateXServer server(QSize(320, 200));
    if (server.display().empty())
        GTEST_SKIP() << "no Xvfb";
    const CompositingClient x(server);
    ASSERT_TRUE(x.connected());
    xcb_connection_t* const c = x.c;
    const xcb_window_t root = x.root;

    setWallpaper(c, root, QSize(320, 200), 0x808080, 0x808080);
    const xcb_window_t hidden = mappedWindow(c, root, QRect(30, 30, 60, 40), 0x00ff00);
    xcb_composite_unredirect_window(c, hidden, XCB_COMPOSITE_REDIRECT_MANUAL);
    mappedWindow(c, root, QRect(150, 100, 120, 80), 0x0000ff); // partly beneath the next
    mappedWindow(c, root, QRect(0, 0, 200, 150), 0xff0000);
    x.sync();

    const std::optional<QImage> desktop = desktopBeneath(c, QRect(0, 0, 320, 200), {});
    ASSERT_TRUE(desktop) << "the window without a picture is wholly covered";
    EXPECT_EQ(desktop->pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_EQ(desktop->pixel(160, 110), qRgb(255, 0, 0)) << "the top window over the other";
    EXPECT_EQ(desktop->pixel(250, 170), qRgb(0, 0, 255)) << "the part that shows";
    EXPECT_EQ(desktop->pixel(190, 170), qRgb(0, 0, 255));
    EXPECT_EQ(desktop->pixel(300, 20), qRgb(0x80, 0x80, 0x80));
}

// The window manager names itself on a check window, as EWMH asks.
void nameWindowManager(xcb_connection_t* c, xcb_window_t root, const QByteArray& name) {
    const xcb_window_t check = mappedWindow(c, root, QRect(-10, -10, 1, 1), 0);
    const xcb_atom_t supporting = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, supporting, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, internAtom(c, "_NET_WM_NAME"),
                        internAtom(c, "UTF8_STRING"), 8, uint32_t(name.size()), name.constData());
}

// KWin paints decorations in its compositor, not into the frames, and Mutter a background of
// its own: a still where they show is left to the screen (the overlay leaves it for a moment),
// one where none shows (a full-screen slide show) is composed.
TEST(DesktopBeneath, WhatOnlyTheCompositorPaintsLeavesTheStillToTheScreen) {
    PrivateXServer server(QSize(320, 200));
    if (server.display().empty())
        GTEST_SKIP() << "no Xvfb";
    const struct {
        const char* windowManager;
        QRect frame; // the client lies 5 pixels in, 15 below the frame's top
        bool composed;
    } cases[] = {
        {"KWin", QRect(20, 20, 100, 80), false},         {"KWin", QRect(-5, -15, 330, 220), true},
        {"Openbox", QRect(20, 20, 100, 80), true},       {"Mutter", QRect(20, 20, 100, 80), false},
        {"GNOME Shell", QRect(-5, -15, 330, 220), true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.windowManager);
        const CompositingClient x(server);
        ASSERT_TRUE(x.connected());
        xcb_connection_t* const c = x.c;
        const xcb_window_t root = x.root;
        nameWindowManager(c, root, k.windowManager);
        setWallpaper(c, root, QSize(320, 200), 0x808080, 0x808080);
        framedClient(c, root, k.frame, 0x000000, 0x00ff00, true);
        x.sync();
        EXPECT_EQ(desktopBeneath(c, QRect(0, 0, 320, 200), {}).has_value(), k.composed);
    }
}

} // namespace
} // namespace inkvale::test
