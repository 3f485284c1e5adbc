#include "models/drawing_state.h"

#include "base/atomic_file.h"
#include "base/log.h"
#include "models/content_file.h"
#include "models/draw_actions.h"
#include "models/frame_callbacks.h"
#include "models/magnifier_picture.h"
#include "platform/desktop_capture.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace inkvale {

namespace {

constexpr double minRegionSide = 5.0;

double clampWidth(double w) {
    // NaN would slip through std::clamp and poison every later width.
    if (std::isnan(w))
        return DrawingState::defaultWidth;
    return std::clamp(w, DrawingState::minWidth, DrawingState::maxWidth);
}

double fontSizeForWidth(double w) {
    return std::clamp(w * textFontSizePerWidth, minTextFontSize, maxTextFontSize);
}

// The five shape tools share one width, kept under line.
DrawingTool widthKey(DrawingTool tool) {
    switch (tool) {
    case DrawingTool::line:
    case DrawingTool::rectangle:
    case DrawingTool::circle:
    case DrawingTool::ellipse:
    case DrawingTool::arrow:
        return DrawingTool::line;
    default:
        return tool;
    }
}

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

DrawingState::DrawingState(DrawingStateEnvironment env, QObject* parent)
    : QObject(parent), m_env(std::move(env)) {
    if (!m_env.clock)
        m_env.clock = systemClock();
    for (DrawingTool t : {DrawingTool::freehand, DrawingTool::highlighter, DrawingTool::text,
                          DrawingTool::laserPointer, DrawingTool::line, DrawingTool::rectangle,
                          DrawingTool::circle, DrawingTool::ellipse, DrawingTool::arrow, DrawingTool::blur})
        m_strokeWidths.insert(t, defaultWidth);
    m_laserTimer.setInterval(laserTickMs);
    connect(&m_laserTimer, &QTimer::timeout, this, &DrawingState::laserTick);
}

DrawingState::~DrawingState() = default;

QString DrawingState::contentFilePath() const {
    return m_env.contentFilePath.isEmpty() ? ContentFile::defaultPath() : m_env.contentFilePath;
}

// ---------------------------------------------------------------------------------------
// Notification and history plumbing

void DrawingState::notify() {
    if (m_disposed)
        return;
    // The still behind privacy regions is only worth its memory while regions or the blur
    // tool can show it.
    if (m_content.blurRegions.isEmpty() && m_currentTool != DrawingTool::blur && !m_frozenBackground.isNull())
        releaseAfterNextFrame(std::exchange(m_frozenBackground, QImage()));
    ++m_version;
    emit changed();
}

void DrawingState::perform(const DrawAction& action) {
    if (action.redo(m_content))
        notify();
}

void DrawingState::pushRecorded(DrawActionPtr action) {
    m_undoStack.append(std::move(action));
    m_redoStack.clear();
}

void DrawingState::record(DrawActionPtr action) {
    perform(*action);
    pushRecorded(std::move(action));
}

void DrawingState::runBeforeUndoRedo() {
    if (m_onBeforeUndoRedo)
        m_onBeforeUndoRedo();
}

void DrawingState::releaseAfterNextFrame(QImage image) {
    if (image.isNull())
        return;
    if (m_env.frames) {
        m_env.frames->afterNextFrame([held = std::move(image)]() mutable { held = QImage(); });
        return;
    }
    // No frame source yet (start-up, tools): the next turn of the loop is the next chance to draw.
    QTimer::singleShot(0, this, [held = std::move(image)]() {});
}

// ---------------------------------------------------------------------------------------
// Strokes

void DrawingState::startStroke(QPointF position) {
    if (m_currentTool == DrawingTool::eraser) {
        eraseAt(position);
        return;
    }
    m_isDrawing = true;
    m_stroke.start(DrawingPoint{position, nowUs()}, {m_currentTool, m_currentColor, m_currentStrokeWidth});
    notify();
    if (m_currentTool == DrawingTool::laserPointer)
        startLaserTimer();
}

void DrawingState::addPointToStroke(QPointF position) {
    if (m_currentTool == DrawingTool::eraser) {
        eraseAt(position);
        return;
    }
    if (!m_isDrawing)
        return;
    m_stroke.add(DrawingPoint{position, nowUs()});
    notify();
}

void DrawingState::endStroke() {
    if (!m_isDrawing || m_stroke.isEmpty())
        return;
    // Closed before anything notifies: a listener that repaints at the notification must not
    // see the finished stroke and the same points still in progress (a translucent stroke
    // would show twice as dark).
    const StrokeInProgress finished = std::exchange(m_stroke, {});
    const QList<DrawingPoint>& points = finished.points();
    const StrokeBrush brush = finished.brush();
    m_isDrawing = false;
    if (brush.tool != DrawingTool::blur) {
        // A click without movement keeps its single point and shows as a dot.
        Stroke stroke(points, brush.color, brush.width, StrokeCap::round, brush.tool);
        if (brush.tool == DrawingTool::laserPointer) {
            m_laserStrokes.append(stroke);
            startLaserTimer();
            notify();
        } else {
            record(std::make_shared<AddStrokeAction>(stroke));
        }
        return;
    }
    if (points.size() >= 2) {
        const EdgeRect r = EdgeRect::fromCorners(points.first().position, points.last().position);
        if (r.width() > minRegionSide && r.height() > minRegionSide) {
            addBlurRegion(BlurRegion{newElementId(nowUs()), r, m_currentPrivacyEffect});
            return;
        }
    }
    notify(); // the drag preview must go even when no region was made
}

void DrawingState::finishOpenStroke() {
    if (m_isDrawing)
        endStroke();
}

void DrawingState::startLaserTimer() {
    if (!m_laserTimer.isActive())
        m_laserTimer.start();
}

void DrawingState::laserTick() {
    const bool drawingLaser = m_isDrawing && m_stroke.brush().tool == DrawingTool::laserPointer;
    if (m_laserStrokes.isEmpty() && !drawingLaser) {
        m_laserTimer.stop();
        return;
    }
    const qint64 now = nowUs();
    m_laserStrokes.removeIf([&](const Stroke& s) {
        return s.points().isEmpty() || (now - s.points().last().timestampUs) / 1000 > laserLifeMs;
    });
    notify();
}

// ---------------------------------------------------------------------------------------
// Tool, colour, width

double DrawingState::widthForTool(DrawingTool tool) const {
    return m_strokeWidths.value(widthKey(tool), defaultWidth);
}

void DrawingState::setTool(DrawingTool tool) {
    finishOpenStroke();
    if (m_currentTool == DrawingTool::text && tool != DrawingTool::text)
        runBeforeUndoRedo(); // the canvas submits an open text entry first
    m_content.selectedBlurRegionId.reset();
    m_content.selectedTextElementId.reset();
    m_currentTool = tool;
    m_currentStrokeWidth = widthForTool(tool);
    if (tool == DrawingTool::cursor) {
        m_isDrawingMode = false;
        m_isWhiteboardMode = false;
    } else {
        m_isDrawingMode = true;
    }
    if (tool == DrawingTool::magnifier)
        captureMagnifierBackground(); // nobody waits for the lens picture
    else
        clearMagnifierBackground();
    notify();
}

void DrawingState::setColor(QRgb color) {
    m_currentColor = color;
    if (m_content.selectedTextElementId)
        updateTextElement(*m_content.selectedTextElementId, {.color = color});
    notify();
}

void DrawingState::setStrokeWidth(double width) {
    const double w = clampWidth(width);
    if (m_useSeparateStrokeWidths) {
        m_strokeWidths[widthKey(m_currentTool)] = w;
    } else {
        for (auto it = m_strokeWidths.begin(); it != m_strokeWidths.end(); ++it)
            it.value() = w;
    }
    m_currentStrokeWidth = w;
    if (m_content.selectedTextElementId)
        updateTextElement(*m_content.selectedTextElementId, {.fontSize = fontSizeForWidth(w)});
    notify();
    if (m_onStrokeWidthChanged)
        m_onStrokeWidthChanged();
}

void DrawingState::setUseSeparateStrokeWidths(bool on) {
    if (on == m_useSeparateStrokeWidths)
        return;
    m_useSeparateStrokeWidths = on;
    const double w = on ? m_currentStrokeWidth : widthForTool(m_currentTool);
    for (auto it = m_strokeWidths.begin(); it != m_strokeWidths.end(); ++it)
        it.value() = w;
    m_currentStrokeWidth = w;
    notify();
}

void DrawingState::loadStrokeWidths(const QMap<QString, double>& widths) {
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        const auto tool = drawingToolFromName(it.key());
        if (!tool || !m_strokeWidths.contains(*tool))
            continue;
        m_strokeWidths[*tool] = clampWidth(it.value());
    }
    m_currentStrokeWidth = widthForTool(m_currentTool);
}

QMap<QString, double> DrawingState::getStrokeWidthsMap() const {
    QMap<QString, double> out;
    for (auto it = m_strokeWidths.cbegin(); it != m_strokeWidths.cend(); ++it)
        out.insert(drawingToolName(it.key()), it.value());
    return out;
}

void DrawingState::setPrivacyEffect(PrivacyEffect effect) {
    m_currentPrivacyEffect = effect;
    notify();
}

void DrawingState::setBlurSettings(bool clearOnMinimize, bool allowUndoRedo, bool allowEraser,
                                   bool allowClearAll) {
    m_blurClearOnMinimize = clearOnMinimize;
    m_blurAllowUndoRedo = allowUndoRedo;
    m_blurAllowEraser = allowEraser;
    m_blurAllowClearAll = allowClearAll;
}

// ---------------------------------------------------------------------------------------
// Modes

void DrawingState::setDrawingMode(bool on) {
    m_isDrawingMode = on;
    notify();
}

void DrawingState::toggleWhiteboardMode(bool keepCurrentTool) {
    if (m_currentTool == DrawingTool::text)
        runBeforeUndoRedo();
    if (m_currentTool == DrawingTool::cursor && !keepCurrentTool) {
        setTool(DrawingTool::freehand);
        m_isWhiteboardMode = true;
    } else {
        m_isWhiteboardMode = !m_isWhiteboardMode;
    }
    notify();
}

void DrawingState::toggleToolbarCollapse() {
    finishOpenStroke();
    m_isToolbarCollapsed = !m_isToolbarCollapsed;
    if (m_isToolbarCollapsed) {
        if (m_clearAnnotationsOnToolbarMinimize) {
            m_events.send(DrawingEvent::clear);
            m_content.strokes.clear();
            m_content.textElements.clear();
            m_laserStrokes.clear();
            m_undoStack.clear();
            m_redoStack.clear();
        }
        if (m_blurClearOnMinimize)
            m_content.blurRegions.clear();
        m_content.selectedBlurRegionId.reset();
        m_content.selectedTextElementId.reset();
        m_wasWhiteboardBeforeCollapse = m_isWhiteboardMode;
        m_areDrawingsVisible = false;
        // Set directly: no text submission, no width change, no magnifier capture.
        m_currentTool = DrawingTool::cursor;
        m_isDrawingMode = false;
        m_isWhiteboardMode = false;
    } else {
        m_areDrawingsVisible = true;
        if (m_wasWhiteboardBeforeCollapse) {
            m_isWhiteboardMode = true;
            if (m_currentTool == DrawingTool::cursor) {
                m_currentTool = DrawingTool::freehand;
                m_isDrawingMode = true;
            }
        }
    }
    notify();
}

void DrawingState::setDraggingToolbar(bool on) {
    m_isDraggingToolbar = on;
    notify();
}

void DrawingState::setToolbarPosition(QPointF position) {
    m_toolbarPosition = position;
    notify();
}

QCoro::Task<> DrawingState::triggerLocateToolbar(QPointF position) {
    m_toolbarPosition = position;
    if (m_isToolbarCollapsed) {
        m_isToolbarCollapsed = false;
        m_areDrawingsVisible = true;
    }
    m_isLocating = true;
    notify();
    QPointer<DrawingState> self(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(locateMs));
    if (!self)
        co_return;
    m_isLocating = false;
    notify();
}

void DrawingState::setTextEntryActive(bool on) {
    if (on == m_isTextEntryActive)
        return;
    m_isTextEntryActive = on;
    notify();
}

void DrawingState::setModifierClickThroughActive(bool on) {
    if (on == m_isModifierClickThroughActive)
        return;
    m_isModifierClickThroughActive = on;
    notify();
}

void DrawingState::setClearAnnotationsOnToolbarMinimize(bool on) {
    if (on == m_clearAnnotationsOnToolbarMinimize)
        return;
    m_clearAnnotationsOnToolbarMinimize = on;
    notify();
}

void DrawingState::resetToDefaults() {
    finishOpenStroke();
    m_currentColor = defaultColor;
    m_useSeparateStrokeWidths = true;
    m_clearAnnotationsOnToolbarMinimize = false;
    for (auto it = m_strokeWidths.begin(); it != m_strokeWidths.end(); ++it)
        it.value() = defaultWidth;
    m_currentTool = DrawingTool::cursor;
    m_currentStrokeWidth = widthForTool(DrawingTool::cursor);
    m_isToolbarCollapsed = false;
    m_areDrawingsVisible = true;
    m_isDrawingMode = false;
    m_isWhiteboardMode = false;
    m_wasWhiteboardBeforeCollapse = false;
    m_isLocating = false;
    m_toolbarPosition = QPointF(20, 20);
    notify();
}

// ---------------------------------------------------------------------------------------
// Text elements

void DrawingState::addTextElement(const QString& text, QPointF position) {
    if (text.trimmed().isEmpty())
        return;
    const qint64 now = nowUs();
    TextElement element(newElementId(now), text, position, m_currentColor,
                        fontSizeForWidth(m_currentStrokeWidth), now);
    record(std::make_shared<AddTextAction>(element));
}

void DrawingState::updateTextElement(const QString& id, const TextElementChanges& changes) {
    const qsizetype i = m_content.indexOfTextElement(id);
    if (i < 0)
        return;
    // The element itself, not a copy: an earlier AddTextAction finds it by identity after undo.
    const TextElement before = m_content.textElements[i];
    record(std::make_shared<ModifyTextAction>(id, before, before.copyWith(changes)));
}

void DrawingState::updateTextElementLive(const QString& id, QPointF position) {
    const qsizetype i = m_content.indexOfTextElement(id);
    if (i < 0)
        return;
    m_content.textElements[i] = m_content.textElements[i].copyWith({.position = position});
    notify();
}

void DrawingState::commitTextElementUpdate(const QString& id, const TextElement& before) {
    const qsizetype i = m_content.indexOfTextElement(id);
    if (i < 0)
        return;
    pushRecorded(std::make_shared<ModifyTextAction>(id, before, m_content.textElements[i]));
}

void DrawingState::setSelectedTextElement(const QString& id) {
    m_content.selectedTextElementId = id;
    notify();
}

void DrawingState::clearSelectedTextElement() {
    m_content.selectedTextElementId.reset();
    notify();
}

// ---------------------------------------------------------------------------------------
// Privacy regions

void DrawingState::performRegionAction(DrawActionPtr action) {
    perform(*action);
    if (m_blurAllowUndoRedo)
        pushRecorded(std::move(action));
}

void DrawingState::addBlurRegion(const BlurRegion& region) {
    performRegionAction(std::make_shared<AddBlurRegionAction>(region));
}

void DrawingState::removeBlurRegion(const QString& id) {
    const qsizetype i = m_content.indexOfBlurRegion(id);
    if (i < 0)
        return;
    performRegionAction(std::make_shared<RemoveBlurRegionAction>(m_content.blurRegions[i], i));
}

void DrawingState::updateBlurRegionLive(const QString& id, const EdgeRect& rect) {
    const qsizetype i = m_content.indexOfBlurRegion(id);
    if (i < 0)
        return;
    m_content.blurRegions[i] = m_content.blurRegions[i].copyWith(rect);
    notify();
}

void DrawingState::commitBlurRegionUpdate(const QString& id, const BlurRegion& before) {
    const qsizetype i = m_content.indexOfBlurRegion(id);
    if (i < 0 || !m_blurAllowUndoRedo)
        return;
    pushRecorded(std::make_shared<ModifyBlurRegionAction>(id, before, m_content.blurRegions[i]));
}

void DrawingState::setSelectedBlurRegion(const QString& id) {
    m_content.selectedBlurRegionId = id;
    notify();
}

void DrawingState::clearSelectedBlurRegion() {
    m_content.selectedBlurRegionId.reset();
    notify();
}

// ---------------------------------------------------------------------------------------
// Erasing and history

void DrawingState::eraseAt(QPointF position) {
    // Topmost first, and strokes before texts before regions, whatever the on-screen stacking.
    for (qsizetype i = m_content.strokes.size() - 1; i >= 0; --i) {
        if (m_content.strokes[i].hitTest(position)) {
            record(std::make_shared<RemoveStrokeAction>(m_content.strokes[i], i));
            return;
        }
    }
    for (qsizetype i = m_content.textElements.size() - 1; i >= 0; --i) {
        if (m_content.textElements[i].hitTest(position)) {
            record(std::make_shared<RemoveTextAction>(m_content.textElements[i], i));
            return;
        }
    }
    if (!m_blurAllowEraser)
        return;
    for (qsizetype i = m_content.blurRegions.size() - 1; i >= 0; --i) {
        // Normalised as it is drawn, so a region stored back to front is erased where it shows.
        if (m_content.blurRegions[i].rect.normalized().contains(position)) {
            // This index, not the first with the id: a loaded file may repeat an id.
            performRegionAction(std::make_shared<RemoveBlurRegionAction>(m_content.blurRegions[i], i));
            return;
        }
    }
}

void DrawingState::undo() {
    runBeforeUndoRedo();
    m_events.send(DrawingEvent::undo);
    if (m_undoStack.isEmpty())
        return;
    DrawActionPtr action = m_undoStack.takeLast();
    if (action->undo(m_content))
        notify();
    m_redoStack.append(std::move(action));
}

void DrawingState::redo() {
    runBeforeUndoRedo();
    m_events.send(DrawingEvent::redo);
    if (m_redoStack.isEmpty())
        return;
    DrawActionPtr action = m_redoStack.takeLast();
    if (action->redo(m_content))
        notify();
    m_undoStack.append(std::move(action));
}

void DrawingState::clearAll() {
    runBeforeUndoRedo();
    m_events.send(DrawingEvent::clear);
    m_laserStrokes.clear();
    if (m_content.isEmpty()) {
        notify();
        return;
    }
    // Recorded even when region history is off; the setting only decides whether regions go too.
    record(std::make_shared<ClearAllAction>(m_content.strokes, m_content.textElements,
                                            m_blurAllowClearAll ? m_content.blurRegions : QList<BlurRegion>{},
                                            m_blurAllowClearAll));
}

// ---------------------------------------------------------------------------------------
// Persistence

QCoro::Task<> DrawingState::saveContent() {
    const QString path = contentFilePath();
    // A file that failed to load may still hold the user's only copy of a drawing.
    if (m_unreadableContentOnDisk) {
        const KeptAside kept = keepUnreadableFileAside(path);
        if (!kept.ok) {
            logLine(
                QStringLiteral("Drawing not saved, the unreadable drawing file could not be moved aside: ") +
                path);
            co_return;
        }
        m_unreadableContentOnDisk = false;
        if (!kept.asidePath.isEmpty())
            logLine(QStringLiteral("Kept the unreadable drawing file aside as: ") + kept.asidePath);
    }
    const QByteArray bytes = ContentFile::encode(m_content.strokes, m_content.textElements,
                                                 m_content.blurRegions, m_isWhiteboardMode);
    if (const auto error = writeFileAtomically(path, bytes))
        logLine(QStringLiteral("Error saving drawing content: ") + *error);
}

QCoro::Task<> DrawingState::loadContent() {
    const QString path = contentFilePath();
    if (!QFile::exists(path))
        co_return;
    try {
        SavedContent saved = ContentFile::readFile(path, millisFromMicros(nowUs()));
        m_content.strokes = std::move(saved.strokes);
        m_content.textElements = std::move(saved.textElements);
        m_content.blurRegions = std::move(saved.blurRegions);
        if (saved.whiteboardMode.isBool() && saved.whiteboardMode.toBool())
            m_isWhiteboardMode = true;
        m_undoStack.clear();
        m_redoStack.clear();
        m_unreadableContentOnDisk = false;
        notify();
    } catch (const std::exception& e) {
        m_unreadableContentOnDisk = true;
        logLine(QStringLiteral("Error loading drawing content: ") + errorText(e));
    }
}

// ---------------------------------------------------------------------------------------
// Desktop stills

QCoro::Task<> DrawingState::capturePrivacyMaskBackground() {
    if (!m_env.capture)
        co_return;
    QPointer<DrawingState> self(this);
    try {
        const std::optional<QImage> image = co_await m_env.capture->captureOverlaySnapshotImage();
        if (!self || m_disposed || !image || image->isNull())
            co_return;
        setFrozenBackground(*image);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Failed to capture privacy-mask background: ") + errorText(e));
    }
}

void DrawingState::setFrozenBackground(const QImage& image) {
    if (!image.isNull() && image.cacheKey() == m_frozenBackground.cacheKey()) {
        notify();
        return;
    }
    QImage previous = std::exchange(m_frozenBackground, image);
    notify();
    releaseAfterNextFrame(std::move(previous));
}

QCoro::Task<> DrawingState::captureMagnifierBackground() {
    if (!m_env.capture)
        co_return;
    QPointer<DrawingState> self(this);
    try {
        const QString folder = m_env.temporaryFolder.isEmpty() ? QDir::tempPath() : m_env.temporaryFolder;
        const std::optional<QString> path = co_await m_env.capture->captureOverlaySnapshotToFile(folder);
        if (!path)
            co_return;
        if (!self || m_disposed) {
            removeTemporaryFile(*path);
            co_return;
        }
        if (!composeMagnifierPicture(*path, m_env.compositor))
            co_return;
        // The tool may have changed while the capture ran: then the file has no purpose left.
        if (m_currentTool != DrawingTool::magnifier) {
            removeTemporaryFile(*path);
            co_return;
        }
        // Two quick choices of the tool run two captures; the later one wins and the
        // earlier picture has no purpose left.
        if (m_magnifierBackgroundImagePath && *m_magnifierBackgroundImagePath != *path)
            removeTemporaryFile(*m_magnifierBackgroundImagePath);
        m_magnifierBackgroundImagePath = *path;
        notify();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Failed to capture magnifier background: ") + errorText(e));
    }
}

void DrawingState::clearMagnifierBackground() {
    if (!m_magnifierBackgroundImagePath)
        return;
    removeTemporaryFile(*m_magnifierBackgroundImagePath);
    m_magnifierBackgroundImagePath.reset();
    notify();
}

void DrawingState::dispose() {
    if (m_disposed)
        return;
    m_frozenBackground = QImage();
    if (m_magnifierBackgroundImagePath)
        removeTemporaryFile(*std::exchange(m_magnifierBackgroundImagePath, std::nullopt));
    m_laserTimer.stop();
    m_events.close();
    m_disposed = true;
}

} // namespace inkvale
