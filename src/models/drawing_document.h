#pragma once

#include "base/clock.h"
#include "models/draw_action.h"
#include "models/content_file.h"
#include "models/drawing_content.h"
#include "models/drawing_event_channel.h"
#include "models/edge_rect.h"
#include "models/region_rules.h"
#include "models/state_part.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace inkvale {

// What is drawn: the strokes, texts and privacy regions, the selections, the history that
// changes them, and the file that keeps them across restarts.
class DrawingDocument : public StatePart {
    Q_OBJECT
public:
    DrawingDocument(ChangeHub& hub, Clock clock, QString contentFilePath, QObject* parent = nullptr);
    ~DrawingDocument() override;

    // --- reading (lists are snapshots) ---
    const DrawingContent& content() const { return m_content; }
    QList<Stroke> strokes() const { return m_content.strokes; }
    QList<TextElement> textElements() const { return m_content.textElements; }
    QList<BlurRegion> blurRegions() const { return m_content.blurRegions; }
    std::optional<QString> selectedBlurRegionId() const { return m_content.selectedBlurRegionId; }
    std::optional<QString> selectedTextElementId() const { return m_content.selectedTextElementId; }
    std::optional<TextElement> selectedTextElement() const;
    const QList<DrawActionPtr>& undoStack() const { return m_undoStack; }
    const QList<DrawActionPtr>& redoStack() const { return m_redoStack; }
    DrawingEventChannel* events() { return &m_events; }

    const RegionRules& regionRules() const { return m_regionRules; }
    void setRegionRules(const RegionRules& rules) { m_regionRules = rules; }

    // The canvas submits an open text entry here before the history or the tool moves on.
    void setOnBeforeUndoRedo(std::function<void()> hook) { m_onBeforeUndoRedo = std::move(hook); }
    void runBeforeUndoRedo();

    // --- strokes ---
    void addStroke(const Stroke& stroke);

    // --- text elements ---
    void addTextElement(const TextElement& element);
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
    void clearSelections();

    // --- erasing and history ---
    void eraseAt(QPointF position);
    void undo();
    void redo();
    void clearAll();
    // Collapsing the toolbar: empties the drawing and its history when drawingsToo, the regions
    // when their rule says so (neither is undoable), and drops the selections.
    void clearForCollapse(bool drawingsToo);

    // --- the content file ---
    QString contentFilePath() const;
    void save(bool whiteboardMode);
    // Loading takes two steps. First the file is read and parsed on a worker thread: a long
    // session's drawing takes a good part of a second, which the pointer and the toolbar must
    // not wait for. None when there is nothing to load (no file, or one that cannot be read,
    // which is logged).
    QCoro::Task<std::optional<SavedContent>> readInBackground();
    // Then the drawing takes it in; before: the content when the read began. The file's drawing
    // replaces it and history starts there, unless something was drawn, written or erased
    // since: that stays, above the loaded content, with its history. Answers whether the file
    // turned the whiteboard on.
    bool adoptLoaded(SavedContent saved, const DrawingContent& before);

    void dispose();

private:
    void record(DrawActionPtr action);
    void pushRecorded(DrawActionPtr action);
    void perform(const DrawAction& action);
    // Region changes are always performed, but recorded only while region history is on.
    void performRegionAction(DrawActionPtr action);

    Clock m_clock;
    QString m_contentFilePath;
    DrawingContent m_content;
    QList<DrawActionPtr> m_undoStack;
    QList<DrawActionPtr> m_redoStack;
    RegionRules m_regionRules;
    DrawingEventChannel m_events;
    std::function<void()> m_onBeforeUndoRedo;
    // The content file failed to load: it is moved aside before the first save replaces it.
    bool m_unreadableContentOnDisk = false;
};

} // namespace inkvale
