#pragma once

#include "base/clock.h"
#include "models/desktop_stills.h"
#include "models/drawing_defaults.h"
#include "models/drawing_document.h"
#include "models/drawing_pen.h"
#include "models/laser_trail.h"
#include "models/overlay_chrome.h"
#include "models/state_part.h"
#include "models/stroke_in_progress.h"

#include <QObject>
#include <QPointF>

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
    QString temporaryFolder; // empty: the user's runtime folder, else the system's temporary one
    DesktopCapture* capture = nullptr;
    FrameCallbacks* frames = nullptr;
    // Takes the annotations as they are now for the magnifier's picture (see DesktopStills).
    std::function<AnnotationComposer()> compositor;
};

// The one source of truth for what is drawn and how the next thing will be drawn, in parts
// with one duty each: the document, the pen, the chrome around the drawing, the laser trail and
// the desktop stills. Each part announces its own changes; this object holds the stroke in
// progress and the operations that span parts, and announces changed() once per change of any
// part, after version has moved on.
class DrawingState : public QObject {
    Q_OBJECT
public:
    explicit DrawingState(DrawingStateEnvironment env = {}, QObject* parent = nullptr);
    ~DrawingState() override;

    DrawingDocument& document() { return m_document; }
    const DrawingDocument& document() const { return m_document; }
    DrawingPen& pen() { return m_pen; }
    const DrawingPen& pen() const { return m_pen; }
    OverlayChrome& chrome() { return m_chrome; }
    const OverlayChrome& chrome() const { return m_chrome; }
    const LaserTrail& laser() const { return m_laser; }
    DesktopStills& stills() { return m_stills; }
    const DesktopStills& stills() const { return m_stills; }

    quint64 version() const { return m_version; }

    // --- the stroke in progress (canvas coordinates) ---
    // A new stroke value each call, with a copy of the samples: for an occasional look.
    std::optional<Stroke> currentStroke() const { return m_stroke.toStroke(); }
    const QList<DrawingPoint>& currentPoints() const { return m_stroke.points(); }
    // What a frame needs to draw the stroke in progress, copying nothing; none when there is none.
    std::optional<StrokeSnapshot> currentStrokeSnapshot() const { return m_stroke.snapshot(); }
    bool isDrawing() const { return m_isDrawing; }
    void startStroke(QPointF position);
    void addPointToStroke(QPointF position);
    void endStroke();

    // --- operations that reach more than one part ---
    void setTool(DrawingTool tool);
    void setColor(QRgb color);
    void setStrokeWidth(double width);
    void addTextElement(const QString& text, QPointF position);
    void toggleWhiteboardMode(bool keepCurrentTool);
    void toggleToolbarCollapse();
    // Between the cursor and the last drawing tool, expanding a collapsed toolbar on the way to
    // drawing; with drawOnly, always towards drawing.
    void toggleDrawing(bool drawOnly = false);
    void resetToDefaults();
    void clearAll();
    // The settings the drawing takes over, all at once (at start).
    void initializeDefaults(const DrawingDefaults& defaults);

    // --- persistence ---
    QCoro::Task<> saveContent();
    // Reads the kept drawing and takes it in beneath what was drawn meanwhile.
    QCoro::Task<> loadContent();
    // Then regions without a still get a fresh capture of the desktop (through the desktop's
    // portal this may wait for the user to allow it).
    QCoro::Task<> freezeLoadedRegions();

    void dispose();

    // While changed() is announced: whether only the stroke in progress changed (a point was
    // added), so that a listener can leave the rest of what it shows as it is.
    bool isStrokeOnlyChange() const { return m_isStrokeOnlyChange; }

signals:
    void changed();

private:
    void announceChange(bool strokeOnly);
    // Ends an open stroke with the brush it started with, before a change of tool takes effect.
    void finishOpenStroke();
    void strokeInProgressChanged() { m_hub.changed(nullptr); }
    qint64 nowUs() const { return m_clock(); }

    Clock m_clock;
    ChangeHub m_hub;
    DrawingDocument m_document;
    DrawingPen m_pen;
    OverlayChrome m_chrome;
    LaserTrail m_laser;
    DesktopStills m_stills;

    StrokeInProgress m_stroke;
    bool m_isDrawing = false;

    quint64 m_version = 0;
    bool m_isStrokeOnlyChange = false;
    bool m_disposed = false;
};

} // namespace inkvale
