#include "models/drawing_state.h"

#include <QPointer>

#include "models/text_element.h"

#include <utility>

namespace inkvale {

namespace {

constexpr double minRegionSide = 5.0;

} // namespace

DrawingState::DrawingState(DrawingStateEnvironment env, QObject* parent)
    : QObject(parent), m_clock(env.clock ? env.clock : systemClock()),
      m_document(m_hub, m_clock, env.contentFilePath, this), m_pen(m_hub, this), m_chrome(m_hub, this),
      m_laser(
          m_hub, m_clock,
          [this] { return m_isDrawing && m_stroke.brush().tool == DrawingTool::laserPointer; }, this),
      m_stills(m_hub,
               DesktopStills::Environment{
                   .capture = env.capture,
                   .frames = env.frames,
                   .temporaryFolder = env.temporaryFolder,
                   .compositor = std::move(env.compositor),
                   .isMagnifierWanted = [this] { return m_pen.currentTool() == DrawingTool::magnifier; },
               },
               this) {
    m_hub.setBeforeAnnouncing([this] {
        // The still behind privacy regions is only worth its memory while regions or the blur
        // tool can show it.
        m_stills.releaseFrozenBackgroundUnless(!m_document.content().blurRegions.isEmpty() ||
                                               m_pen.currentTool() == DrawingTool::blur);
    });
    m_hub.setOnAnyChange([this](bool partsChanged) { announceChange(!partsChanged); });
}

DrawingState::~DrawingState() {
    m_hub.close(); // the parts go after this object: nothing may reach it from their destructors
}

void DrawingState::announceChange(bool strokeOnly) {
    ++m_version;
    // A listener may change the drawing again from inside: that announcement has its own answer.
    const bool outer = std::exchange(m_isStrokeOnlyChange, strokeOnly);
    emit changed();
    m_isStrokeOnlyChange = outer;
}

// ---------------------------------------------------------------------------------------
// The stroke in progress

void DrawingState::startStroke(QPointF position) {
    const DrawingTool tool = m_pen.currentTool();
    if (tool == DrawingTool::eraser) {
        m_document.eraseAt(position);
        return;
    }
    m_isDrawing = true;
    m_stroke.start(DrawingPoint{position, nowUs()}, {tool, m_pen.currentColor(), m_pen.currentStrokeWidth()});
    strokeInProgressChanged();
    if (tool == DrawingTool::laserPointer)
        m_laser.startLaserTimer();
}

void DrawingState::addPointToStroke(QPointF position) {
    if (m_pen.currentTool() == DrawingTool::eraser) {
        m_document.eraseAt(position);
        return;
    }
    if (!m_isDrawing)
        return;
    m_stroke.add(DrawingPoint{position, nowUs()});
    strokeInProgressChanged();
}

void DrawingState::endStroke() {
    if (!m_isDrawing || m_stroke.isEmpty())
        return;
    ChangeBatch batch(m_hub);
    // Closed first: a listener that repaints at the announcement must not see the finished
    // stroke and the same points still in progress (a translucent stroke would show twice as dark).
    const StrokeInProgress finished = std::exchange(m_stroke, {});
    const QList<DrawingPoint>& points = finished.points();
    const StrokeBrush brush = finished.brush();
    m_isDrawing = false;
    strokeInProgressChanged(); // also when a privacy-region drag makes no region: its preview goes
    if (brush.tool != DrawingTool::blur) {
        // A click without movement keeps its single point and shows as a dot.
        const Stroke stroke(points, brush.color, brush.width, StrokeCap::round, brush.tool);
        if (brush.tool == DrawingTool::laserPointer)
            m_laser.add(stroke);
        else
            m_document.addStroke(stroke);
        return;
    }
    if (points.size() < 2)
        return;
    const EdgeRect r = EdgeRect::fromCorners(points.first().position, points.last().position);
    if (r.width() > minRegionSide && r.height() > minRegionSide)
        m_document.addBlurRegion(BlurRegion{newElementId(nowUs()), r, m_pen.currentPrivacyEffect()});
}

void DrawingState::finishOpenStroke() {
    if (m_isDrawing)
        endStroke();
}

// ---------------------------------------------------------------------------------------
// Operations that reach more than one part

void DrawingState::setTool(DrawingTool tool) {
    ChangeBatch batch(m_hub);
    finishOpenStroke();
    if (m_pen.currentTool() == DrawingTool::text && tool != DrawingTool::text)
        m_document.runBeforeUndoRedo(); // the canvas submits an open text entry first
    m_document.clearSelections();
    m_pen.setTool(tool);
    if (tool == DrawingTool::cursor)
        m_chrome.setWhiteboardMode(false);
    if (tool == DrawingTool::magnifier)
        m_stills.captureMagnifierBackground(); // nobody waits for the lens picture
    else
        m_stills.clearMagnifierBackground();
    // After the tool: a capture that completes at once must find the blur tool current, or the
    // announcement would drop the fresh still straight away. Not awaited: the tool is usable at
    // once, the still follows. A fresh still each time, except while regions show the one held:
    // the overlay, regions included, leaves the screen for the capture, and whatever they hide
    // would show for that moment, in front of the audience.
    if (tool == DrawingTool::blur)
        m_stills.freezeBackground(m_document.content().blurRegions.isEmpty());
}

void DrawingState::setColor(QRgb color) {
    ChangeBatch batch(m_hub);
    m_pen.setColor(color);
    // Only a real change makes a history entry.
    if (const auto text = m_document.selectedTextElement(); text && text->color() != color)
        m_document.updateTextElement(text->id(), {.color = color});
}

void DrawingState::setStrokeWidth(double width) {
    bool changed = false;
    {
        ChangeBatch batch(m_hub);
        changed = m_pen.setStrokeWidth(width);
        const double fontSize = fontSizeForWidth(m_pen.currentStrokeWidth());
        if (const auto text = m_document.selectedTextElement(); text && text->fontSize() != fontSize)
            m_document.updateTextElement(text->id(), {.fontSize = fontSize});
    }
    if (changed)
        m_pen.strokeWidthChanged(); // after the announcement, as the widths are then whole
}

void DrawingState::addTextElement(const QString& text, QPointF position) {
    if (text.trimmed().isEmpty())
        return;
    const qint64 now = nowUs();
    m_document.addTextElement(TextElement(newElementId(now), text, position, m_pen.currentColor(),
                                          fontSizeForWidth(m_pen.currentStrokeWidth()), now));
}

void DrawingState::toggleWhiteboardMode(bool keepCurrentTool) {
    ChangeBatch batch(m_hub);
    if (m_pen.currentTool() == DrawingTool::text)
        m_document.runBeforeUndoRedo();
    if (m_pen.currentTool() == DrawingTool::cursor && !keepCurrentTool) {
        setTool(DrawingTool::freehand);
        m_chrome.setWhiteboardMode(true);
    } else {
        m_chrome.setWhiteboardMode(!m_chrome.isWhiteboardMode());
    }
}

void DrawingState::toggleToolbarCollapse() {
    ChangeBatch batch(m_hub);
    finishOpenStroke();
    if (!m_chrome.isToolbarCollapsed()) {
        const bool drawingsToo = m_chrome.clearAnnotationsOnToolbarMinimize();
        m_document.clearForCollapse(drawingsToo);
        if (drawingsToo)
            m_laser.clear();
        m_chrome.collapse();
        // Set directly: no text submission, no width change, no magnifier capture.
        m_pen.setToolOnly(DrawingTool::cursor, false);
    } else if (m_chrome.expand() && m_pen.currentTool() == DrawingTool::cursor) {
        m_pen.setToolOnly(DrawingTool::freehand, true);
    }
}

void DrawingState::toggleDrawing(bool drawOnly) {
    ChangeBatch batch(m_hub);
    const bool drawing =
        m_pen.isDrawingMode() && m_pen.currentTool() != DrawingTool::cursor && !m_chrome.isToolbarCollapsed();
    if (drawing && !drawOnly) {
        setTool(DrawingTool::cursor);
        return;
    }
    if (m_chrome.isToolbarCollapsed())
        toggleToolbarCollapse();
    setTool(m_pen.lastDrawingTool());
}

void DrawingState::resetToDefaults() {
    ChangeBatch batch(m_hub);
    finishOpenStroke();
    m_pen.resetToDefaults();
    m_chrome.resetToDefaults();
}

void DrawingState::clearAll() {
    ChangeBatch batch(m_hub);
    m_document.clearAll();
    m_laser.clear();
}

void DrawingState::initializeDefaults(const DrawingDefaults& defaults) {
    ChangeBatch batch(m_hub);
    setColor(defaults.defaultColor);
    m_chrome.setToolbarPosition(defaults.toolbarPosition);
    m_pen.setPrivacyEffect(defaults.privacyEffect);
    m_document.setRegionRules(defaults.regionRules);
}

// ---------------------------------------------------------------------------------------
// Persistence

QCoro::Task<> DrawingState::saveContent() {
    m_document.save(m_chrome.isWhiteboardMode());
    co_return;
}

QCoro::Task<> DrawingState::loadContent() {
    QPointer<DrawingState> self(this);
    // Held while the file is read: what changes meanwhile detaches from it.
    const DrawingContent before = m_document.content();
    std::optional<SavedContent> saved = co_await m_document.readInBackground();
    if (!self || m_disposed || !saved)
        co_return;
    {
        ChangeBatch batch(m_hub);
        if (m_document.adoptLoaded(std::move(*saved), before))
            m_chrome.setWhiteboardMode(true);
    }
}

QCoro::Task<> DrawingState::freezeLoadedRegions() {
    if (!m_disposed && !m_document.content().blurRegions.isEmpty() && m_stills.frozenBackground().isNull())
        co_await m_stills.freezeBackground();
}

void DrawingState::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    m_stills.dispose();
    m_laser.dispose();
    m_document.dispose();
    m_hub.close();
}

} // namespace inkvale
