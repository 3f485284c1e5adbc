#pragma once

#include "models/drawing_defaults.h"
#include "models/drawing_state.h"

#include <QObject>

namespace inkvale {

// The face of the drawing model that the interface talks to. It owns the one drawing state,
// forwards operations to it and re-announces each of its changes.
class MultiWorkspaceState : public QObject {
    Q_OBJECT
public:
    explicit MultiWorkspaceState(DrawingStateEnvironment env = {}, QObject* parent = nullptr);
    ~MultiWorkspaceState() override;

    // Direct reading of the drawing state (toolbar position, frozen background, flags).
    const DrawingState& drawingState() const { return *m_drawingState; }
    bool isFreezing() const { return m_isFreezing; }

    // --- forwarded unchanged ---
    void startStroke(QPointF p) { m_drawingState->startStroke(p); }
    void addPointToStroke(QPointF p) { m_drawingState->addPointToStroke(p); }
    void endStroke() { m_drawingState->endStroke(); }
    void setColor(QRgb c) { m_drawingState->setColor(c); }
    void setStrokeWidth(double w) { m_drawingState->setStrokeWidth(w); }
    void setUseSeparateStrokeWidths(bool on) { m_drawingState->setUseSeparateStrokeWidths(on); }
    void loadStrokeWidths(const QMap<QString, double>& w) { m_drawingState->loadStrokeWidths(w); }
    QMap<QString, double> getStrokeWidthsMap() const { return m_drawingState->getStrokeWidthsMap(); }
    void setPrivacyEffect(PrivacyEffect e) { m_drawingState->setPrivacyEffect(e); }
    void setDrawingMode(bool on) { m_drawingState->setDrawingMode(on); }
    void toggleWhiteboardMode(bool keepCurrentTool) { m_drawingState->toggleWhiteboardMode(keepCurrentTool); }
    void toggleToolbarCollapse() { m_drawingState->toggleToolbarCollapse(); }
    void setDraggingToolbar(bool on) { m_drawingState->setDraggingToolbar(on); }
    void setToolbarPosition(QPointF p) { m_drawingState->setToolbarPosition(p); }
    QCoro::Task<> triggerLocateToolbar(QPointF p) { return m_drawingState->triggerLocateToolbar(p); }
    void setTextEntryActive(bool on) { m_drawingState->setTextEntryActive(on); }
    void setModifierClickThroughActive(bool on) { m_drawingState->setModifierClickThroughActive(on); }
    void setClearAnnotationsOnToolbarMinimize(bool on) {
        m_drawingState->setClearAnnotationsOnToolbarMinimize(on);
    }
    void resetToDefaults() { m_drawingState->resetToDefaults(); }
    void addTextElement(const QString& text, QPointF p) { m_drawingState->addTextElement(text, p); }
    void commitTextElementUpdate(const QString& id, const TextElement& before) {
        m_drawingState->commitTextElementUpdate(id, before);
    }
    void updateTextElementLive(const QString& id, QPointF p) { m_drawingState->updateTextElementLive(id, p); }
    void setSelectedTextElement(const QString& id) { m_drawingState->setSelectedTextElement(id); }
    void clearSelectedTextElement() { m_drawingState->clearSelectedTextElement(); }
    void addBlurRegion(const BlurRegion& r) { m_drawingState->addBlurRegion(r); }
    void removeBlurRegion(const QString& id) { m_drawingState->removeBlurRegion(id); }
    void commitBlurRegionUpdate(const QString& id, const BlurRegion& before) {
        m_drawingState->commitBlurRegionUpdate(id, before);
    }
    void updateBlurRegionLive(const QString& id, const EdgeRect& r) {
        m_drawingState->updateBlurRegionLive(id, r);
    }
    void setSelectedBlurRegion(const QString& id) { m_drawingState->setSelectedBlurRegion(id); }
    void clearSelectedBlurRegion() { m_drawingState->clearSelectedBlurRegion(); }
    void eraseAt(QPointF p) { m_drawingState->eraseAt(p); }
    void undo() { m_drawingState->undo(); }
    void redo() { m_drawingState->redo(); }
    void clearAll() { m_drawingState->clearAll(); }
    QCoro::Task<> saveContent() { return m_drawingState->saveContent(); }

    // --- with something of their own ---
    // Moves the text and keeps colour and size.
    void updateTextElement(const QString& id, QPointF position, const QString& text);
    // Choosing the blur tool always renews the desktop still behind privacy regions.
    void setTool(DrawingTool tool);
    // After loading, regions without a still get a fresh capture of the desktop.
    QCoro::Task<> loadContent();
    // At most one capture at a time; without force, only when there is no still yet.
    QCoro::Task<> freezeBackground(bool force = false);
    void initializeDefaults(const DrawingDefaults& settings);

    void setOnBeforeUndoRedo(std::function<void()> hook) {
        m_drawingState->setOnBeforeUndoRedo(std::move(hook));
    }
    void setFrameCallbacks(FrameCallbacks* frames) { m_drawingState->setFrameCallbacks(frames); }
    void setOnStrokeWidthChanged(std::function<void()> hook) {
        m_drawingState->setOnStrokeWidthChanged(std::move(hook));
    }

    // --- getters ---
    DrawingTool currentTool() const { return m_drawingState->currentTool(); }
    bool isDrawingMode() const { return m_drawingState->isDrawingMode(); }
    bool isTextEntryActive() const { return m_drawingState->isTextEntryActive(); }
    bool isToolbarCollapsed() const { return m_drawingState->isToolbarCollapsed(); }
    double currentStrokeWidth() const { return m_drawingState->currentStrokeWidth(); }
    QRgb currentColor() const { return m_drawingState->currentColor(); }
    PrivacyEffect currentPrivacyEffect() const { return m_drawingState->currentPrivacyEffect(); }
    std::optional<QString> selectedBlurRegionId() const { return m_drawingState->selectedBlurRegionId(); }
    std::optional<QString> selectedTextElementId() const { return m_drawingState->selectedTextElementId(); }
    bool isWhiteboardMode() const { return m_drawingState->isWhiteboardMode(); }
    bool areDrawingsVisible() const { return m_drawingState->areDrawingsVisible(); }
    bool isDraggingToolbar() const { return m_drawingState->isDraggingToolbar(); }
    bool isModifierClickThroughActive() const { return m_drawingState->isModifierClickThroughActive(); }
    bool isLocating() const { return m_drawingState->isLocating(); }
    quint64 version() const { return m_drawingState->version(); }
    std::optional<QString> magnifierBackgroundImagePath() const {
        return m_drawingState->magnifierBackgroundImagePath();
    }
    QList<Stroke> strokes() const { return m_drawingState->strokes(); }
    QList<TextElement> textElements() const { return m_drawingState->textElements(); }
    QList<BlurRegion> blurRegions() const { return m_drawingState->blurRegions(); }
    QList<Stroke> laserStrokes() const { return m_drawingState->laserStrokes(); }
    std::optional<Stroke> currentStroke() const { return m_drawingState->currentStroke(); }
    std::optional<StrokeSnapshot> currentStrokeSnapshot() const {
        return m_drawingState->currentStrokeSnapshot();
    }
    DrawingEventChannel* events() { return m_drawingState->events(); }

    void dispose();

signals:
    void changed();

private:
    DrawingState* m_drawingState;
    bool m_isFreezing = false;
    bool m_disposed = false;
};

} // namespace inkvale
