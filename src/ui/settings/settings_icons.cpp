/*
 * Turns small line drawings held as SVG text into pixmaps for a given screen ratio. An icon's
 * shapes are looked up, wrapped in a document that supplies colour and line style, and passed to
 * the general SVG painter, which takes other documents as well. Nothing is cached: each call
 * parses and paints again.
 */
#include "ui/settings/settings_icons.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace inkvale {

namespace {

// Bare shapes with no colour or line width of their own; they inherit both from the root element
// that settingsIconPixmap puts around them.
QString body(SettingsIcon icon) {
    switch (icon) {
    case SettingsIcon::sun:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="4"/><path d="M12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"/>)");
    case SettingsIcon::moon:
        return QStringLiteral(R"(<path d="M20 14.5A8 8 0 0 1 9.5 4a8 8 0 1 0 10.5 10.5z"/>)");
    case SettingsIcon::monitor:
        return QStringLiteral(R"(<rect x="3" y="4" width="18" height="12" rx="2"/><path d="M8 20h8M12 16v4"/>)");
    case SettingsIcon::dotsVertical:
        return QStringLiteral(R"(<circle cx="12" cy="5" r="1.5"/><circle cx="12" cy="12" r="1.5"/><circle cx="12" cy="19" r="1.5"/>)");
    case SettingsIcon::dotsHorizontal:
        return QStringLiteral(R"(<circle cx="5" cy="12" r="1.5"/><circle cx="12" cy="12" r="1.5"/><circle cx="19" cy="12" r="1.5"/>)");
    case SettingsIcon::clipboard:
        return QStringLiteral(R"(<rect x="5" y="4" width="14" height="17" rx="2"/><rect x="9" y="2.5" width="6" height="3.5" rx="1"/><path d="M9 11h6M9 15h4"/>)");
    case SettingsIcon::folder:
        return QStringLiteral(R"(<path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/>)");
    case SettingsIcon::refresh:
        return QStringLiteral(R"(<path d="M20 11a8 8 0 1 0-2.3 5.7"/><path d="M20 4v7h-7"/>)");
    case SettingsIcon::globe:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M3 12h18M12 3c2.5 2.7 3.5 5.7 3.5 9s-1 6.3-3.5 9c-2.5-2.7-3.5-5.7-3.5-9s1-6.3 3.5-9z"/>)");
    case SettingsIcon::book:
        return QStringLiteral(R"(<path d="M4 5.5A2.5 2.5 0 0 1 6.5 3H20v15H6.5A2.5 2.5 0 0 0 4 20.5z"/><path d="M4 20.5A2.5 2.5 0 0 0 6.5 23H20v-5"/>)");
    case SettingsIcon::question:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7v.5"/><circle cx="12" cy="17" r=".6"/>)");
    case SettingsIcon::headset:
        return QStringLiteral(R"(<path d="M4 14v-2a8 8 0 0 1 16 0v2"/><rect x="3" y="14" width="4" height="6" rx="1.5"/><rect x="17" y="14" width="4" height="6" rx="1.5"/>)");
    case SettingsIcon::document:
        return QStringLiteral(R"(<path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z"/><path d="M14 3v5h5M9 13h6M9 17h6"/>)");
    case SettingsIcon::chevronRight:
        return QStringLiteral(R"(<path d="M9 6l6 6-6 6"/>)");
    case SettingsIcon::video:
        return QStringLiteral(R"(<rect x="2.5" y="5.5" width="19" height="13" rx="3.5"/><path d="M10 9.5v5l4.5-2.5z"/>)");
    case SettingsIcon::people:
        return QStringLiteral(R"(<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20a6.5 6.5 0 0 1 13 0"/><path d="M16 4.5a3.5 3.5 0 0 1 0 7M18 14a6.5 6.5 0 0 1 3.5 6"/>)");
    }
    // A value outside the enum gets no shapes and ends up as a fully transparent pixmap.
    return {};
}

} // namespace

QPixmap svgPixmap(const QByteArray& svg, QSize size, qreal devicePixelRatio) {
    // Written as a negation so that NaN falls back to 1, as zero and negative ratios do.
    if (!(devicePixelRatio > 0))
        devicePixelRatio = 1;
    // Allocated in device pixels: 15 logical at ratio 1.5 is 22.5, rounded to 23.
    QPixmap pixmap(QSize(std::lround(size.width() * devicePixelRatio), std::lround(size.height() * devicePixelRatio)));
    // An empty size gives a null pixmap, which a painter cannot be started on.
    if (pixmap.isNull())
        return pixmap;
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Stretches the drawing over the whole pixmap; a document that fails to parse leaves it
    // transparent.
    renderer.render(&p);
    p.end();
    // Set after painting, so the steps above work in plain device pixels; 30 of them at ratio 1.5
    // now count as 20 logical.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QPixmap settingsIconPixmap(SettingsIcon icon, QColor color, int logicalSize, qreal devicePixelRatio) {
    // The hex name drops alpha, so that travels separately as the stroke's opacity: red at alpha
    // 128 becomes #ff0000 and about 0.5. The line width scales with the icon: 1.5 on the grid is 1
    // logical pixel at size 16.
    const QString svg =
        QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24")"
                       R"( fill="none" stroke="%1" stroke-opacity="%2" stroke-width="1.5" stroke-linecap="round")"
                       R"( stroke-linejoin="round">%3</svg>)")
            .arg(color.name(QColor::HexRgb))
            .arg(color.alphaF())
            .arg(body(icon));
    return svgPixmap(svg.toUtf8(), QSize(logicalSize, logicalSize), devicePixelRatio);
}

} // namespace inkvale
