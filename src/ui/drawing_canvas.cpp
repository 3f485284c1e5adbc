#include "ui/drawing_canvas.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "render/drawing_painter.h"
#include "ui/frame_pacer.h"
#include "ui/frame_scheduler.h"
#include "ui/interactive_text_widget.h"
#include "ui/magnifier_lens.h"
#include "ui/privacy_regions_layer.h"
#include "ui/pulsing_cursor.h"
#include "ui/stroke_layer.h"
#include "ui/text_input_dialog.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTimer>

#include <utility>

namespace inkvale {

namespace {

PointerDeviceKind deviceOf(const QPointerEvent* event) {
    const QPointingDevice* device = event->pointingDevice();
    if (!device)
        return {};
    return {device->type(), device->pointerType()};
}

} // namespace

DrawingCanvas::DrawingCanvas(MultiWorkspaceState& drawing, SettingsState& settings, QWidget* parent,
                             Clock clock)
    : QWidget(parent), m_drawing(drawing), m_settings(settings), m_clock(std::move(clock)),
      m_frames(new FrameScheduler(this)), m_pacer(new FramePacer(this)), m_strokeLayer(new StrokeLayer(this)),
      m_cursorRing(new PulsingCursor(this)), m_privacyRegions(new PrivacyRegionsLayer(drawing, this)),
      m_magnifierLens(new MagnifierLens(this)) {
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
    if (m_isTextInputVisible && m_textInputDialog)
        m_textInputDialog->submit();
}

void DrawingCanvas::showTextInputDialog(QPointF position, std::optional<QString> initialText,
                                        std::optional<QString> editingId) {
    m_drawing.chrome().setTextEntryActive(true);
    m_isTextInputVisible = true;
    m_textInputPosition = position;
    m_textInputInitialText = std::move(initialText);
    m_editingTextId = std::move(editingId);
    rebuild();
}

void DrawingCanvas::removeTextInputDialog() {
    if (!m_isTextInputVisible)
        return;
    m_drawing.chrome().setTextEntryActive(false);
    m_isTextInputVisible = false;
    m_textInputInitialText.reset();
    m_editingTextId.reset();
    rebuild();
}

// --- input ---

void DrawingCanvas::pointerDown(QPointF position, const PointerDeviceKind& device, int buttons) {
    if (m_drawing.chrome().isModifierClickThroughActive())
        return;
    m_isStroking = false;
    setHoverPosition(position);
    if (m_drawing.chrome().isDraggingToolbar())
        return;
    m_isPointerActive = device.type != QInputDevice::DeviceType::TouchPad;
    if (m_drawing.document().selectedBlurRegionId())
        m_drawing.document().clearSelectedBlurRegion();
    if (m_drawing.document().selectedTextElementId())
        m_drawing.document().clearSelectedTextElement();
    // A trackpad press only clears selections.
    if (!m_isPointerActive)
        return;

    const Settings& settings = m_settings.values();
    if (wantsTemporaryEraser(device, buttons, settings.stylusButtonEraser, settings.invertedStylusEraser) &&
        m_drawing.pen().currentTool() != DrawingTool::eraser) {
        m_toolBeforeTemporaryEraser = m_drawing.pen().currentTool();
        m_isTemporaryEraserActive = true;
        m_drawing.setTool(DrawingTool::eraser);
    }

    const DrawingTool tool = m_drawing.pen().currentTool();
    if (tool == DrawingTool::text) {
        showTextInputDialog(position);
        return;
    }
    if (tool != DrawingTool::cursor && tool != DrawingTool::magnifier) {
        m_drawing.startStroke(position);
        m_isStroking = true;
    }
    setHoverPosition(position);
}

void DrawingCanvas::pointerMove(QPointF position) {
    if (m_drawing.chrome().isModifierClickThroughActive())
        return;
    setHoverPosition(position);
    if (!m_isStroking || m_drawing.chrome().isDraggingToolbar())
        return;
    const DrawingTool tool = m_drawing.pen().currentTool();
    if (tool != DrawingTool::text && tool != DrawingTool::cursor)
        m_drawing.addPointToStroke(position);
}

void DrawingCanvas::pointerUp() {
    // A gesture still open is finished even while click-through holds: the release would
    // otherwise leave a stroke the user saw unfinished, and the next press would drop it.
    if (m_drawing.chrome().isModifierClickThroughActive() && !m_isStroking && !m_isTemporaryEraserActive)
        return;
    finishGesture();
}

void DrawingCanvas::finishGesture() {
    m_isPointerActive = false;
    if (m_isStroking) {
        m_isStroking = false;
        m_drawing.endStroke();
    }
    if (m_isTemporaryEraserActive && m_toolBeforeTemporaryEraser) {
        const DrawingTool previous = *m_toolBeforeTemporaryEraser;
        m_toolBeforeTemporaryEraser.reset();
        m_isTemporaryEraserActive = false;
        m_drawing.setTool(previous);
    }
}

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
    // A second button pressed during a gesture belongs to that gesture.
    if (event->buttons() == event->button())
        pointerDown(event->position(), deviceOf(event), static_cast<int>(event->buttons()));
    event->accept();
}

void DrawingCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton) {
        pointerMove(event->position());
    } else {
        // The release went elsewhere (another program's grab): the gesture ended there.
        if (m_isStroking)
            pointerUp();
        setHoverPosition(event->position());
    }
    event->accept();
}

void DrawingCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton)
        pointerUp();
    event->accept();
}

int DrawingCanvas::penButtons(Qt::MouseButtons buttons) {
    // X11 numbers a pen's buttons as a mouse's: the tip is button 1 (left), the first side
    // button 2 (middle) and the second 3 (right). The eraser rules count the tip as 1 and the
    // first side button as 2.
    int mask = 0;
    if (buttons.testFlag(Qt::LeftButton))
        mask |= penTipButton;
    if (buttons.testFlag(Qt::MiddleButton))
        mask |= penBarrelButton;
    if (buttons.testFlag(Qt::RightButton))
        mask |= 4;
    const int others = static_cast<int>(buttons & ~(Qt::LeftButton | Qt::MiddleButton | Qt::RightButton));
    return mask | (others << 1);
}

void DrawingCanvas::tabletEvent(QTabletEvent* event) {
    // The gesture is the tip's contact; side buttons pressed in the air only change what the
    // contact will do.
    const bool tipDown = event->buttons().testFlag(Qt::LeftButton);
    switch (event->type()) {
    case QEvent::TabletPress:
        if (event->button() != Qt::LeftButton)
            break;
        // Over a text or the entry box the pen acts as a mouse: left unhandled here, Qt turns
        // it into mouse events for the widget under it, for the whole gesture.
        m_penGestureIsMouse = childAt(event->position().toPoint()) != nullptr;
        if (m_penGestureIsMouse) {
            event->ignore();
            return;
        }
        pointerDown(event->position(), deviceOf(event), penButtons(event->buttons()));
        break;
    case QEvent::TabletMove:
        if (m_penGestureIsMouse && tipDown) {
            event->ignore();
            return;
        }
        if (tipDown)
            pointerMove(event->position());
        else
            setHoverPosition(event->position());
        break;
    case QEvent::TabletRelease:
        if (event->button() != Qt::LeftButton)
            break;
        if (std::exchange(m_penGestureIsMouse, false)) {
            event->ignore();
            return;
        }
        pointerUp();
        break;
    default:
        event->ignore();
        return;
    }
    // Handled here, so Qt does not also turn the pen into mouse events.
    event->accept();
}

void DrawingCanvas::setDarkMode(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    if (m_textInputDialog)
        updateTextInputDialog();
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
    finishGesture();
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
    if (m_textInputDialog)
        m_textInputDialog->setGeometry(area);
    QWidget::resizeEvent(event);
}

void DrawingCanvas::drawingChanged() {
    if (m_drawing.isStrokeOnlyChange()) {
        // A point was added to the stroke in progress: only its layer (or the privacy-region
        // preview) shows it, and they need the newest points once per display frame, not at
        // every move.
        m_strokeBehind = true;
        m_pacer->requestFrame();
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
    if (m_drawing.chrome().isModifierClickThroughActive() && (m_isStroking || m_isTemporaryEraserActive))
        finishGesture();
    const Qt::CursorShape shape =
        m_drawing.pen().currentTool() == DrawingTool::blur ? Qt::CrossCursor : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
    updateCursorRing();
    updatePrivacyRegions();
    updatePrivacyPreview();
    updateStrokeLayer();
    updateTextWidgets();
    updateTextInputDialog();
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
    m_magnifierLens->setImagePath(m_drawing.stills().magnifierBackgroundImagePath());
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

void DrawingCanvas::updateTextWidgets() {
    const bool visible = m_drawing.chrome().areDrawingsVisible();
    const DrawingTool tool = m_drawing.pen().currentTool();
    const bool interactive = tool == DrawingTool::text || tool == DrawingTool::cursor;
    const std::optional<QString> selected = m_drawing.document().selectedTextElementId();

    QList<QString> order;
    QHash<QString, InteractiveTextWidget*> kept;
    bool structureChanged = false;
    if (visible) {
        for (const TextElement& element : m_drawing.document().textElements()) {
            if (element.id() == m_editingTextId || kept.contains(element.id()))
                continue;
            InteractiveTextWidget* widget = m_textWidgets.take(element.id());
            if (widget) {
                widget->setElement(element);
            } else {
                widget = new InteractiveTextWidget(element, this);
                wireTextWidget(widget, element.id());
                widget->show();
                structureChanged = true;
            }
            widget->setSelected(selected == element.id());
            widget->setInteractive(interactive);
            kept.insert(element.id(), widget);
            order.append(element.id());
        }
    }
    // The canvas takes its new widgets before hiding the old ones: a hide under the pointer
    // reports an Enter beneath it, which can rebuild and come back here. A widget may be the one
    // whose callback led here, so it goes only once its call is done.
    const QHash<QString, InteractiveTextWidget*> goneWidgets = std::exchange(m_textWidgets, std::move(kept));
    for (InteractiveTextWidget* gone : goneWidgets) {
        gone->hide();
        gone->deleteLater();
        structureChanged = true;
    }
    if (order != m_textOrder) {
        m_textOrder = std::move(order);
        structureChanged = true;
    }
    if (structureChanged)
        restack();
}

void DrawingCanvas::updateTextInputDialog() {
    if (!m_isTextInputVisible) {
        if (m_textInputDialog) {
            // Closing is usually asked for from inside the box's own submit, and the hide can
            // rebuild the canvas: forgotten first, deleted once the submit is done.
            TextInputDialog* const gone = std::exchange(m_textInputDialog, nullptr);
            gone->hide();
            gone->deleteLater();
        }
        return;
    }
    const TextInputConfig config{m_textInputPosition,
                                 QColor::fromRgba(m_drawing.pen().currentColor()),
                                 m_drawing.pen().currentStrokeWidth() * textFontSizePerWidth,
                                 m_drawing.pen().currentTool(),
                                 m_textInputInitialText,
                                 m_editingTextId,
                                 m_dark};
    if (m_textInputDialog) {
        m_textInputDialog->updateConfig(config);
        return;
    }
    auto* dialog = new TextInputDialog(config, this);
    dialog->setGeometry(rect());
    dialog->onSubmit = [this, dialog](const QString& text, QPointF position,
                                      const std::optional<QString>& editingId) {
        // A submit queued by a tool change may run after the box was closed: by a clear that
        // emptied the drawing, whose text must not come back.
        if (m_textInputDialog != dialog)
            return;
        if (editingId)
            m_drawing.updateTextElement(*editingId, position, text);
        else
            m_drawing.addTextElement(text, position);
        m_drawing.chrome().setTextEntryActive(false);
        removeTextInputDialog();
    };
    dialog->onCancel = [this] {
        m_drawing.chrome().setTextEntryActive(false);
        removeTextInputDialog();
    };
    m_textInputDialog = dialog;
    dialog->show();
    restack();
}

void DrawingCanvas::restack() {
    m_cursorRing->raise();
    m_privacyRegions->raiseWidgets();
    m_strokeLayer->raise();
    for (const QString& id : std::as_const(m_textOrder))
        m_textWidgets.value(id)->raise();
    if (m_textInputDialog)
        m_textInputDialog->raise();
    m_magnifierLens->raise();
}

// --- text elements ---

void DrawingCanvas::wireTextWidget(InteractiveTextWidget* widget, const QString& id) {
    widget->onSelect = [this, id] { selectTextElement(id); };
    widget->onEdit = [this, id] {
        selectTextElement(id);
        if (const auto element = findTextElement(id))
            showTextInputDialog(element->position(), element->text(), id);
    };
    widget->onMove = [this, id](QPointF position) {
        m_drawing.document().updateTextElementLive(id, position);
    };
    widget->onEditStart = [this, id] { m_textElementBeforeEdit = findTextElement(id); };
    widget->onEditEnd = [this, id] {
        if (m_textElementBeforeEdit) {
            const TextElement before = *std::exchange(m_textElementBeforeEdit, std::nullopt);
            m_drawing.document().commitTextElementUpdate(id, before);
        }
    };
}

void DrawingCanvas::selectTextElement(const QString& id) {
    const auto element = findTextElement(id);
    if (!element)
        return;
    // With the element selected, the colour and width calls also write back to it (one history
    // entry each), which is how a selected text is recoloured from the toolbar.
    m_drawing.document().setSelectedTextElement(id);
    m_drawing.setColor(element->color());
    m_drawing.setStrokeWidth(element->fontSize() / textFontSizePerWidth);
}

std::optional<TextElement> DrawingCanvas::findTextElement(const QString& id) const {
    for (const TextElement& element : m_drawing.document().textElements())
        if (element.id() == id)
            return element;
    return std::nullopt;
}

} // namespace inkvale
