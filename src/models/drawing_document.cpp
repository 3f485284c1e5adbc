/*
 * Edits to the drawing become action objects: a new one is performed through its redo, then pushed
 * on the undo stack, which empties the redo stack. Undo and redo move actions between the two
 * stacks. Drags bypass this with live updates that only change the content, followed by one commit
 * that records the whole move. Saving encodes the three element lists into the content file.
 * Loading reads that file on a worker thread, after which adoptLoaded either replaces the drawing
 * or slides the file's elements beneath what was drawn meanwhile, using a copy of the content
 * taken when the read began.
 */
#include "models/drawing_document.h"

#include "base/atomic_file.h"
#include "base/log.h"
#include "models/content_file.h"
#include "models/draw_actions.h"

#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace inkvale {

DrawingDocument::DrawingDocument(ChangeHub& hub, Clock clock, QString contentFilePath, QObject* parent)
    : StatePart(hub, parent), m_clock(std::move(clock)), m_contentFilePath(std::move(contentFilePath)) {}

DrawingDocument::~DrawingDocument() = default;

std::optional<TextElement> DrawingDocument::selectedTextElement() const {
    if (!m_content.selectedTextElementId)
        return std::nullopt;
    // The selection is only an id, so it is looked up on each call. An id that matches no element
    // gives nullopt, just like no selection.
    const qsizetype i = m_content.indexOfTextElement(*m_content.selectedTextElementId);
    if (i < 0)
        return std::nullopt;
    return m_content.textElements[i];
}

void DrawingDocument::runBeforeUndoRedo() {
    if (m_onBeforeUndoRedo)
        m_onBeforeUndoRedo();
}

// ---------------------------------------------------------------------------------------
// History plumbing

void DrawingDocument::perform(const DrawAction& action) {
    // Doing a step for the first time and repeating it share this one path. A redo that reports no
    // change makes no announcement.
    if (action.redo(m_content))
        notify();
}

void DrawingDocument::pushRecorded(DrawActionPtr action) {
    m_undoStack.append(std::move(action));
    // The undone steps were made against a drawing that has now taken another course, so they can
    // no longer be repeated.
    m_redoStack.clear();
}

void DrawingDocument::record(DrawActionPtr action) {
    // Performed before the pointer is moved into the stack, as action is empty after the move.
    perform(*action);
    pushRecorded(std::move(action));
}

void DrawingDocument::performRegionAction(DrawActionPtr action) {
    perform(*action);
    if (m_regionRules.allowUndoRedo)
        pushRecorded(std::move(action));
}

// ---------------------------------------------------------------------------------------
// Elements

void DrawingDocument::addStroke(const Stroke& stroke) {
    record(std::make_shared<AddStrokeAction>(stroke));
}

void DrawingDocument::addTextElement(const TextElement& element) {
    record(std::make_shared<AddTextAction>(element));
}

void DrawingDocument::updateTextElement(const QString& id, const TextElementChanges& changes) {
    const qsizetype i = m_content.indexOfTextElement(id);
    if (i < 0)
        return;
    // The element itself, not a copy: an earlier AddTextAction finds it by identity after undo.
    const TextElement before = m_content.textElements[i];
    record(std::make_shared<ModifyTextAction>(id, before, before.copyWith(changes)));
}

void DrawingDocument::updateTextElementLive(const QString& id, QPointF position) {
    const qsizetype i = m_content.indexOfTextElement(id);
    if (i < 0)
        return;
    // Changes the content without a history step, so a drag may call this for each pointer move.
    // The caller keeps the element as it was before the first call and hands it to
    // commitTextElementUpdate at the end.
    m_content.textElements[i] = m_content.textElements[i].copyWith({.position = position});
    notify();
}

void DrawingDocument::commitTextElementUpdate(const QString& id, const TextElement& before) {
    const qsizetype i = m_content.indexOfTextElement(id);
    if (i < 0)
        return;
    // Pushed without being performed, because the live updates have already put the after version
    // in place. A drag through 50 positions thus becomes one step, from before to the position it
    // ended on.
    pushRecorded(std::make_shared<ModifyTextAction>(id, before, m_content.textElements[i]));
}

void DrawingDocument::setSelectedTextElement(const QString& id) {
    if (m_content.selectedTextElementId == id)
        return;
    m_content.selectedTextElementId = id;
    notify();
}

void DrawingDocument::clearSelectedTextElement() {
    if (!m_content.selectedTextElementId)
        return;
    m_content.selectedTextElementId.reset();
    notify();
}

void DrawingDocument::addBlurRegion(const BlurRegion& region) {
    performRegionAction(std::make_shared<AddBlurRegionAction>(region));
}

void DrawingDocument::removeBlurRegion(const QString& id) {
    const qsizetype i = m_content.indexOfBlurRegion(id);
    if (i < 0)
        return;
    // The argument copies the region while index i still points at it. Performing the step comes
    // after that.
    performRegionAction(std::make_shared<RemoveBlurRegionAction>(m_content.blurRegions[i], i));
}

void DrawingDocument::updateBlurRegionLive(const QString& id, const EdgeRect& rect) {
    const qsizetype i = m_content.indexOfBlurRegion(id);
    if (i < 0)
        return;
    // Live changes take effect whatever the region history rule says; the rule is looked at only
    // in commitBlurRegionUpdate.
    m_content.blurRegions[i] = m_content.blurRegions[i].copyWith(rect);
    notify();
}

void DrawingDocument::commitBlurRegionUpdate(const QString& id, const BlurRegion& before) {
    const qsizetype i = m_content.indexOfBlurRegion(id);
    // With region history off the new rectangle stays in the content, and just the undo step is
    // left out.
    if (i < 0 || !m_regionRules.allowUndoRedo)
        return;
    pushRecorded(std::make_shared<ModifyBlurRegionAction>(id, before, m_content.blurRegions[i]));
}

void DrawingDocument::setSelectedBlurRegion(const QString& id) {
    if (m_content.selectedBlurRegionId == id)
        return;
    m_content.selectedBlurRegionId = id;
    notify();
}

void DrawingDocument::clearSelectedBlurRegion() {
    if (!m_content.selectedBlurRegionId)
        return;
    m_content.selectedBlurRegionId.reset();
    notify();
}

void DrawingDocument::clearSelections() {
    ChangeBatch batch(hub());
    clearSelectedBlurRegion();
    clearSelectedTextElement();
}

// ---------------------------------------------------------------------------------------
// Erasing and history

void DrawingDocument::eraseAt(QPointF position) {
    // Topmost first, and strokes before texts before regions, whatever the on-screen stacking.
    for (qsizetype i = m_content.strokes.size() - 1; i >= 0; --i) {
        // The end of the list is the top, so scanning downwards finds the uppermost hit. One call
        // removes at most one element: the return keeps whatever lies below for the next call.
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
    // Strokes and texts have been tried by now, so this rule shields regions alone.
    if (!m_regionRules.allowEraser)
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

void DrawingDocument::undo() {
    // The hook comes before the stack is looked at because it may record a step, such as a text
    // entry that was still open. That step is then on top and is the one undone.
    runBeforeUndoRedo();
    // Sent even when there is nothing to undo, so listeners hear of the request and not of its
    // success.
    m_events.send(DrawingEvent::undo);
    if (m_undoStack.isEmpty())
        return;
    DrawActionPtr action = m_undoStack.takeLast();
    if (action->undo(m_content))
        notify();
    // The step changes stacks whatever undo returned; the result only decides whether listeners
    // are told.
    m_redoStack.append(std::move(action));
}

void DrawingDocument::redo() {
    // If the hook records a step here, pushRecorded empties the redo stack, and the check below
    // then ends the call with nothing repeated.
    runBeforeUndoRedo();
    m_events.send(DrawingEvent::redo);
    if (m_redoStack.isEmpty())
        return;
    DrawActionPtr action = m_redoStack.takeLast();
    if (action->redo(m_content))
        notify();
    m_undoStack.append(std::move(action));
}

void DrawingDocument::clearAll() {
    // Runs before the emptiness check, so that a text submitted by the hook is part of what gets
    // cleared and comes under the same step.
    runBeforeUndoRedo();
    m_events.send(DrawingEvent::clear);
    if (m_content.isEmpty())
        return;
    // Recorded even when region history is off; the setting only decides whether regions go too.
    const bool regionsToo = m_regionRules.allowClearAll;
    // The lists passed in are Qt's implicitly shared copies, so keeping the whole drawing in the
    // step costs little until the content changes.
    record(std::make_shared<ClearAllAction>(m_content.strokes, m_content.textElements,
                                            regionsToo ? m_content.blurRegions : QList<BlurRegion>{},
                                            regionsToo));
}

void DrawingDocument::clearForCollapse(bool drawingsToo) {
    ChangeBatch batch(hub());
    if (drawingsToo) {
        // Sending before the lists are emptied is harmless: the channel delivers in a later turn
        // of the event loop, when this function has finished.
        m_events.send(DrawingEvent::clear);
        m_content.strokes.clear();
        m_content.textElements.clear();
        // Nothing is recorded for this clear, and the old steps refer to elements that are gone,
        // so both stacks go with them.
        m_undoStack.clear();
        m_redoStack.clear();
        notify();
    }
    if (m_regionRules.clearOnMinimize && !m_content.blurRegions.isEmpty()) {
        m_content.blurRegions.clear(); // the history is left as it is
        notify();
    }
    clearSelections();
}

// ---------------------------------------------------------------------------------------
// The content file

QString DrawingDocument::contentFilePath() const {
    // Asked for on each use, so an empty path given to the constructor means the default location
    // at that moment.
    return m_contentFilePath.isEmpty() ? ContentFile::defaultPath() : m_contentFilePath;
}

void DrawingDocument::save(bool whiteboardMode) {
    const QString path = contentFilePath();
    // A file that failed to load may still hold the user's only copy of a drawing.
    if (m_unreadableContentOnDisk) {
        const KeptAside kept = keepUnreadableFileAside(path);
        if (!kept.ok) {
            logLine(
                QStringLiteral("Drawing not saved, the unreadable drawing file could not be moved aside: ") +
                path);
            // The flag stays set, so the next save tries again to move the file aside and the
            // unreadable file is not overwritten meanwhile.
            return;
        }
        m_unreadableContentOnDisk = false;
        if (!kept.asidePath.isEmpty())
            logLine(QStringLiteral("Kept the unreadable drawing file aside as: ") + kept.asidePath);
    }
    const QByteArray bytes =
        ContentFile::encode(m_content.strokes, m_content.textElements, m_content.blurRegions, whiteboardMode);
    // Has to come before the write, which is meant to put the file at path itself and not behind a
    // dead link.
    if (const auto target = removeLinkLeadingNowhere(path))
        logLine(QStringLiteral("The drawing file was a link to a folder that does not exist (") +
                logSafe(*target) + QStringLiteral("), so the drawing is saved in its place: ") +
                logSafe(path));
    // A failed write is only logged. The caller gets no result, and the content in memory is
    // unaffected.
    if (const auto error = writeFileAtomically(path, bytes))
        logLine(QStringLiteral("Error saving drawing content: ") + *error);
}

namespace {
// Carries the worker's outcome back to the document's thread. When reading threw, saved is empty
// and error holds the exception's message.
struct ReadContent {
    std::optional<SavedContent> saved;
    QString error;
};
} // namespace

QCoro::Task<std::optional<SavedContent>> DrawingDocument::readInBackground() {
    const QString path = contentFilePath();
    // A missing file is the normal first start: nothing is logged, and the unreadable flag is not
    // set.
    if (!QFile::exists(path))
        co_return std::nullopt;
    // Time and path are taken here and captured by value, so the worker never touches the
    // document, which may be destroyed while it runs.
    const qint64 nowMs = millisFromMicros(m_clock());
    QPointer<DrawingDocument> self(this);
    // Named: g++ 12 destroys a lambda in an awaited call's arguments twice.
    QFuture<ReadContent> reading = QtConcurrent::run([path, nowMs] {
        try {
            return ReadContent{ContentFile::readFile(path, nowMs), {}};
        } catch (const std::exception& e) {
            return ReadContent{std::nullopt, QString::fromUtf8(e.what())};
        }
    });
    ReadContent read = co_await reading;
    // The document may have been deleted while the coroutine was suspended. No member may be used
    // before this check.
    if (!self)
        co_return std::nullopt;
    if (!read.saved) {
        // Makes the next save move the file aside before writing a new one.
        m_unreadableContentOnDisk = true;
        logLine(QStringLiteral("Error loading drawing content: ") + read.error);
        co_return std::nullopt;
    }
    std::optional<SavedContent> saved = std::move(read.saved);
    co_return saved;
}

bool DrawingDocument::adoptLoaded(SavedContent saved, const DrawingContent& before) {
    // `before` shares the lists it was copied from: any change since has detached from it.
    const bool changedMeanwhile = !m_content.strokes.isSharedWith(before.strokes) ||
                                  !m_content.textElements.isSharedWith(before.textElements) ||
                                  !m_content.blurRegions.isSharedWith(before.blurRegions);
    if (changedMeanwhile) {
        // Drawn in the moment the file took: the loaded drawing goes beneath, and the history of
        // what was drawn stays, as its steps name their elements (or their positions, moved up).
        m_content.strokes = saved.strokes + m_content.strokes;
        m_content.textElements = saved.textElements + m_content.textElements;
        m_content.blurRegions = saved.blurRegions + m_content.blurRegions;
        // Steps that name an element by its position name it above the loaded ones now.
        const ElementsBeneath beneath{saved.strokes.size(), saved.textElements.size(),
                                      saved.blurRegions.size()};
        // Both stacks need the shift, since an undone removal can be repeated later. With 5 loaded
        // strokes, a recorded removal at index 0 now means index 5. An action that answers null
        // holds no position to adjust and stays as it is.
        for (QList<DrawActionPtr>* stack : {&m_undoStack, &m_redoStack}) {
            for (DrawActionPtr& action : *stack) {
                if (DrawActionPtr moved = action->over(beneath))
                    action = std::move(moved);
            }
        }
    } else {
        m_content.strokes = std::move(saved.strokes);
        m_content.textElements = std::move(saved.textElements);
        m_content.blurRegions = std::move(saved.blurRegions);
        // Old steps would act on a drawing that has just been replaced as a whole.
        m_undoStack.clear();
        m_redoStack.clear();
    }
    m_unreadableContentOnDisk = false;
    notify();
    // Only the lists were moved out above, so this field is still intact. A value in the file that
    // is not a boolean counts as off.
    return saved.whiteboardMode.isBool() && saved.whiteboardMode.toBool();
}

void DrawingDocument::dispose() {
    // From here on the channel drops events that are sent and refuses new listeners.
    m_events.close();
}

} // namespace inkvale
