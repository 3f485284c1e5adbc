/*
 * Each step of the drawing history is an object that holds its own copies of the elements it
 * concerns and changes whatever DrawingContent is passed to it. DrawingDocument calls redo to
 * carry a step out the first time as well as to repeat it, undo to take it back, and announces a
 * change when either returns true. Steps are immutable and handed around as shared pointers. The
 * three removals of a single element also store a list position, so they override over() to give a
 * shifted copy when loaded elements are put beneath the drawing.
 */
#pragma once

// The nine kinds of history entry. They are small and only make sense together, so they
// share one file pair rather than nine.

#include "models/draw_action.h"

namespace inkvale {

// Strokes and texts are matched by object identity, regions and modified texts by id.

class AddStrokeAction final : public DrawAction {
public:
    explicit AddStrokeAction(Stroke stroke) : m_stroke(std::move(stroke)) {}
    bool undo(DrawingContent& c) const override;
    bool redo(DrawingContent& c) const override;
    const Stroke& stroke() const { return m_stroke; }

private:
    Stroke m_stroke;
};

class RemoveStrokeAction final : public DrawAction {
public:
    // The index is the stroke's place in the list before the removal, so the caller must read it
    // before the step is performed.
    RemoveStrokeAction(Stroke stroke, qsizetype index) : m_stroke(std::move(stroke)), m_index(index) {}
    bool undo(DrawingContent& c) const override;
    bool redo(DrawingContent& c) const override;
    DrawActionPtr over(const ElementsBeneath& beneath) const override {
        // Gives a new action, since this one is const and may be shared. With 3 loaded strokes
        // beneath, a removal at index 1 becomes one at index 4.
        return std::make_shared<RemoveStrokeAction>(m_stroke, m_index + beneath.strokes);
    }

private:
    Stroke m_stroke;
    qsizetype m_index;
};

class AddTextAction final : public DrawAction {
public:
    explicit AddTextAction(TextElement element) : m_element(std::move(element)) {}
    bool undo(DrawingContent& c) const override;
    bool redo(DrawingContent& c) const override;

private:
    TextElement m_element;
};

class RemoveTextAction final : public DrawAction {
public:
    RemoveTextAction(TextElement element, qsizetype index) : m_element(std::move(element)), m_index(index) {}
    bool undo(DrawingContent& c) const override;
    bool redo(DrawingContent& c) const override;
    DrawActionPtr over(const ElementsBeneath& beneath) const override {
        // Shifted by the loaded texts only, because the index counts within the text list.
        return std::make_shared<RemoveTextAction>(m_element, m_index + beneath.texts);
    }

private:
    TextElement m_element;
    qsizetype m_index;
};

class ModifyTextAction final : public DrawAction {
public:
    // Holds both whole versions of the element rather than the changed fields, so neither
    // direction has to be computed from the other.
    ModifyTextAction(QString id, TextElement before, TextElement after)
        : m_id(std::move(id)), m_before(std::move(before)), m_after(std::move(after)) {}
    bool undo(DrawingContent& c) const override;
    bool redo(DrawingContent& c) const override;

private:
    bool replace(DrawingContent& c, const TextElement& with) const;
    QString m_id;
    TextElement m_before;
    TextElement m_after;
};

class ClearAllAction final : public DrawAction {
public:
    ClearAllAction(QList<Stroke> strokes, QList<TextElement> texts, QList<BlurRegion> regions,
                   bool includesRegions)
        : m_strokes(std::move(strokes)), m_texts(std::move(texts)), m_regions(std::move(regions)),
          m_includesRegions(includesRegions) {}
    bool undo(DrawingContent& c) const override;
    bool redo(DrawingContent& c) const override;
    bool includesRegions() const { return m_includesRegions; }

private:
    QList<Stroke> m_strokes;
    QList<TextElement> m_texts;
    QList<BlurRegion> m_regions;
    // Kept apart from m_regions because an empty list is ambiguous: there were no regions to
    // clear, or they were to be left alone.
    bool m_includesRegions;
};

class AddBlurRegionAction final : public DrawAction {
public:
    explicit AddBlurRegionAction(BlurRegion region) : m_region(std::move(region)) {}
    bool undo(DrawingContent& c) const override;
    bool redo(DrawingContent& c) const override;

private:
    BlurRegion m_region;
};

class RemoveBlurRegionAction final : public DrawAction {
public:
    RemoveBlurRegionAction(BlurRegion region, qsizetype index)
        : m_region(std::move(region)), m_index(index) {}
    bool undo(DrawingContent& c) const override;
    bool redo(DrawingContent& c) const override;
    DrawActionPtr over(const ElementsBeneath& beneath) const override {
        return std::make_shared<RemoveBlurRegionAction>(m_region, m_index + beneath.regions);
    }

private:
    BlurRegion m_region;
    qsizetype m_index;
};

class ModifyBlurRegionAction final : public DrawAction {
public:
    // The region can already show the after version when this is built, as it does at the end of a
    // live resize.
    ModifyBlurRegionAction(QString id, BlurRegion before, BlurRegion after)
        : m_id(std::move(id)), m_before(std::move(before)), m_after(std::move(after)) {}
    bool undo(DrawingContent& c) const override;
    bool redo(DrawingContent& c) const override;

private:
    bool replace(DrawingContent& c, const BlurRegion& with) const;
    QString m_id;
    BlurRegion m_before;
    BlurRegion m_after;
};

} // namespace inkvale
