/*
 * Draws the preset colours as a grid of squares and reports a pressed one through onPicked.
 * Painting, the pointer's shape and presses all take their positions from
 * ColorPresetGridLayout::itemRect with the widget's width, so what is drawn and what reacts stay
 * in step. A press does not change the grid's own choice: that arrives through setCurrentColor,
 * which notes the preset being left and restarts the transition. paintEvent then asks
 * selectedWeight how strongly to mark each square.
 */
#include "ui/toolbar/color_preset_grid.h"

#include "ui/toolbar/box_shadow.h"
#include "ui/toolbar/color_rules.h"
#include "ui/toolbar/toolbar_icons.h"

#include <QMouseEvent>
#include <QPainter>

namespace inkvale {

namespace {
constexpr qreal cornerRadius = 6;
constexpr qreal selectedBorder = 2.5;
constexpr int checkSize = 14;
// The grid is laid out for the panel's content width; this is its width when nobody says.
constexpr qreal defaultWidth = 140;

// Rounds up, so a partly filled last row still counts: 32 presets give (32 + 3) / 4 = 8 rows, and
// 33 would give 9.
int rows() {
    return int((toolbarPresetColors().size() + ColorPresetGridLayout::columns - 1) /
               ColorPresetGridLayout::columns);
}
} // namespace

QRectF ColorPresetGridLayout::itemRect(int index, qreal width) {
    // Four squares leave five equal spaces. At a width of 140 each is (140 - 104) / 5 = 7.2, so
    // index 5, in row 1 and column 1, starts at x = 7.2 + 33.2 = 40.4 and y = 30. Below a width of
    // 104 the space turns negative and the squares overlap.
    const qreal space = (width - columns * itemSize) / (columns + 1);
    const int row = index / columns;
    const int column = index % columns;
    return QRectF(space + column * (itemSize + space), row * (itemSize + rowGap), itemSize, itemSize);
}

qreal ColorPresetGridLayout::height() {
    // Eight rows give 8 * 26 + 7 * 4 = 236, a whole number, so the casts to int in this file cut
    // nothing off.
    return rows() * itemSize + (rows() - 1) * rowGap;
}

std::optional<int> ColorPresetGridLayout::indexAt(QPointF p, qreal width) {
    const int count = int(toolbarPresetColors().size());
    for (int i = 0; i < count; ++i)
        if (itemRect(i, width).contains(p))
            return i;
    return std::nullopt;
}

ColorPresetGrid::ColorPresetGrid(QRgb current, const ToolbarLook& look, std::function<void(QRgb)> onPicked,
                                 QWidget* parent)
    : QWidget(parent), m_current(current), m_look(look), m_onPicked(std::move(onPicked)), m_transition(this) {
    // Without tracking, move events would come only while a button is held, and the cursor would
    // not change on hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(ColorPresetGridLayout::height()));
}

QSize ColorPresetGrid::sizeHint() const {
    return QSize(int(defaultWidth), int(ColorPresetGridLayout::height()));
}

void ColorPresetGrid::setCurrentColor(QRgb current) {
    if (current == m_current)
        return;
    // Has to be worked out before m_current is overwritten. An old colour that is not a preset
    // gives none, and then no square fades out.
    m_previousIndex = indexOf(m_current);
    m_current = current;
    m_transition.restart();
    update();
}

// Compares the alpha too, and the presets are all fully opaque, so a translucent colour matches
// none of them.
std::optional<int> ColorPresetGrid::indexOf(QRgb color) const {
    const auto presets = toolbarPresetColors();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i] == color)
            return int(i);
    return std::nullopt;
}

// The new choice gains what the old one loses: at a progress of 0.25 they weigh 0.25 and 0.75. An
// empty index equals no preset, so a colour outside the grid adds nothing.
qreal ColorPresetGrid::selectedWeight(int index) const {
    const qreal t = m_transition.progress();
    qreal weight = 0;
    if (indexOf(m_current) == index)
        weight += t;
    if (m_previousIndex == index)
        weight += 1 - t;
    return std::min<qreal>(weight, 1);
}

void ColorPresetGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto presets = toolbarPresetColors();
    const QColor accent = QColor::fromRgb(m_look.accent);
    const qreal dpr = devicePixelRatioF();

    for (size_t i = 0; i < presets.size(); ++i) {
        const QRgb color = presets[i];
        const QRectF box = ColorPresetGridLayout::itemRect(int(i), width());
        const qreal weight = selectedWeight(int(i));
        // Painted before the square, so that the fill covers the middle of the glow.
        if (weight > 0)
            paintBoxShadow(p, box, cornerRadius, BoxShadow{m_look.accentAt(0.4 * weight), 6, 0, {}});

        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(color));
        p.drawRoundedRect(box, cornerRadius, cornerRadius);

        // The unchosen border: only pure white needs one to show its edge on a white panel.
        const QColor plain = color == 0xFFFFFFFF ? ToolbarLook::whiteSwatchBorder() : QColor(Qt::transparent);
        QColor borderColor = mixColors(plain, accent, weight);
        const qreal borderWidth = mixValues(1, selectedBorder, weight);
        if (borderColor.alpha() > 0) {
            // Half the pen's width inwards keeps the whole border inside the square: at 2.5 wide
            // the inset is 1.25 and the corner radius drops from 6 to 4.75.
            const qreal inset = borderWidth / 2;
            p.setPen(QPen(borderColor, borderWidth));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                              cornerRadius - inset);
        }
        if (weight > 0) {
            const QPixmap check =
                toolbarIconPixmap(ToolbarIcon::check, checkMarkColor(color), checkSize, dpr);
            p.setOpacity(weight);
            p.drawPixmap(QPointF(box.center().x() - checkSize / 2.0, box.center().y() - checkSize / 2.0),
                         check);
            // Without this reset the squares that follow would be painted at the check mark's
            // opacity.
            p.setOpacity(1);
        }
    }
}

void ColorPresetGrid::mouseMoveEvent(QMouseEvent* event) {
    const bool overItem = ColorPresetGridLayout::indexAt(event->position(), width()).has_value();
    setCursor(overItem ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ColorPresetGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Accepted before the lookup, so a left press in a gap also ends here and does not travel on
    // to the parent.
    event->accept();
    const std::optional<int> index = ColorPresetGridLayout::indexAt(event->position(), width());
    if (!index)
        return;
    // A copy: picking closes the panel this grid lives in.
    if (auto onPicked = m_onPicked)
        onPicked(toolbarPresetColors()[size_t(*index)]);
}

} // namespace inkvale
