/*
 * Holds the toolbar's glyphs as SVG text and turns them into cached pixmaps. toolbarIconPixmap
 * looks in a shared cache and on a miss calls renderIcon, which gets its SVG from toolbarIconSvg,
 * which in turn wraps a body from glyphBody in a coloured root element. The cache has no lock and
 * holds QPixmaps, so pixmaps are to be requested on the GUI thread. getToolbarIconSvg stands
 * apart: it builds the logo with its own root element and two colours.
 */
#include "ui/toolbar/toolbar_icons.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace inkvale {

namespace {

// The glyphs' bodies. The root element gives every glyph its stroke, width, caps and joins; "{c}"
// stands for the colour where a glyph needs a filled dot.
QString glyphBody(ToolbarIcon icon) {
    // Coordinates lie in the 24 by 24 view box that toolbarIconSvg sets up. Adjacent raw strings
    // join into one text, so a path may run across two of them; the second part then begins with a
    // space to keep the numbers apart.
    switch (icon) {
    case ToolbarIcon::cursor:
        return QStringLiteral(
            R"(<path d="M5.5 3.5 V18.5 L9.4 14.8 L12 20.5 L14.5 19.4 L11.9 13.8 L17.2 13.5 Z"/>)");
    case ToolbarIcon::pen:
        return QStringLiteral(
            R"(<path d="M4 20 L5 15.5 L15.6 4.9 a2 2 0 0 1 2.8 0 l.7 .7 a2 2 0 0 1 0 2.8 L8.5 19 Z"/>)"
            R"(<path d="M13.5 7 L17 10.5"/>)");
    case ToolbarIcon::highlighter:
        return QStringLiteral(R"(<path d="M14.5 3.5 L20.5 9.5 L12 18 L6 12 Z"/>)"
                              R"(<path d="M6 12 L4.5 16.5 L7.5 19.5 L12 18"/>)"
                              R"(<path d="M3.5 21 H12"/>)");
    case ToolbarIcon::text:
        return QStringLiteral(R"(<path d="M5 6.5 V4.5 H19 V6.5"/><path d="M12 4.5 V19.5"/>)"
                              R"(<path d="M9 19.5 H15"/>)");
    // The end dots need a fill of their own, because the root's fill="none" would leave them as
    // rings. They also keep the root's stroke, so each reaches 1.2 + 0.75 = 1.95 units from its
    // centre.
    case ToolbarIcon::line:
        return QStringLiteral(R"(<path d="M5 19 L19 5"/><circle cx="5" cy="19" r="1.2" fill="{c}"/>)"
                              R"(<circle cx="19" cy="5" r="1.2" fill="{c}"/>)");
    case ToolbarIcon::rectangle:
        return QStringLiteral(R"(<rect x="3.5" y="6" width="17" height="12" rx="1.5"/>)");
    case ToolbarIcon::circle:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="8.5"/>)");
    case ToolbarIcon::ellipse:
        return QStringLiteral(R"(<ellipse cx="12" cy="12" rx="9.5" ry="6"/>)");
    case ToolbarIcon::arrow:
        return QStringLiteral(R"(<path d="M5 19 L19 5"/><path d="M10 5 H19 V14"/>)");
    case ToolbarIcon::eraser:
        return QStringLiteral(
            R"(<path d="M14 3.9 L20.1 10 L11.6 18.5 H7.6 L3.9 14.8 a1.4 1.4 0 0 1 0 -2 Z"/>)"
            R"(<path d="M8.6 9.3 L14.7 15.4"/><path d="M11.6 18.5 H20"/>)");
    case ToolbarIcon::whiteboard:
        return QStringLiteral(R"(<rect x="3" y="3.5" width="18" height="12.5" rx="1"/>)"
                              R"(<path d="M9.5 16 L7.5 21"/><path d="M14.5 16 L16.5 21"/>)"
                              R"(<path d="M7 12 L10 9 L12.5 11.5 L17 7"/>)");
    case ToolbarIcon::laser:
        return QStringLiteral(R"(<path d="M4 20 L13.5 10.5"/><path d="M12 9 L15 12"/>)"
                              R"(<path d="M17 3 V5.5"/><path d="M17 8.5 V11"/><path d="M13 7 H15.5"/>)"
                              R"(<path d="M18.5 7 H21"/><path d="M9.5 3.5 V5.5"/><path d="M8.5 4.5 H10.5"/>)"
                              R"(<path d="M19.5 14 V16"/><path d="M18.5 15 H20.5"/>)");
    case ToolbarIcon::undo:
        return QStringLiteral(R"(<path d="M9 13.5 L4.5 9 L9 4.5"/>)"
                              R"(<path d="M4.5 9 H14.5 a5.5 5.5 0 0 1 0 11 H11"/>)");
    // This is undo mirrored about x = 12: every absolute x becomes 24 - x, so 4.5 turns into 19.5
    // and 14.5 into 9.5, and the arc's sweep flag flips from 1 to 0. A change to one arrow has to
    // be mirrored in the other.
    case ToolbarIcon::redo:
        return QStringLiteral(R"(<path d="M15 13.5 L19.5 9 L15 4.5"/>)"
                              R"(<path d="M19.5 9 H9.5 a5.5 5.5 0 0 0 0 11 H13"/>)");
    case ToolbarIcon::clear:
        return QStringLiteral(
            R"(<path d="M4 6.5 H20"/><path d="M9 6.5 V4.5 a1 1 0 0 1 1 -1 h4 a1 1 0 0 1 1 1 V6.5"/>)"
            R"(<path d="M6 6.5 L7 19.5 a1.5 1.5 0 0 0 1.5 1.5 h7 a1.5 1.5 0 0 0 1.5 -1.5 L18 6.5"/>)"
            R"(<path d="M10 10.5 V17"/><path d="M14 10.5 V17"/>)");
    // The outline uses relative steps that have to add up: 2 + 2.5 + 1.5 + 6 + 1.5 + 2.5 + 2 = 18
    // to the right along the top and 2 + 14 + 2 = 18 back along the bottom. Altering one width
    // without its counterpart makes the closing Z draw a slanted left side.
    case ToolbarIcon::screenshot:
        return QStringLiteral(
            R"(<path d="M3 9 a2 2 0 0 1 2 -2 h2.5 l1.5 -2.5 h6 l1.5 2.5 h2.5 a2 2 0 0 1 2 2 v9)"
            R"( a2 2 0 0 1 -2 2 h-14 a2 2 0 0 1 -2 -2 Z"/><circle cx="12" cy="13" r="3.5"/>)");
    case ToolbarIcon::regionCapture:
        return QStringLiteral(
            R"(<path d="M3 7.5 V4 a1 1 0 0 1 1 -1 H7.5"/><path d="M16.5 3 H20 a1 1 0 0 1 1 1 V7.5"/>)"
            R"(<path d="M21 16.5 V20 a1 1 0 0 1 -1 1 H16.5"/>)"
            R"(<path d="M7.5 21 H4 a1 1 0 0 1 -1 -1 V16.5"/>)"
            R"(<path d="M7 10 h1.5 l1 -1.5 h5 l1 1.5 H17 a1 1 0 0 1 1 1 v5 a1 1 0 0 1 -1 1 H7)"
            R"( a1 1 0 0 1 -1 -1 v-5 a1 1 0 0 1 1 -1 Z"/><circle cx="12" cy="13.5" r="2"/>)");
    case ToolbarIcon::privacy:
        return QStringLiteral(
            R"(<path d="M12 3 C12 3 5.5 10 5.5 14.5 a6.5 6.5 0 0 0 13 0 C18.5 10 12 3 12 3 Z"/>)"
            R"(<path d="M12 3 V21"/><path d="M12 7.5 L7.4 12.1"/><path d="M12 11.5 L6.8 16.7"/>)"
            R"(<path d="M12 15.5 L8.6 18.9"/>)");
    // Round caps lengthen every dash of the frame by half the stroke width at both ends, so a dash
    // of 2.5 shows as 4 and a gap of 2.5 as 1. At a stroke width of 2.5 the gaps would close.
    case ToolbarIcon::magnifier:
        return QStringLiteral(
            R"(<rect x="2.5" y="2.5" width="19" height="19" rx="3" stroke-dasharray="2.5 2.5"/>)"
            R"(<circle cx="10.5" cy="10.5" r="4.5"/><path d="M13.8 13.8 L17.5 17.5"/>)"
            R"(<path d="M10.5 8.5 V12.5"/><path d="M8.5 10.5 H12.5"/>)");
    // The outline is symmetric about 12 on both axes: 18.7 9.5 has its partners in 18.7 14.5, 5.3
    // 14.5 and 5.3 9.5. Moving a corner of one tooth means moving its partners too.
    case ToolbarIcon::gear:
        return QStringLiteral(
            R"(<path d="M18.7 9.5 L21.3 9.9 L21.3 14.1 L18.7 14.5 L18.6 15 L20 17.1 L17.1 20)"
            R"( L15 18.6 L14.5 18.7 L14.1 21.3 L9.9 21.3 L9.5 18.7 L9 18.6 L6.9 20 L4 17.1)"
            R"( L5.4 15 L5.3 14.5 L2.7 14.1 L2.7 9.9 L5.3 9.5 L5.4 9 L4 6.9 L6.9 4 L9 5.4)"
            R"( L9.5 5.3 L9.9 2.7 L14.1 2.7 L14.5 5.3 L15 5.4 L17.1 4 L20 6.9 L18.6 9 Z"/>)"
            R"(<circle cx="12" cy="12" r="3"/>)");
    // With stroke="none" the dot keeps its radius of exactly 1; the inherited stroke would swell
    // it to 1.75.
    case ToolbarIcon::info:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M12 11 V16.5"/>)"
                              R"(<circle cx="12" cy="7.8" r="1" fill="{c}" stroke="none"/>)");
    case ToolbarIcon::help:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="9"/>)"
                              R"(<path d="M9.6 9.5 a2.5 2.5 0 1 1 3.4 2.3 c-.7 .3 -1 .8 -1 1.5 v.7"/>)"
                              R"(<circle cx="12" cy="16.8" r="1" fill="{c}" stroke="none"/>)");
    case ToolbarIcon::hide:
        return QStringLiteral(R"(<path d="M2.5 12 C5 7.3 8.3 5 12 5 C15.7 5 19 7.3 21.5 12)"
                              R"( C19 16.7 15.7 19 12 19 C8.3 19 5 16.7 2.5 12 Z"/>)"
                              R"(<circle cx="12" cy="12" r="3"/><path d="M4 4 L20 20"/>)");
    case ToolbarIcon::exit:
        return QStringLiteral(R"(<path d="M13.5 4 H6 a1 1 0 0 0 -1 1 V19 a1 1 0 0 0 1 1 H13.5"/>)"
                              R"(<path d="M10 12 H20.5"/><path d="M17.5 9 L20.5 12 L17.5 15"/>)");
    case ToolbarIcon::eyedropper:
        return QStringLiteral(
            R"(<path d="M13.5 7.5 L16.9 4.1 a2 2 0 0 1 2.8 0 l.2 .2 a2 2 0 0 1 0 2.8 L16.5 10.5"/>)"
            R"(<path d="M11.5 6.5 L17.5 12.5"/>)"
            R"(<path d="M14.5 9.5 L7.2 16.8 a2 2 0 0 0 -.5 .9 L6 20 L8.3 19.3 a2 2 0 0 0 .9 -.5)"
            R"( L16.5 11.5"/><path d="M4 20 H6"/>)");
    case ToolbarIcon::check:
        return QStringLiteral(R"(<path d="M5 12.5 L10 17.5 L19 7"/>)");
    // The widths given on the lines override the root's 1.5, which is what sets the three apart.
    case ToolbarIcon::strokeWidth:
        return QStringLiteral(
            R"(<path d="M4 6 H20" stroke-width="1"/><path d="M4 11.5 H20" stroke-width="2"/>)"
            R"(<path d="M4 17.5 H20" stroke-width="3.5"/>)");
    case ToolbarIcon::palette:
        return QStringLiteral(
            R"(<path d="M12 3 a9 9 0 0 0 0 18 c1.1 0 1.8 -.8 1.8 -1.7 c0 -.5 -.2 -.9 -.5 -1.2)"
            R"( c-.3 -.3 -.5 -.7 -.5 -1.2 c0 -.9 .8 -1.7 1.7 -1.7 H16.5 a4.5 4.5 0 0 0 4.5 -4.5)"
            R"( C21 6.6 17 3 12 3 Z"/><circle cx="7.5" cy="11.5" r="1.2" fill="{c}" stroke="none"/>)"
            R"(<circle cx="9.5" cy="7.5" r="1.2" fill="{c}" stroke="none"/>)"
            R"(<circle cx="14.5" cy="7.5" r="1.2" fill="{c}" stroke="none"/>)"
            R"(<circle cx="17" cy="11" r="1.2" fill="{c}" stroke="none"/>)");
    // The keys are strokes one unit long; the round caps stretch them to 2.5 by 1.5, so they read
    // as small pills.
    case ToolbarIcon::keyboard:
        return QStringLiteral(R"(<rect x="2.5" y="6" width="19" height="12" rx="2"/>)"
                              R"(<path d="M6 10 H7"/><path d="M9.5 10 H10.5"/><path d="M13.5 10 H14.5"/>)"
                              R"(<path d="M17 10 H18"/><path d="M8.5 14 H15.5"/>)");
    case ToolbarIcon::orientation:
        return QStringLiteral(R"(<rect x="3" y="14" width="11" height="6" rx="1.5"/>)"
                              R"(<rect x="16" y="3" width="5" height="11" rx="1.5"/>)"
                              R"(<path d="M5 11 C5 7 7.5 5 11.5 5"/><path d="M9.5 3 L11.5 5 L9.5 7"/>)");
    }
    // A value without a case yields an empty body, which renders as a fully transparent icon.
    return {};
}

QString svgColor(QColor color) {
    // This form leaves the alpha out; toolbarIconSvg writes it as separate opacity attributes.
    return color.name(QColor::HexRgb);
}

// The key has to hold everything that renderIcon's result depends on, or one icon would be served
// in place of another. The pixel count is absent because it is computed from the size and the
// ratio.
struct IconKey {
    ToolbarIcon icon;
    QRgb color;
    int logicalSize;
    int ratioPercent; // ratios such as 1.25 and 1.5 compare exactly once scaled

    friend bool operator==(const IconKey&, const IconKey&) = default;
};

// The defaulted comparison picks up a new field by itself, but this hash covers only what is
// listed here. The icon is hashed as its integer value.
size_t qHash(const IconKey& key, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(key.icon), key.color, key.logicalSize, key.ratioPercent);
}

// A button animating its colour would otherwise add an entry per frame; the bound keeps the
// cache to a few toolbars' worth of icons.
constexpr int iconCacheEntries = 512;

// Entries are inserted at the default cost of 1, so the limit counts icons rather than bytes, and
// the least recently used ones go first when it is reached. The cache is created on first use.
QCache<IconKey, QPixmap>& iconCache() {
    static QCache<IconKey, QPixmap> cache(iconCacheEntries);
    return cache;
}

QPixmap renderIcon(ToolbarIcon icon, QColor color, int pixels, qreal devicePixelRatio) {
    // The glyph is rendered opaque and faded as a whole afterwards: the SVG renderer applies
    // opacity per element, which would darken every place where two strokes cross.
    QColor opaque = color;
    opaque.setAlpha(255);
    QSvgRenderer renderer(toolbarIconSvg(icon, opaque).toUtf8());
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the glyph covers only a part of them.
    image.fill(Qt::transparent);
    {
        // The block ends this painter before the image is read below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    // An opaque colour needs no second pass. Otherwise the finished glyph is drawn once at the
    // colour's opacity: at one half, a crossing of two strokes comes out at 0.5 like the rest,
    // where blending the strokes one by one would give 1 - 0.5 * 0.5 = 0.75.
    if (color.alpha() < 255) {
        QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(color.alphaF());
        painter.drawImage(0, 0, image);
        // Painting on the faded image has to be over before it is assigned, as the painter would
        // otherwise still be active on it.
        painter.end();
        image = faded;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // The ratio tells Qt how large the pixmap is meant to appear: 36 pixels at 1.5 occupy 24
    // logical units. Without it the icon would be drawn at 36.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace

const std::array<ToolbarIcon, toolbarIconCount>& allToolbarIcons() {
    static const std::array<ToolbarIcon, toolbarIconCount> icons = [] {
        std::array<ToolbarIcon, toolbarIconCount> all{};
        // The cast relies on the enumerators running from 0 to toolbarIconCount - 1 without gaps.
        // The array is filled on the first call, and the returned reference stays good until the
        // program ends.
        for (int i = 0; i < toolbarIconCount; ++i)
            all[i] = static_cast<ToolbarIcon>(i);
        return all;
    }();
    return icons;
}

ToolbarIcon toolbarIconForTool(DrawingTool tool) {
    switch (tool) {
    case DrawingTool::freehand:
        return ToolbarIcon::pen;
    case DrawingTool::line:
        return ToolbarIcon::line;
    case DrawingTool::rectangle:
        return ToolbarIcon::rectangle;
    case DrawingTool::circle:
        return ToolbarIcon::circle;
    case DrawingTool::ellipse:
        return ToolbarIcon::ellipse;
    case DrawingTool::arrow:
        return ToolbarIcon::arrow;
    case DrawingTool::highlighter:
        return ToolbarIcon::highlighter;
    case DrawingTool::text:
        return ToolbarIcon::text;
    case DrawingTool::cursor:
        return ToolbarIcon::cursor;
    case DrawingTool::laserPointer:
        return ToolbarIcon::laser;
    case DrawingTool::magnifier:
        return ToolbarIcon::magnifier;
    case DrawingTool::eraser:
        return ToolbarIcon::eraser;
    case DrawingTool::strokeWidth:
        return ToolbarIcon::strokeWidth;
    case DrawingTool::undo:
        return ToolbarIcon::undo;
    case DrawingTool::redo:
        return ToolbarIcon::redo;
    case DrawingTool::clear:
        return ToolbarIcon::clear;
    case DrawingTool::screenshotFull:
        return ToolbarIcon::screenshot;
    case DrawingTool::screenshotRegion:
        return ToolbarIcon::regionCapture;
    // Three tools share one glyph, so the way from icon back to tool is not unique.
    case DrawingTool::quickColors:
    case DrawingTool::colorPicker:
    case DrawingTool::settingsColors:
        return ToolbarIcon::palette;
    case DrawingTool::settingsTools:
        return ToolbarIcon::gear;
    case DrawingTool::settingsShortcuts:
        return ToolbarIcon::keyboard;
    case DrawingTool::whiteboard:
        return ToolbarIcon::whiteboard;
    case DrawingTool::settingsOrientation:
        return ToolbarIcon::orientation;
    case DrawingTool::blur:
        return ToolbarIcon::privacy;
    }
    // Only a value that has no case above gets here; it shows the pen rather than nothing.
    return ToolbarIcon::pen;
}

QString toolbarIconSvg(ToolbarIcon icon, QColor color) {
    const QString rgb = svgColor(color);
    QString opacity;
    // Both attributes take the same number, since one arg fills each %1. Alpha 128 is written as
    // 0.502. The leading space separates them from the attribute before, and for an opaque colour
    // the string stays empty and adds nothing. renderIcon passes an opaque colour, so they appear
    // only when this function is called directly with a translucent one.
    if (color.alpha() < 255)
        opacity = QStringLiteral(R"( stroke-opacity="%1" fill-opacity="%1")").arg(color.alphaF(), 0, 'g', 3);
    QString body = glyphBody(icon);
    // The dots' colour goes in before the body is wrapped; glyphs without the mark pass through
    // unchanged.
    body.replace(QStringLiteral("{c}"), rgb);
    return QStringLiteral(
               R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24")"
               R"( fill="none" stroke="%1" stroke-width="1.5" stroke-linecap="round")"
               R"( stroke-linejoin="round"%2>%3</svg>)")
        .arg(rgb, opacity, body);
}

QPixmap toolbarIconPixmap(ToolbarIcon icon, QColor color, int logicalSize, qreal devicePixelRatio) {
    // Written as a negation so that NaN is caught too, which a test for <= 0 would let through.
    if (!(devicePixelRatio > 0))
        devicePixelRatio = 1;
    // Rounded to the nearest whole pixel: size 19 at ratio 1.25 is 23.75 and becomes 24.
    const int pixels = static_cast<int>(std::lround(logicalSize * devicePixelRatio));
    // A size of zero or less ends in a null pixmap, before it can reach the cache or a painter.
    if (pixels < 1)
        return {};
    // rgba() includes the alpha, so a faded and a solid version of the same icon have entries of
    // their own.
    const IconKey key{icon, color.rgba(), logicalSize, static_cast<int>(std::lround(devicePixelRatio * 100))};
    // The cache owns the object behind this pointer and may delete it on a later insert, so a copy
    // is returned at once. Such a copy shares the pixels and costs little.
    if (const QPixmap* cached = iconCache().object(key))
        return *cached;
    QPixmap pixmap = renderIcon(icon, color, pixels, devicePixelRatio);
    // The cache takes ownership of the heap copy and is free to evict it; the caller gets the
    // local pixmap, which does not depend on that.
    iconCache().insert(key, new QPixmap(pixmap));
    return pixmap;
}

QString getToolbarIconSvg(bool dark, QRgb accent) {
    // This colour fills both %1 marks below, the pen's body and its tip, while the accent goes
    // only to the ring.
    const QString foreground = dark ? QStringLiteral("#F9FAFB") : QStringLiteral("#1F2937");
    // The mask removes the alpha so that at most six digits remain, and the padding keeps leading
    // zeros: 0xFF00AAFF becomes #00AAFF, where without padding it would shrink to #AAFF and name a
    // different colour or none.
    const QString ring = QStringLiteral("#%1").arg(accent & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    // The pen tip points up; the handle turns the whole mark half a turn while the toolbar is open.
    return QStringLiteral(
               R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24")"
               R"( fill="none" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">)"
               R"(<path d="M8.5 17.5 L10 11 H14 L15.5 17.5 Z" stroke="%1"/>)"
               R"(<path d="M10 11 L12 6 L14 11" stroke="%1"/>)"
               R"(<circle cx="12" cy="12" r="11" stroke="%2"/>)"
               R"(</svg>)")
        .arg(foreground, ring);
}

} // namespace inkvale
