#include "ui/whiteboard_background.h"

#include "base/log.h"
#include "models/display_query.h"
#include "models/settings_state.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <exception>

namespace inkvale {

namespace {

const QString allDisplays = QStringLiteral("all");

} // namespace

WhiteboardBackground::WhiteboardBackground(SettingsState& settings, const DisplayQuery& displays,
                                           QWidget* parent)
    : QWidget(parent), m_settings(settings), m_displays(displays),
      m_color(settings.values().whiteboardColor) {
    setAttribute(Qt::WA_NoSystemBackground);
    // Starts inactive: invisible, and every click goes to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade.setDuration(fadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
        emit boardChanged();
    });
    connect(&m_settings, &SettingsState::changed, this, &WhiteboardBackground::chooseRects);
    chooseRects();
}

void WhiteboardBackground::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    // Input passes through at once; only the look takes its time.
    setAttribute(Qt::WA_TransparentForMouseEvents, !active);
    m_fade.stop();
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(active ? 1.0 : 0.0);
    m_fade.start();
}

void WhiteboardBackground::setColor(QRgb color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit boardChanged();
}

void WhiteboardBackground::setFadeTimeForTest(int ms) {
    if (m_fade.state() == QAbstractAnimation::Running)
        m_fade.pause();
    m_fade.setCurrentTime(ms);
    m_opacity = m_fade.currentValue().toDouble();
    update();
    emit boardChanged();
}

void WhiteboardBackground::chooseRects() {
    const Settings& values = m_settings.values();
    const QStringList& selection = values.whiteboardMonitorIds;
    const int refreshCount = values.displayRefreshCounter;
    if (m_result && selection == m_lastSelection && refreshCount == m_lastRefreshCount)
        return;
    m_lastSelection = selection;
    m_lastRefreshCount = refreshCount;
    if (selection.contains(allDisplays))
        m_result = QList<BoardRect>{BoardRect{}};
    else
        // The service answers at once, so the query finishes here and the board is never seen
        // waiting for it.
        m_result = queryDisplays(selection);
    rebuild();
}

QList<WhiteboardBackground::BoardRect> WhiteboardBackground::queryDisplays(const QStringList& selection) {
    const QList<BoardRect> wholeWindow{BoardRect{}};
    try {
        const QList<EdgeRect> bounds = m_displays.getAllDisplayBounds();
        const QPointF offset = m_displays.getTotalOffset();

        QList<BoardRect> rects;
        for (const QString& entry : selection) {
            bool isNumber = false;
            const qlonglong index = entry.toLongLong(&isNumber, 10);
            if (!isNumber || index < 0 || index >= bounds.size()) {
                // A display that is gone (or an entry that never named one) puts the board back
                // over everything; the selection is repaired once this frame is done, unless
                // the board has gone away by then.
                QTimer::singleShot(0, this, [this] { m_settings.toggleWhiteboardMonitorId(allDisplays); });
                return wholeWindow;
            }
            rects.append(BoardRect{bounds[index].toRectF().translated(-offset)});
        }
        return rects;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error getting monitor rects: ") + QString::fromStdString(e.what()));
        return wholeWindow;
    }
}

void WhiteboardBackground::rebuild() {
    bool wholeWindow = false;
    QList<QRectF> areas;
    if (m_lastSelection.contains(allDisplays)) {
        wholeWindow = true;
    } else if (m_result) {
        // Only a selection of "all" covers the whole window. The marker a failed or invalid
        // query answers is dropped here, so such a query leaves the board empty until the
        // selection is repaired or the displays are asked for again.
        for (const BoardRect& r : *m_result) {
            if (r.rect)
                areas.append(*r.rect);
        }
    }
    if (wholeWindow == m_wholeWindow && areas == m_areas)
        return;
    // Repaint only when the board really changed: the settings notify for every preference,
    // and the whole canvas above this widget would be redrawn with it.
    m_wholeWindow = wholeWindow;
    m_areas = areas;
    update();
    emit boardChanged();
}

void WhiteboardBackground::paintEvent(QPaintEvent*) {
    // Hidden boards sit under every repaint of the strokes: not even a painter for them.
    if (!(m_opacity > 0))
        return;
    QPainter painter(this);
    paintBoard(painter);
}

void WhiteboardBackground::paintBoard(QPainter& painter) const {
    if (!(m_opacity > 0))
        return;
    painter.save();
    painter.setOpacity(m_opacity);
    // The board hides the desktop, so it is always opaque whatever alpha the colour carries.
    const QColor color = QColor::fromRgb(m_color | 0xff000000u);
    if (m_wholeWindow) {
        painter.fillRect(rect(), color);
        painter.restore();
        return;
    }
    // One path for all the rectangles, so that displays which overlap are not painted twice
    // (which would show during a fade).
    QPainterPath board;
    board.setFillRule(Qt::WindingFill);
    for (const QRectF& area : m_areas)
        board.addRect(area);
    painter.fillPath(board, color);
    painter.restore();
}

} // namespace inkvale
