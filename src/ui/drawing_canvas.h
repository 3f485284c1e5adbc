#pragma once

#include "base/clock.h"
#include "models/drawing_tool.h"
#include "models/text_element.h"
#include "ui/canvas_pointer_input.h"
#include "ui/canvas_text_layer.h"
#include "ui/pen_eraser_rule.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace inkvale {

class FramePacer;
class FrameScheduler;
class InteractiveTextWidget;
class MagnifierLens;
class MultiWorkspaceState;
class PrivacyRegionsLayer;
class PulsingCursor;
class SettingsState;
class StrokeLayer;
class TextInputDialog;

// The surface under the toolbar: turns pointer and pen input into drawing operations and stacks
// the layers that show the drawing. Whether the window gets input at all is the overlay's
// business (click-through); the canvas takes whatever reaches it.
//
// Layers, bottom to top, each a child widget; a later one covers (and is hit before) an earlier:
//   the canvas itself (input; it paints the preview of a privacy region being dragged out),
//   the cursor ring, the privacy regions with their delete button, the strokes, the text
//   elements, the text entry box, the magnifier lens.
//
// A CanvasPointerInput turns the mouse and pen events into the drawing's operations; a
// CanvasTextLayer keeps the texts and the entry box.
class DrawingCanvas : public QWidget {
    Q_OBJECT
public:
    DrawingCanvas(MultiWorkspaceState& drawing, SettingsState& settings, QWidget* parent = nullptr,
                  Clock clock = systemClock());
    ~DrawingCanvas() override;

    // Installed as the drawing's before-undo/redo hook: an open text box is submitted first.
    void submitTextIfActive();
    void showTextInputDialog(QPointF position, std::optional<QString> initialText = std::nullopt,
                             std::optional<QString> editingId = std::nullopt);
    // Closes the box and drops what was typed.
    void removeTextInputDialog();

    std::optional<QPointF> hoverPosition() const { return m_hoverPosition; }
    bool isTextInputVisible() const { return m_texts.isTextInputVisible(); }
    bool isPointerActive() const { return m_input.isPointerActive(); }
    bool isStroking() const { return m_input.isStroking(); }
    // How often the layers were rebuilt: once per change of the drawing is the budget.
    quint64 rebuildCount() const { return m_rebuildCount; }
    bool isTemporaryEraserActive() const { return m_input.isTemporaryEraserActive(); }

    // The layers, for the overlay and for tests.
    TextInputDialog* textInputDialog() const { return m_texts.textInputDialog(); }
    // The overlay's theme, for the text entry's frame.
    void setDarkMode(bool dark);
    InteractiveTextWidget* textWidget(const QString& id) const { return m_texts.textWidget(id); }
    PulsingCursor* cursorRing() const { return m_cursorRing; }
    StrokeLayer* strokeLayer() const { return m_strokeLayer; }
    PrivacyRegionsLayer* privacyRegions() const { return m_privacyRegions; }
    MagnifierLens* magnifierLens() const { return m_magnifierLens; }

    // Draws what the drawing shows in `area` (canvas coordinates) from the cached layers, without
    // a paint event: panels above the canvas use it to show what lies beneath them.
    void renderLayers(QPainter& painter, const QRect& area);

signals:
    // What renderLayers draws changed within `area`.
    void layersChanged(const QRegion& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The texts, privacy regions and entry box on the canvas take the pointer's moves for
    // themselves; the ring and the lens follow the pointer over them too.
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHoverPosition(std::optional<QPointF> position);

    void afterFirstFrame();
    void drawingChanged();
    // Brings the layers that follow the pointer up to date at the start of a display frame.
    void catchUp();
    void rebuild();
    void updateCursorRing();
    void updateStrokeLayer();
    void updatePrivacyRegions();
    void updatePrivacyPreview();
    void updateMagnifierLens();
    void restack();

    MultiWorkspaceState& m_drawing;
    SettingsState& m_settings;
    Clock m_clock;
    FrameScheduler* m_frames;
    FramePacer* m_pacer;

    StrokeLayer* m_strokeLayer;
    PulsingCursor* m_cursorRing;
    PrivacyRegionsLayer* m_privacyRegions;
    MagnifierLens* m_magnifierLens;
    // The rectangle the preview of a new privacy region covers, normalised; none when not shown.
    std::optional<QRectF> m_privacyPreview;
    CanvasTextLayer m_texts;
    CanvasPointerInput m_input;

    std::optional<QPointF> m_hoverPosition;
    quint64 m_rebuildCount = 0;
    bool m_strokeBehind = false; // the stroke layer waits for the next frame's points
    bool m_hoverBehind = false;  // the ring and the lens wait for the next frame's position
    QMetaObject::Connection m_eventSubscription;
    bool m_firstFramePainted = false;
};

} // namespace inkvale
