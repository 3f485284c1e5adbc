#pragma once

#include <QColor>
#include <QPixmap>

namespace inkvale {

// The settings window's own glyphs, in the toolbar's style: line drawings on a 24 x 24 grid with
// stroke width 1.5, round caps and joins.
enum class SettingsIcon {
    sun,
    moon,
    monitor,
    dotsVertical,
    dotsHorizontal,
    clipboard,
    folder,
    refresh,
    globe,
    book,     // the user guide
    question, // frequently asked questions
    headset,  // support
    document, // the licence agreement
    chevronRight,
    video, // the product's video channel
    people, // the product's social page
};

QPixmap settingsIconPixmap(SettingsIcon icon, QColor color, int logicalSize, qreal devicePixelRatio);

// Any SVG document drawn at `size` logical pixels, crisp on the given ratio.
QPixmap svgPixmap(const QByteArray& svg, QSize size, qreal devicePixelRatio);

} // namespace inkvale
