#include "ui/drawing_canvas.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "render/drawing_painter.h"
#include "ui/frame_pacer.h"
#include "ui/frame_scheduler.h"
#include "ui/magnifier_lens.h"
#include "ui/privacy_regions_layer.h"
#include "ui/pulsing_cursor.h"
#include "ui/stroke_layer.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTimer>

#include <utility>

namespace inkvale {

DrawingCanvas::DrawingCanvas(MultiWorkspaceState& drawing, SettingsState& settings, QWidget* parent,
                             Clock clock)
    : QWidget(parent), m_drawing(drawing), m_settings(settings), m_clock(std::move(clock)),
      m_frames(new FrameScheduler(this)), m_pacer(new FramePacer(this)), m_strokeLayer(new StrokeLayer(this)),
      m_cursorRing(new PulsingCursor(this)), m_privacyRegions(new PrivacyRegionsLayer(drawing, this)),
      m_magnifierLens(new MagnifierLens(this)),
      m_texts(drawing, this, {.rebuild = [this] { rebuild(); }, .restack = [this] { restack(); }}),
      m_input(drawing, settings,
              {
                  .hover = [this](std::optional<QPointF> position) { setHoverPosition(position); },
                  .openTextEntry = [this](QPointF position) { showTextInputDialog(position); },
                  .hitsChild = [this](QPoint position) { return childAt(position) != nullptr; },
              }) {
    // The strokes and the ring follow the pointer: one repaint per display frame for both.
    m_strokeLayer->setFramePacer(m_pacer);
    m_cursorRing->setFramePacer(m_pacer);
    connect(m_strokeLayer, &StrokeLayer::areaChanged, this, &DrawingCanvas::layersChanged);
    setMouseTracking(true);
    setAttribute(Qt::WA_TabletTracking);
    // The window behind stays visible: the canvas paints only the preview of a new region.
    setAttribute(Qt::WA_NoSystemBackground);
    m_cursorRing->hide();
    m_drawing.stills().setFrameCallbacks(m_frames);
    connect(&m_drawing, &MultiWorkspaceState::changed, this, &DrawingCanvas::drawingChanged);
    connect(m_pacer, &FramePacer::frame, this, &DrawingCanvas::catchUp);
    // Of the settings, only the ring and the lens's rim show anything; pen-button rules are read
    // at each press.
    connect(&m_settings, &SettingsState::changed, this, &DrawingCanvas::updateCursorRing);
    connect(&m_settings, &SettingsState::changed, this, &DrawingCanvas::updateMagnifierLens);
    rebuild();
    restack();
}

DrawingCanvas::~DrawingCanvas() {
    m_drawing.document().setOnBeforeUndoRedo({});
    m_drawing.chrome().setTextEntryActive(false);
    disconnect(m_eventSubscription);
    m_drawing.stills().setFrameCallbacks(nullptr);
}

void DrawingCanvas::submitTextIfActive() {
    m_texts.submitTextIfActive();
}

void DrawingCanvas::showTextInputDialog(QPointF position, std::optional<QString> initialText,
                                        std::optional<QString> editingId) {
    m_texts.showTextInputDialog(position, std::move(initialText), std::move(editingId));
}

void DrawingCanvas::removeTextInputDialog() {
    m_texts.removeTextInputDialog();
}

void DrawingCanvas::setDarkMode(bool dark) {
    m_texts.setDarkMode(dark);
}

// --- input ---

void DrawingCanvas::setHoverPosition(std::optional<QPointF> position) {
    if (m_hoverPosition == position)
        return;
    const bool comesOrGoes = m_hoverPosition.has_value() != position.has_value();
    m_hoverPosition = position;
    if (comesOrGoes) {
        updateCursorRing();
        updateMagnifierLens();
    } else {
        // A pointer reports several moves per display frame: the ring and the lens follow
        // once per frame, to where it is then.
        m_hoverBehind = true;
        m_pacer->requestFrame();
    }
}

void DrawingCanvas::mousePressEvent(QMouseEvent* event) {
    m_input.mousePress(*event);
}

void DrawingCanvas::mouseMoveEvent(QMouseEvent* event) {
    m_input.mouseMove(*event);
}

void DrawingCanvas::mouseReleaseEvent(QMouseEvent* event) {
    m_input.mouseRelease(*event);
}

void DrawingCanvas::tabletEvent(QTabletEvent* event) {
    m_input.tablet(*event);
}

void DrawingCanvas::childEvent(QChildEvent* event) {
    if (event->added() && event->child()->isWidgetType()) {
        auto* child = static_cast<QWidget*>(event->child());
        // Moves without a button reach a widget only while it tracks the mouse.
        child->setMouseTracking(true);
        child->setAttribute(Qt::WA_TabletTracking);
        child->installEventFilter(this);
    }
    QWidget::childEvent(event);
}

bool DrawingCanvas::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        setHoverPosition(mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition()));
        break;
    case QEvent::TabletMove:
        setHoverPosition(mapFromGlobal(static_cast<QTabletEvent*>(event)->globalPosition()));
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DrawingCanvas::leaveEvent(QEvent* event) {
    setHoverPosition(std::nullopt);
    QWidget::leaveEvent(event);
}

void DrawingCanvas::hideEvent(QHideEvent* event) {
    // A hidden window gets no release: finish what is being drawn.
    m_input.finishGesture();
    setHoverPosition(std::nullopt);
    QWidget::hideEvent(event);
}

// --- frames and layers ---

void DrawingCanvas::paintEvent(QPaintEvent*) {
    if (!m_firstFramePainted) {
        m_firstFramePainted = true;
        QTimer::singleShot(0, this, &DrawingCanvas::afterFirstFrame);
    }
    if (m_privacyPreview) {
        QPainter painter(this);
        m_privacyRegions->mask().paint(painter, *m_privacyPreview, m_drawing.pen().currentPrivacyEffect());
    }
}

void DrawingCanvas::afterFirstFrame() {
    m_drawing.document().setOnBeforeUndoRedo([this] { submitTextIfActive(); });
    // Undo and redo need nothing here; a clear discards the open entry (clearing all has
    // already submitted it through the hook).
    m_eventSubscription = m_drawing.document().events()->listen(this, [this](DrawingEvent event) {
        if (event == DrawingEvent::clear)
            removeTextInputDialog();
    });
}

void DrawingCanvas::renderLayers(QPainter& painter, const QRect& area) {
    m_privacyRegions->render(painter, area);
    if (!m_strokeLayer->isHidden())
        m_strokeLayer->renderCached(painter, area);
}

void DrawingCanvas::resizeEvent(QResizeEvent* event) {
    const QRect area = rect();
    m_strokeLayer->setGeometry(area);
    m_cursorRing->setGeometry(area);
    m_magnifierLens->setScreenSize(size());
    updatePrivacyRegions();
    m_texts.setGeometry(area);
    QWidget::resizeEvent(event);
}

void DrawingCanvas::drawingChanged() {
    if (m_drawing.isStrokeOnlyChange()) {
        // A point was added to the stroke in progress: only its layer (or the privacy-region
        // preview) shows it, and they need the newest points once per display frame, not at
        // every move.
        m_strokeBehind = true;
        m_pacer->requestInkFrame();
        return;
    }
    rebuild();
}

void DrawingCanvas::catchUp() {
    if (std::exchange(m_strokeBehind, false)) {
        updatePrivacyPreview();
        updateStrokeLayer();
    }
    if (std::exchange(m_hoverBehind, false)) {
        updateCursorRing();
        updateMagnifierLens();
    }
}

void DrawingCanvas::rebuild() {
    ++m_rebuildCount;
    m_strokeBehind = false;
    m_hoverBehind = false;
    // Click-through switched on mid-gesture: no release will reach us.
    if (m_drawing.chrome().isModifierClickThroughActive() &&
        (m_input.isStroking() || m_input.isTemporaryEraserActive()))
        m_input.finishGesture();
    const Qt::CursorShape shape =
        m_drawing.pen().currentTool() == DrawingTool::blur ? Qt::CrossCursor : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
    updateCursorRing();
    updatePrivacyRegions();
    updatePrivacyPreview();
    updateStrokeLayer();
    m_texts.update();
    updateMagnifierLens();
}

void DrawingCanvas::updateCursorRing() {
    const DrawingTool tool = m_drawing.pen().currentTool();
    const bool shown = m_hoverPosition && tool != DrawingTool::cursor && tool != DrawingTool::blur &&
                       m_settings.values().cursorIndicatorEnabled;
    // The colour goes to the ring even while it is hidden, so that its images are ready when the
    // pointer comes.
    m_cursorRing->setColor(m_drawing.pen().currentColor());
    if (shown)
        m_cursorRing->setPosition(*m_hoverPosition);
    m_cursorRing->setVisible(shown);
}

void DrawingCanvas::updatePrivacyRegions() {
    bool restackNeeded = false;
    const QRegion changed = m_privacyRegions->update(QSizeF(size()), restackNeeded);
    if (restackNeeded)
        restack();
    if (!changed.isEmpty())
        emit layersChanged(changed);
}

void DrawingCanvas::updatePrivacyPreview() {
    std::optional<QRectF> preview;
    if (m_drawing.chrome().areDrawingsVisible() && m_drawing.pen().currentTool() == DrawingTool::blur) {
        const std::optional<StrokeSnapshot> stroke = m_drawing.currentStrokeSnapshot();
        if (stroke && stroke->size() >= 2)
            preview = EdgeRect::fromCorners(stroke->at(0).position, stroke->at(stroke->size() - 1).position)
                          .toRectF();
    }
    if (preview == m_privacyPreview)
        return;
    // Whole pixels around both rectangles, for their anti-aliased edges.
    QRegion dirty;
    if (m_privacyPreview)
        dirty += m_privacyPreview->toAlignedRect().adjusted(-1, -1, 1, 1);
    if (preview)
        dirty += preview->toAlignedRect().adjusted(-1, -1, 1, 1);
    m_privacyPreview = preview;
    update(dirty);
}

void DrawingCanvas::updateMagnifierLens() {
    const bool shown = m_drawing.pen().currentTool() == DrawingTool::magnifier;
    m_magnifierLens->setRimColor(m_settings.values().accentColor);
    m_magnifierLens->setImagePath(m_drawing.stills().magnifierBackgroundImagePath(),
                                  m_drawing.stills().magnifierPicture());
    m_magnifierLens->setPosition(shown ? m_hoverPosition : std::nullopt);
}

void DrawingCanvas::updateStrokeLayer() {
    const bool visible = m_drawing.chrome().areDrawingsVisible();
    if (m_strokeLayer->isHidden() == visible) {
        m_strokeLayer->setVisible(visible);
        emit layersChanged(rect());
    }
    if (!visible)
        return;
    // The privacy-region preview stands in for the blur tool's stroke.
    std::optional<StrokeSnapshot> current;
    if (m_drawing.pen().currentTool() != DrawingTool::blur)
        current = m_drawing.currentStrokeSnapshot();
    m_strokeLayer->setFrame(DrawingPainter(m_drawing.document().strokes(), m_drawing.laser().laserStrokes(),
                                           std::move(current), m_drawing.version(), m_clock()));
}

void DrawingCanvas::restack() {
    m_cursorRing->raise();
    m_privacyRegions->raiseWidgets();
    m_strokeLayer->raise();
    m_texts.raiseWidgets();
    m_magnifierLens->raise();
}

} // namespace inkvale
