#include "models/draw_actions.h"

#include <QSet>

namespace inkvale {

namespace {

template <typename T> bool removeSameObject(QList<T>& list, const T& item) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].isSameObject(item)) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

template <typename T> void insertOrAppend(QList<T>& list, qsizetype index, const T& item) {
    if (index >= 0 && index <= list.size())
        list.insert(index, item);
    else
        list.append(item);
}

// Texts are also replaced while they are dragged, live and unrecorded: a history step taken in
// the middle of a drag (or a drag cut short) finds another object with the same id, which is the
// same text.
void removeText(DrawingContent& c, const TextElement& element) {
    if (!removeSameObject(c.textElements, element))
        c.textElements.removeIf([&](const TextElement& t) { return t.id() == element.id(); });
}

void removeRegionsWithId(DrawingContent& c, const QString& id) {
    c.blurRegions.removeIf([&](const BlurRegion& r) { return r.id == id; });
    if (c.selectedBlurRegionId == id)
        c.selectedBlurRegionId.reset();
}

} // namespace

// Undo and redo reinsert the very values they hold (never fresh copies), so that an older
// entry that matches by identity still finds its element after a modify was undone.

bool AddStrokeAction::undo(DrawingContent& c) const {
    removeSameObject(c.strokes, m_stroke);
    return true;
}

bool AddStrokeAction::redo(DrawingContent& c) const {
    c.strokes.append(m_stroke);
    return true;
}

bool RemoveStrokeAction::undo(DrawingContent& c) const {
    insertOrAppend(c.strokes, m_index, m_stroke);
    return true;
}

bool RemoveStrokeAction::redo(DrawingContent& c) const {
    removeSameObject(c.strokes, m_stroke);
    return true;
}

bool AddTextAction::undo(DrawingContent& c) const {
    removeText(c, m_element);
    return true;
}

bool AddTextAction::redo(DrawingContent& c) const {
    c.textElements.append(m_element);
    return true;
}

bool RemoveTextAction::undo(DrawingContent& c) const {
    insertOrAppend(c.textElements, m_index, m_element);
    return true;
}

bool RemoveTextAction::redo(DrawingContent& c) const {
    removeText(c, m_element);
    if (c.selectedTextElementId == m_element.id())
        c.selectedTextElementId.reset();
    return true;
}

bool ModifyTextAction::replace(DrawingContent& c, const TextElement& with) const {
    const qsizetype i = c.indexOfTextElement(m_id);
    if (i < 0)
        return false;
    c.textElements[i] = with;
    return true;
}

bool ModifyTextAction::undo(DrawingContent& c) const {
    return replace(c, m_before);
}
bool ModifyTextAction::redo(DrawingContent& c) const {
    return replace(c, m_after);
}

bool ClearAllAction::undo(DrawingContent& c) const {
    c.strokes.append(m_strokes);
    c.textElements.append(m_texts);
    if (m_includesRegions)
        c.blurRegions.append(m_regions);
    return true;
}

bool ClearAllAction::redo(DrawingContent& c) const {
    // Only what it cleared: a drawing loaded beneath after the clear was asked for (the file is
    // read while the user may already draw) is in no entry, and clearing it here would lose it.
    QSet<const void*> strokes;
    strokes.reserve(m_strokes.size());
    for (const Stroke& stroke : m_strokes)
        strokes.insert(stroke.identity());
    c.strokes.removeIf([&](const Stroke& stroke) { return strokes.contains(stroke.identity()); });
    QSet<QString> texts;
    for (const TextElement& text : m_texts)
        texts.insert(text.id());
    c.textElements.removeIf([&](const TextElement& text) { return texts.contains(text.id()); });
    // Only the regions it cleared: without region history a region drawn after its undo is in
    // no entry, and taking it away here would lose it for good.
    if (m_includesRegions) {
        for (const BlurRegion& region : m_regions)
            removeRegionsWithId(c, region.id);
    }
    return true;
}

bool AddBlurRegionAction::undo(DrawingContent& c) const {
    removeRegionsWithId(c, m_region.id);
    return true;
}

bool AddBlurRegionAction::redo(DrawingContent& c) const {
    c.blurRegions.append(m_region);
    return true;
}

bool RemoveBlurRegionAction::undo(DrawingContent& c) const {
    insertOrAppend(c.blurRegions, m_index, m_region);
    return true;
}

bool RemoveBlurRegionAction::redo(DrawingContent& c) const {
    removeRegionsWithId(c, m_region.id);
    return true;
}

bool ModifyBlurRegionAction::replace(DrawingContent& c, const BlurRegion& with) const {
    const qsizetype i = c.indexOfBlurRegion(m_id);
    if (i < 0)
        return false;
    c.blurRegions[i] = with;
    return true;
}

bool ModifyBlurRegionAction::undo(DrawingContent& c) const {
    return replace(c, m_before);
}
bool ModifyBlurRegionAction::redo(DrawingContent& c) const {
    return replace(c, m_after);
}

} // namespace inkvale
