#pragma once

#include "base/clock.h"
#include "models/draw_action.h"
#include "models/drawing_content.h"
#include "models/drawing_event_channel.h"
#include "models/edge_rect.h"
#include "models/stroke_in_progress.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace inkvale {

class DesktopCapture;
class FrameCallbacks;

// What the drawing state needs from outside. Everything has a working default except the
// capture and the frame source, which the program wires in and tests fake.
struct DrawingStateEnvironment {
    Clock clock = systemClock();
    QString contentFilePath; // empty: drawing_content.json in the application data folder
    QString temporaryFolder; // empty: the system's temporary folder
    DesktopCapture* capture = nullptr;
    FrameCallbacks* frames = nullptr;
    // Draws the current annotations onto a desktop still for the magnifier's picture.
    std::function<QImage(const QImage&)> compositor;
};

// The one source of truth for what is drawn and how the next thing will be drawn. Every
// change ends with changed(), after version has moved on.
class DrawingState : public QObject {
    Q_OBJECT
public:
    static constexpr QRgb defaultColor = 0xFFF44336;
    static constexpr double defaultWidth = 12.0;
    static constexpr double minWidth = 2.0;
    static constexpr double maxWidth = 24.0;
    static constexpr int laserTickMs = 32;
    static constexpr qint64 laserLifeMs = 2000;
    static constexpr int locateMs = 1500;

    explicit DrawingState(DrawingStateEnvironment env = {}, QObject* parent = nullptr);
    ~DrawingState() override;

    // --- reading (lists are snapshots) ---
    QList<Stroke> strokes() const { return m_content.strokes; }
    QList<TextElement> textElements() const { return m_content.textElements; }
    QList<BlurRegion> blurRegions() const { return m_content.blurRegions; }
    QList<Stroke> laserStrokes() const { return m_laserStrokes; }
    // A new stroke value each call, with a copy of the samples: for an occasional look.
    std::optional<Stroke> currentStroke() const { return m_stroke.toStroke(); }
    const QList<DrawingPoint>& currentPoints() const { return m_stroke.points(); }
    // What a frame needs to draw the stroke in progress, copying nothing; none when there is none.
    std::optional<StrokeSnapshot> currentStrokeSnapshot() const { return m_stroke.snapshot(); }
    // The tool the stroke in progress was started with (the current tool when none is open).
    DrawingTool currentStrokeTool() const { return m_isDrawing ? m_stroke.brush().tool : m_currentTool; }
    std::optional<QString> selectedBlurRegionId() const { return m_content.selectedBlurRegionId; }
    std::optional<QString> selectedTextElementId() const { return m_content.selectedTextElementId; }
    const QList<DrawActionPtr>& undoStack() const { return m_undoStack; }
    const QList<DrawActionPtr>& redoStack() const { return m_redoStack; }

    bool isDrawingMode() const { return m_isDrawingMode; }
    bool isDrawing() const { return m_isDrawing; }
    bool isTextEntryActive() const { return m_isTextEntryActive; }
    QRgb currentColor() const { return m_currentColor; }
    double currentStrokeWidth() const { return m_currentStrokeWidth; }
    bool useSeparateStrokeWidths() const { return m_useSeparateStrokeWidths; }
    bool clearAnnotationsOnToolbarMinimize() const { return m_clearAnnotationsOnToolbarMinimize; }
    const QMap<DrawingTool, double>& strokeWidths() const { return m_strokeWidths; }
    DrawingTool currentTool() const { return m_currentTool; }
    PrivacyEffect currentPrivacyEffect() const { return m_currentPrivacyEffect; }
    bool blurClearOnMinimize() const { return m_blurClearOnMinimize; }
    bool blurAllowUndoRedo() const { return m_blurAllowUndoRedo; }
    bool blurAllowEraser() const { return m_blurAllowEraser; }
    bool blurAllowClearAll() const { return m_blurAllowClearAll; }
    QPointF toolbarPosition() const { return m_toolbarPosition; }
    bool isDraggingToolbar() const { return m_isDraggingToolbar; }
    bool isToolbarCollapsed() const { return m_isToolbarCollapsed; }
    bool isLocating() const { return m_isLocating; }
    bool areDrawingsVisible() const { return m_areDrawingsVisible; }
    quint64 version() const { return m_version; }
    bool wasWhiteboardBeforeCollapse() const { return m_wasWhiteboardBeforeCollapse; }
    bool isModifierClickThroughActive() const { return m_isModifierClickThroughActive; }
    std::optional<QString> magnifierBackgroundImagePath() const { return m_magnifierBackgroundImagePath; }
    const QImage& frozenBackground() const { return m_frozenBackground; }
    bool isWhiteboardMode() const { return m_isWhiteboardMode; }
    bool isLaserTimerActive() const { return m_laserTimer.isActive(); }
    DrawingEventChannel* events() { return &m_events; }
    QString contentFilePath() const;

    // --- stroke lifecycle (canvas coordinates) ---
    void startStroke(QPointF position);
    void addPointToStroke(QPointF position);
    void endStroke();

    // --- tool, colour, width ---
    void setTool(DrawingTool tool);
    void setColor(QRgb color);
    void setStrokeWidth(double width);
    void setUseSeparateStrokeWidths(bool on);
    void loadStrokeWidths(const QMap<QString, double>& widths);
    QMap<QString, double> getStrokeWidthsMap() const;
    void setPrivacyEffect(PrivacyEffect effect);
    double widthForTool(DrawingTool tool) const;

    // The four privacy-region settings; copied in without a notification.
    void setBlurSettings(bool clearOnMinimize, bool allowUndoRedo, bool allowEraser, bool allowClearAll);

    // --- modes ---
    void setDrawingMode(bool on);
    void toggleWhiteboardMode(bool keepCurrentTool);
    void toggleToolbarCollapse();
    void setDraggingToolbar(bool on);
    void setToolbarPosition(QPointF position);
    QCoro::Task<> triggerLocateToolbar(QPointF position);
    void setTextEntryActive(bool on);
    void setModifierClickThroughActive(bool on);
    void setClearAnnotationsOnToolbarMinimize(bool on);
    void resetToDefaults();

    // --- text elements ---
    void addTextElement(const QString& text, QPointF position);
    void updateTextElement(const QString& id, const TextElementChanges& changes);
    void updateTextElementLive(const QString& id, QPointF position);
    void commitTextElementUpdate(const QString& id, const TextElement& before);
    void setSelectedTextElement(const QString& id);
    void clearSelectedTextElement();

    // --- privacy regions ---
    void addBlurRegion(const BlurRegion& region);
    void removeBlurRegion(const QString& id);
    void updateBlurRegionLive(const QString& id, const EdgeRect& rect);
    void commitBlurRegionUpdate(const QString& id, const BlurRegion& before);
    void setSelectedBlurRegion(const QString& id);
    void clearSelectedBlurRegion();

    // --- erasing and history ---
    void eraseAt(QPointF position);
    void undo();
    void redo();
    void clearAll();

    // The canvas hands in its frame source once it exists and takes it back (nullptr) before it
    // goes away; until then an image is released on the next turn of the event loop.
    void setFrameCallbacks(FrameCallbacks* frames) { m_env.frames = frames; }

    void setOnBeforeUndoRedo(std::function<void()> hook) { m_onBeforeUndoRedo = std::move(hook); }
    void setOnStrokeWidthChanged(std::function<void()> hook) { m_onStrokeWidthChanged = std::move(hook); }

    // --- persistence ---
    QCoro::Task<> saveContent();
    QCoro::Task<> loadContent();

    // --- desktop stills ---
    QCoro::Task<> capturePrivacyMaskBackground();
    void setFrozenBackground(const QImage& image);
    QCoro::Task<> captureMagnifierBackground();
    void clearMagnifierBackground();

    void dispose();

signals:
    void changed();

private:
    void notify();
    void record(DrawActionPtr action);
    void pushRecorded(DrawActionPtr action);
    void perform(const DrawAction& action);
    // Region changes are always performed, but recorded only while region history is on.
    void performRegionAction(DrawActionPtr action);
    void runBeforeUndoRedo();
    void startLaserTimer();
    void laserTick();
    void releaseAfterNextFrame(QImage image);
    // Ends an open stroke with the brush it started with, before a change of tool takes effect.
    void finishOpenStroke();
    qint64 nowUs() const { return m_env.clock(); }

    DrawingStateEnvironment m_env;
    DrawingContent m_content;
    QList<DrawActionPtr> m_undoStack;
    QList<DrawActionPtr> m_redoStack;
    StrokeInProgress m_stroke;
    QList<Stroke> m_laserStrokes;

    bool m_isDrawingMode = false;
    bool m_isDrawing = false;
    bool m_isTextEntryActive = false;
    QRgb m_currentColor = defaultColor;
    double m_currentStrokeWidth = defaultWidth;
    bool m_useSeparateStrokeWidths = true;
    bool m_clearAnnotationsOnToolbarMinimize = false;
    QMap<DrawingTool, double> m_strokeWidths;
    DrawingTool m_currentTool = DrawingTool::cursor;
    PrivacyEffect m_currentPrivacyEffect;
    bool m_blurClearOnMinimize = false;
    bool m_blurAllowUndoRedo = true;
    bool m_blurAllowEraser = true;
    bool m_blurAllowClearAll = true;
    QPointF m_toolbarPosition{20, 20};
    bool m_isDraggingToolbar = false;
    bool m_isToolbarCollapsed = false;
    bool m_isLocating = false;
    bool m_areDrawingsVisible = true;
    quint64 m_version = 0;
    bool m_wasWhiteboardBeforeCollapse = false;
    bool m_isModifierClickThroughActive = false;
    std::optional<QString> m_magnifierBackgroundImagePath;
    QImage m_frozenBackground;
    bool m_isWhiteboardMode = false;
    bool m_disposed = false;
    // The content file failed to load: it is moved aside before the first save replaces it.
    bool m_unreadableContentOnDisk = false;

    QTimer m_laserTimer;
    DrawingEventChannel m_events;
    std::function<void()> m_onBeforeUndoRedo;
    std::function<void()> m_onStrokeWidthChanged;
};

} // namespace inkvale
