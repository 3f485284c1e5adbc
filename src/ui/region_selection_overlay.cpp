/*
 * Turns a left-button drag into a rectangle and paints it as a hole in a dark layer. A press
 * records only m_pressAt; the first move beyond tapSlop starts the selection, and the release
 * either reports the rectangle or clears it. m_start and m_end change only through setPoints(),
 * which asks for a repaint when the selection differs. A release without a drag ends in onCancel,
 * as Escape does.
 */
#include "ui/region_selection_overlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace inkvale {

namespace {
const QColor dimming(0, 0, 0, 128);
const QColor border(0xFF448AFFu);
const QColor labelBackground(0, 0, 0, 138);
constexpr double labelAbove = 20;

QFont labelFont() {
    QFont font;
    font.setPixelSize(12);
    return font;
}
} // namespace

RegionSelectionOverlay::RegionSelectionOverlay(Inputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)) {
    // Without this the area left unpainted in paintEvent() would not show the desktop.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
}

std::optional<EdgeRect> RegionSelectionOverlay::selection() const {
    if (!m_start || !m_end)
        return std::nullopt;
    return EdgeRect::fromCorners(*m_start, *m_end);
}

QString RegionSelectionOverlay::sizeLabel(const EdgeRect& rect) {
    return QStringLiteral("%1 x %2")
        .arg(qint64(std::trunc(rect.width())))
        .arg(qint64(std::trunc(rect.height())));
}

void RegionSelectionOverlay::setPoints(std::optional<QPointF> start, std::optional<QPointF> end) {
    // Taken before the points change, because selection() reads them.
    const auto before = selection();
    m_start = start;
    m_end = end;
    if (selection() != before)
        update();
}

void RegionSelectionOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the first frame, so that Escape reaches the layer even when a shortcut started it
    // while another program had the keyboard.
    QPointer<RegionSelectionOverlay> self(this);
    // The timer fires from the event loop, by which time the layer may be hidden again; it must
    // not take the keyboard then.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible())
            return;
        self->activateWindow();
        self->setFocus(Qt::OtherFocusReason);
    });
}

void RegionSelectionOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto rect = selection();
    if (!rect) {
        p.fillRect(this->rect(), dimming);
        return;
    }
    const QRectF cut = rect->toRectF();
    QPainterPath dimmed;
    dimmed.addRect(QRectF(this->rect()));
    QPainterPath hole;
    hole.addRect(cut);
    // The hole is cut from the path, not painted over, so no dimming ever lands inside it.
    p.fillPath(dimmed.subtracted(hole), dimming);

    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cut);

    const QString label = sizeLabel(*rect);
    p.setFont(labelFont());
    const QFontMetricsF metrics(labelFont());
    // The text gets 4 pixels of room on the left and right and 2 above and below, as it is centred
    // in the box.
    const QRectF box(cut.left(), cut.top() - labelAbove, metrics.horizontalAdvance(label) + 8,
                     metrics.height() + 4);
    p.fillRect(box, labelBackground);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, label);
}

void RegionSelectionOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressAt = event->position();
    m_dragging = false;
}

void RegionSelectionOverlay::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!m_pressAt)
        return;
    const QPointF at = event->position();
    if (!m_dragging) {
        // The distance is the sum of both axes: a move by (1, 1) gives 2 and is still a tap, one
        // by (2, 1) gives 3 and starts the drag.
        if ((at - *m_pressAt).manhattanLength() <= tapSlop)
            return;
        // The rectangle starts where the button went down, not where the move was noticed.
        m_dragging = true;
        setPoints(*m_pressAt, *m_pressAt);
        if (m_inputs.onSelectingChanged)
            m_inputs.onSelectingChanged(true);
    }
    setPoints(m_start, at);
}

void RegionSelectionOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return;
    m_pressAt.reset();
    if (!std::exchange(m_dragging, false)) {
        if (m_inputs.onCancel)
            m_inputs.onCancel();
        return;
    }
    setPoints(m_start, event->position());
    // The callback may delete this layer, so the guard is checked before any member is read again.
    QPointer<RegionSelectionOverlay> self(this);
    if (m_inputs.onSelectingChanged)
        m_inputs.onSelectingChanged(false);
    if (!self)
        return;
    const auto rect = selection();
    // Both sides must be longer than the limit: 5 by 200 is refused, 6 by 6 is reported. A
    // reported rectangle stays on display, as the points are kept.
    if (rect && rect->width() > minimumSide && rect->height() > minimumSide) {
        if (m_inputs.onRegionSelected)
            m_inputs.onRegionSelected(*rect);
        return;
    }
    // Too small to be meant: dim everything again and let the user drag anew.
    setPoints(std::nullopt, std::nullopt);
}

void RegionSelectionOverlay::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (event->key() == Qt::Key_Escape && m_inputs.onCancel)
        m_inputs.onCancel();
}

} // namespace inkvale
