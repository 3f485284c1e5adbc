#pragma once

#include "models/drawing_state.h"

#include <QObject>

namespace inkvale {

// What the interface holds of the drawing: one workspace today, so that the interface never
// depends on how many drawing states sit behind it. It hands out the drawing's parts and the few
// operations that span them, and re-announces each change of the drawing.
class MultiWorkspaceState : public QObject {
    Q_OBJECT
public:
    explicit MultiWorkspaceState(DrawingStateEnvironment env = {}, QObject* parent = nullptr);
    ~MultiWorkspaceState() override;

    const DrawingState& drawingState() const { return *m_drawingState; }

    // --- the parts ---
    DrawingDocument& document() { return m_drawingState->document(); }
    const DrawingDocument& document() const { return m_drawingState->document(); }
    DrawingPen& pen() { return m_drawingState->pen(); }
    const DrawingPen& pen() const { return m_drawingState->pen(); }
    OverlayChrome& chrome() { return m_drawingState->chrome(); }
    const OverlayChrome& chrome() const { return m_drawingState->chrome(); }
    const LaserTrail& laser() const { return m_drawingState->laser(); }
    DesktopStills& stills() { return m_drawingState->stills(); }
    const DesktopStills& stills() const { return m_drawingState->stills(); }

    quint64 version() const { return m_drawingState->version(); }
    // While changed() is announced: only the stroke in progress changed.
    bool isStrokeOnlyChange() const { return m_drawingState->isStrokeOnlyChange(); }

    // --- the stroke in progress ---
    void startStroke(QPointF p) { m_drawingState->startStroke(p); }
    void addPointToStroke(QPointF p) { m_drawingState->addPointToStroke(p); }
    void endStroke() { m_drawingState->endStroke(); }
    std::optional<Stroke> currentStroke() const { return m_drawingState->currentStroke(); }
    std::optional<StrokeSnapshot> currentStrokeSnapshot() const {
        return m_drawingState->currentStrokeSnapshot();
    }

    // --- operations that span parts ---
    void setTool(DrawingTool tool) { m_drawingState->setTool(tool); }
    void setColor(QRgb color) { m_drawingState->setColor(color); }
    void setStrokeWidth(double width) { m_drawingState->setStrokeWidth(width); }
    void addTextElement(const QString& text, QPointF p) { m_drawingState->addTextElement(text, p); }
    // Moves the text and keeps colour and size.
    void updateTextElement(const QString& id, QPointF position, const QString& text) {
        document().updateTextElement(id, {.text = text, .position = position});
    }
    void toggleWhiteboardMode(bool keepCurrentTool) { m_drawingState->toggleWhiteboardMode(keepCurrentTool); }
    void toggleToolbarCollapse() { m_drawingState->toggleToolbarCollapse(); }
    void toggleDrawing(bool drawOnly = false) { m_drawingState->toggleDrawing(drawOnly); }
    void resetToDefaults() { m_drawingState->resetToDefaults(); }
    void clearAll() { m_drawingState->clearAll(); }
    void initializeDefaults(const DrawingDefaults& defaults) { m_drawingState->initializeDefaults(defaults); }
    QCoro::Task<> saveContent() { return m_drawingState->saveContent(); }
    QCoro::Task<> loadContent() { return m_drawingState->loadContent(); }
    QCoro::Task<> freezeLoadedRegions() { return m_drawingState->freezeLoadedRegions(); }

    void dispose();

signals:
    void changed();

private:
    DrawingState* m_drawingState;
    bool m_disposed = false;
};

} // namespace inkvale
