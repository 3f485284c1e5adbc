// The history and the eraser, through the facade as the canvas and toolbar use them.
#include "models/draw_actions.h"
#include "support/state_fixture.h"

namespace inkvale::test {
namespace {

using T = DrawingTool;

// Tests act through `workspace` and read results back through `state()`. The helpers boil strokes
// and regions down to lists of x positions or ids, so one comparison checks both which elements
// are left and their order.
class HistoryTest : public StateFixture {
protected:
    // Each stroke's x position names it.
    void drawAt(double x) { drawStroke(T::line, {{x, 0}, {x, 100}}); }
    // The x comes from the first point of each stroke, in document order, so every stroke needs at
    // least one point for `first()` to be valid.
    QList<double> strokeXs() const {
        QList<double> xs;
        for (const auto& s : state().document().strokes())
            xs.append(s.points().first().position.x());
        return xs;
    }
    QList<QString> regionIds() const {
        QList<QString> ids;
        for (const auto& r : state().document().blurRegions())
            ids.append(r.id);
        return ids;
    }
    // Regions sit at y 500 to 550, well below the strokes of `drawAt`, which end at y 100, so an
    // eraser aimed at one kind does not touch the other.
    void addRegion(const QString& id, double x) {
        workspace->document().addBlurRegion({id, {x, 500, x + 50, 550}, {}});
    }
};

// After the undo, the stroke at 100 waits on the redo stack. Drawing at 200 has to discard it,
// because replaying it over a changed document would bring back a branch the user has left.
TEST_F(HistoryTest, NewActionEmptiesRedo) {
    drawAt(0);
    drawAt(100);
    workspace->document().undo();
    EXPECT_EQ(strokeXs(), QList<double>{0});
    drawAt(200);
    EXPECT_TRUE(state().document().redoStack().isEmpty());
    // With the redo stack empty this must do nothing. Had the entry for 100 survived, a third
    // stroke would show up in the list below.
    workspace->document().redo();
    EXPECT_EQ(strokeXs(), (QList<double>{0, 200}));
}

TEST_F(HistoryTest, UndoAndRedoMoveOneEntryEachWay) {
    drawAt(0);
    drawAt(100);
    workspace->document().undo();
    workspace->document().undo();
    EXPECT_TRUE(state().document().strokes().isEmpty());
    workspace->document().undo(); // nothing left: no change, no crash
    workspace->document().redo();
    workspace->document().redo();
    EXPECT_EQ(strokeXs(), (QList<double>{0, 100}));
    // Both entries are back on the undo stack, so the surplus undo in the middle neither lost an
    // entry nor added one.
    EXPECT_EQ(state().document().undoStack().size(), 2);
    EXPECT_TRUE(state().document().redoStack().isEmpty());
}

// The version is the test's sign of a notification: an equal number before and after means that
// undo and redo on empty stacks reported no change.
TEST_F(HistoryTest, UndoWithNothingToUndoDoesNotNotify) {
    const auto v = workspace->version();
    workspace->document().undo();
    workspace->document().redo();
    EXPECT_EQ(workspace->version(), v);
}

// A removed stroke has to go back to its old index, not to the end, since the order of the list
// decides which stroke counts as topmost.
TEST_F(HistoryTest, ErasedStrokesComeBackInTheirPlaces) {
    drawAt(0);
    drawAt(100);
    drawAt(200);
    workspace->setTool(T::eraser);
    // With the eraser tool, starting a stroke erases at the pointer instead of drawing. The point
    // (100, 50) is halfway down the middle stroke.
    workspace->startStroke({100, 50});
    EXPECT_EQ(strokeXs(), (QList<double>{0, 200}));
    workspace->document().undo();
    EXPECT_EQ(strokeXs(), (QList<double>{0, 100, 200}));

    // Three pointer moves erase one stroke each and make three entries. Each stroke is at index 0
    // when its turn comes, so undoing in reverse puts back 200, then 100 before it, then 0 before
    // both, which gives 0, 100, 200 again.
    workspace->addPointToStroke({0, 50});
    workspace->addPointToStroke({100, 50});
    workspace->addPointToStroke({200, 50});
    EXPECT_TRUE(state().document().strokes().isEmpty());
    workspace->document().undo();
    workspace->document().undo();
    workspace->document().undo();
    EXPECT_EQ(strokeXs(), (QList<double>{0, 100, 200}));
}

TEST_F(HistoryTest, OnePointerEventErasesOnlyTheTopmostElement) {
    drawAt(0);
    drawStroke(T::line, {{-50, 50}, {50, 50}}); // crosses the first
    workspace->setTool(T::eraser);
    // Both strokes pass through (0, 50), so this single event could hit either of them.
    workspace->startStroke({0, 50});
    ASSERT_EQ(state().document().strokes().size(), 1);
    // The survivor is recognised by its first point: the vertical stroke starts at x 0, the
    // crossing one at x -50.
    EXPECT_EQ(state().document().strokes().first().points().first().position.x(), 0)
        << "the later stroke goes first";
    // A second event at the same spot takes the stroke that the first one left.
    workspace->addPointToStroke({0, 50});
    EXPECT_TRUE(state().document().strokes().isEmpty());
}

TEST_F(HistoryTest, EraserPrefersStrokesThenTextsThenRegions) {
    addRegion(QStringLiteral("r"), 0);
    workspace->setTool(T::text);
    workspace->addTextElement(QStringLiteral("abc"), {10, 510});
    drawStroke(T::line, {{0, 520}, {50, 520}});
    workspace->setTool(T::eraser);
    // This point is inside the region and on the stroke, and it falls on the text as well. Each
    // call to `eraseAt` may therefore take just one element, and the order in which they vanish
    // shows the precedence.
    const QPointF p(20, 520);
    workspace->document().eraseAt(p);
    EXPECT_TRUE(state().document().strokes().isEmpty());
    EXPECT_EQ(state().document().textElements().size(), 1);
    workspace->document().eraseAt(p);
    EXPECT_TRUE(state().document().textElements().isEmpty());
    EXPECT_EQ(state().document().blurRegions().size(), 1);
    workspace->document().eraseAt(p);
    EXPECT_TRUE(state().document().blurRegions().isEmpty());
    // Everything under the point is gone by now, so the fourth call has nothing to hit and must
    // leave the version as it is.
    const auto v = workspace->version();
    workspace->document().eraseAt(p);
    EXPECT_EQ(workspace->version(), v) << "erasing nothing changes nothing";
}

TEST_F(HistoryTest, RegionEraserSettings) {
    // Rules not named in the braces take their default values, so region history stays on for this
    // part of the test.
    workspace->document().setRegionRules({.allowEraser = false});
    addRegion(QStringLiteral("r"), 0);
    // The stroke runs at y 510 and the eraser below moves along y 525, so the hit test has to
    // reach 15 units. All ten eraser points also lie inside the region, which must survive them.
    drawStroke(T::line, {{0, 510}, {50, 510}});
    workspace->setTool(T::eraser);
    for (double x = 0; x < 50; x += 5)
        workspace->addPointToStroke({x, 525});
    EXPECT_TRUE(state().document().strokes().isEmpty()) << "strokes on top are still erased";
    EXPECT_EQ(state().document().blurRegions().size(), 1);

    // Without region history the erase cannot be undone, and redo survives it.
    workspace->document().setRegionRules({.allowUndoRedo = false, .allowEraser = true});
    workspace->document().undo(); // the erased stroke comes back, onto the redo stack
    const auto undoDepth = state().document().undoStack().size();
    workspace->setTool(T::eraser);
    // The point is in the region but 35 units below the restored stroke at y 510, out of the
    // eraser's reach. A hit on the stroke would win over the region and be recorded.
    workspace->document().eraseAt({25, 545});
    EXPECT_TRUE(state().document().blurRegions().isEmpty());
    EXPECT_EQ(state().document().undoStack().size(), undoDepth);
    // A recorded action would have emptied the redo stack, so the stroke's entry still being there
    // shows that the region erase bypassed the history.
    EXPECT_EQ(state().document().redoStack().size(), 1);
}

// Clearing takes strokes, texts and regions together, and a single undo has to bring all three
// kinds back.
TEST_F(HistoryTest, ClearAllIsOneEntryAndUndoesWhole) {
    drawAt(0);
    workspace->setTool(T::text);
    workspace->addTextElement(QStringLiteral("t"), {0, 0});
    addRegion(QStringLiteral("a"), 0);
    addRegion(QStringLiteral("b"), 100);
    workspace->clearAll();
    EXPECT_TRUE(state().document().strokes().isEmpty());
    EXPECT_TRUE(state().document().textElements().isEmpty());
    EXPECT_TRUE(state().document().blurRegions().isEmpty());

    // A region added without history after the clear stays in front of the restored ones.
    workspace->document().setRegionRules({.allowUndoRedo = false});
    addRegion(QStringLiteral("c"), 200);
    // Adding "c" was not recorded, so the clear is still the latest entry. It was recorded while
    // region history was on, and its undo restores "a" and "b" even though the setting is now off.
    workspace->document().undo();
    EXPECT_EQ(strokeXs(), QList<double>{0});
    EXPECT_EQ(state().document().textElements().size(), 1);
    EXPECT_EQ(regionIds(), (QList<QString>{"c", "a", "b"}));
}

// When the rules exclude regions from clearing, neither the region nor its selection may change,
// while strokes are still cleared and can be undone.
TEST_F(HistoryTest, ClearAllCanLeaveRegionsAlone) {
    workspace->document().setRegionRules({.allowUndoRedo = false, .allowClearAll = false});
    addRegion(QStringLiteral("a"), 0);
    drawAt(0);
    workspace->document().setSelectedBlurRegion(QStringLiteral("a"));
    workspace->clearAll();
    EXPECT_EQ(regionIds(), QList<QString>{"a"});
    EXPECT_EQ(workspace->document().selectedBlurRegionId(), QStringLiteral("a"));
    // The two entries are the stroke and the clear; adding the region left none.
    ASSERT_EQ(state().document().undoStack().size(), 2)
        << "the clear is recorded even without region history";
    workspace->document().undo();
    EXPECT_EQ(strokeXs(), QList<double>{0});
    // The clear did not take "a", so its undo must not put it back either, or the region would
    // appear twice.
    EXPECT_EQ(regionIds(), QList<QString>{"a"});
}

TEST_F(HistoryTest, ClearingNothingRecordsNothing) {
    workspace->clearAll();
    EXPECT_TRUE(state().document().undoStack().isEmpty());
}

// Live updates move the text without recording, and the commit then makes one entry for the whole
// drag. Undo therefore jumps from x 60 straight to x 10, not through the steps 50, 40, 30 and 20.
TEST_F(HistoryTest, AMovedTextReturnsToWhereTheDragBegan) {
    workspace->setTool(T::text);
    workspace->addTextElement(QStringLiteral("t"), {10, 10});
    // The copy has to be taken before the first live update, because the commit relies on the
    // caller for the state to return to.
    const TextElement before = state().document().textElements().first();
    for (int i = 1; i <= 5; ++i)
        workspace->document().updateTextElementLive(before.id(), {10.0 + i * 10, 10});
    workspace->document().commitTextElementUpdate(before.id(), before);
    EXPECT_EQ(state().document().textElements().first().position(), QPointF(60, 10));
    workspace->document().undo();
    EXPECT_EQ(state().document().textElements().first().position(), QPointF(10, 10));
    workspace->document().redo();
    EXPECT_EQ(state().document().textElements().first().position(), QPointF(60, 10));
}

// Undoing a modify puts back the very element that was added, so undoing the add still
// finds it and the text really disappears.
TEST_F(HistoryTest, UndoingPastAnEditRemovesTheText) {
    workspace->setTool(T::text);
    workspace->addTextElement(QStringLiteral("first"), {10, 10});
    const QString id = state().document().textElements().first().id();
    // Unlike a live update, this call records its own entry, so the history now holds the add and
    // then the modify.
    workspace->updateTextElement(id, {40, 40}, QStringLiteral("second"));
    EXPECT_EQ(state().document().textElements().first().text(), QStringLiteral("second"));
    workspace->document().undo();
    EXPECT_EQ(state().document().textElements().first().text(), QStringLiteral("first"));
    workspace->document().undo();
    EXPECT_TRUE(state().document().textElements().isEmpty());
    // Redo runs in the original order: the add brings back "first", then the modify finds that
    // text by its id and turns it into "second".
    workspace->document().redo();
    workspace->document().redo();
    EXPECT_EQ(state().document().textElements().first().text(), QStringLiteral("second"));
}

// A history step taken in the middle of a text's drag (an undo or a colour from a hotkey), or a
// drag cut short by collapsing the toolbar, leaves another object for the text than the one the
// history holds: the text is still found, by its id.
TEST_F(HistoryTest, ATextMovedWhileTheHistoryStepsIsStillUndoneAndRedoneOnce) {
    workspace->setTool(T::text);
    workspace->addTextElement(QStringLiteral("t"), {10, 10});
    const QString id = state().document().textElements().first().id();
    // The document now holds the text at x 30 while the entry for its adding still holds the one
    // at x 10. Matching by object would miss it here and leave the text in place.
    workspace->document().updateTextElementLive(id, {30, 10}); // the drag, never committed
    workspace->document().undo();
    EXPECT_TRUE(state().document().textElements().isEmpty()) << "the undo of its adding removes it";
    workspace->document().redo();
    ASSERT_EQ(state().document().textElements().size(), 1) << "and the redo brings back one, not two";
    EXPECT_EQ(state().document().textElements().first().id(), id);
}

// Clearing all, undone, then a region drawn while region history is off: redoing the clear
// takes away what it cleared, not the region drawn since, which no undo would bring back.
TEST_F(HistoryTest, RedoingAClearLeavesARegionDrawnSinceIt) {
    // Adding a region is not recorded under these rules, but a clear still takes regions and
    // remembers which ones.
    workspace->document().setRegionRules({.allowUndoRedo = false, .allowClearAll = true});
    addRegion(QStringLiteral("a"), 0);
    drawAt(0);
    workspace->clearAll();
    workspace->document().undo();
    ASSERT_EQ(regionIds(), QList<QString>{"a"});
    // Since this add is not recorded, it leaves the undone clear on the redo stack. The redo then
    // removes "a", which the clear had taken, and must pass over "b".
    addRegion(QStringLiteral("b"), 100);
    workspace->document().redo();
    EXPECT_EQ(regionIds(), QList<QString>{"b"});
    EXPECT_TRUE(strokeXs().isEmpty());
}

// An id that matches nothing must neither notify nor leave an entry that would later undo to no
// visible effect. Version and depth are read after the text is added, so only the calls with the
// unknown id count.
TEST_F(HistoryTest, OperationsOnUnknownIdsDoNothing) {
    workspace->setTool(T::text);
    workspace->addTextElement(QStringLiteral("t"), {10, 10});
    const auto v = workspace->version();
    const auto depth = state().document().undoStack().size();
    workspace->updateTextElement(QStringLiteral("nope"), {0, 0}, QStringLiteral("x"));
    workspace->document().updateTextElementLive(QStringLiteral("nope"), {0, 0});
    workspace->document().commitTextElementUpdate(QStringLiteral("nope"),
                                                  state().document().textElements().first());
    workspace->document().removeBlurRegion(QStringLiteral("nope"));
    workspace->document().updateBlurRegionLive(QStringLiteral("nope"), {});
    EXPECT_EQ(workspace->version(), v);
    EXPECT_EQ(state().document().undoStack().size(), depth);
}

// With region history on, a live update and its commit make one entry on top of the add, so the
// first undo restores the rectangle and the second removes the region.
TEST_F(HistoryTest, RegionEditsFollowTheRegionHistorySetting) {
    addRegion(QStringLiteral("a"), 0);
    const BlurRegion before = state().document().blurRegions().first();
    workspace->document().updateBlurRegionLive(QStringLiteral("a"), {0, 0, 300, 300});
    workspace->document().commitBlurRegionUpdate(QStringLiteral("a"), before);
    workspace->document().undo();
    EXPECT_EQ(state().document().blurRegions().first().rect, before.rect);
    workspace->document().undo();
    EXPECT_TRUE(state().document().blurRegions().isEmpty());
    // One redo brings back the add alone. The modify stays on the redo stack, so the depth check
    // at the end would notice if an unrecorded edit emptied it.
    workspace->document().redo();
    EXPECT_EQ(regionIds(), QList<QString>{"a"});

    workspace->document().setRegionRules({.allowUndoRedo = false});
    // Both depths are read after the switch. Adding, resizing, committing and removing "b" must
    // then leave the two stacks as they are.
    const auto undoDepth = state().document().undoStack().size();
    const auto redoDepth = state().document().redoStack().size();
    addRegion(QStringLiteral("b"), 100);
    workspace->document().updateBlurRegionLive(QStringLiteral("b"), {0, 0, 9, 9});
    workspace->document().commitBlurRegionUpdate(QStringLiteral("b"),
                                                 state().document().blurRegions().last());
    workspace->document().setSelectedBlurRegion(QStringLiteral("b"));
    workspace->document().removeBlurRegion(QStringLiteral("b"));
    EXPECT_FALSE(workspace->document().selectedBlurRegionId())
        << "removing the selected region clears the selection";
    EXPECT_EQ(state().document().undoStack().size(), undoDepth);
    EXPECT_EQ(state().document().redoStack().size(), redoDepth);
}

TEST_F(HistoryTest, RemovedRegionReturnsToItsIndexAndUndoOfAddDeselects) {
    addRegion(QStringLiteral("a"), 0);
    addRegion(QStringLiteral("b"), 100);
    addRegion(QStringLiteral("c"), 200);
    workspace->document().removeBlurRegion(QStringLiteral("b"));
    // "b" was removed from index 1 and has to return between "a" and "c", not after them.
    workspace->document().undo();
    EXPECT_EQ(regionIds(), (QList<QString>{"a", "b", "c"}));
    // "c" is selected because its add is the next entry to be undone. A selection that outlived
    // the region would point to an id the document no longer holds.
    workspace->document().setSelectedBlurRegion(QStringLiteral("c"));
    workspace->document().undo(); // the add of c
    EXPECT_EQ(regionIds(), (QList<QString>{"a", "b"}));
    EXPECT_FALSE(workspace->document().selectedBlurRegionId());
}

// Erasing has to drop the selection along with the text. The point (12, 12) is just inside the
// text placed at (10, 10).
TEST_F(HistoryTest, AnErasedSelectedTextLosesItsSelection) {
    workspace->setTool(T::text);
    workspace->addTextElement(QStringLiteral("t"), {10, 10});
    workspace->document().setSelectedTextElement(state().document().textElements().first().id());
    workspace->document().eraseAt({12, 12});
    EXPECT_TRUE(state().document().textElements().isEmpty());
    EXPECT_FALSE(workspace->document().selectedTextElementId());
}

// Actions on their own: an index past the end appends rather than failing.
TEST(DrawActions, ReinsertPastTheEndAppends) {
    DrawingContent c;
    const Stroke s({{QPointF(0, 0), 0}}, 0xFF000000, 2, StrokeCap::round, DrawingTool::freehand);
    // The action claims index 5 while the content is empty. Undoing a removal inserts the stroke,
    // so the index has to be limited to the end of the list.
    RemoveStrokeAction remove(s, 5);
    EXPECT_TRUE(remove.undo(c));
    ASSERT_EQ(c.strokes.size(), 1);
    // The very same stroke object must go back in, because undoing an add looks for its stroke by
    // identity, as the twin below shows.
    EXPECT_TRUE(c.strokes.first().isSameObject(s));
    // An equal but separate stroke is a different element.
    const Stroke twin = s.copyWith({});
    EXPECT_TRUE(twin.hasSameValue(s));
    // Undoing the add of the twin must not remove `s`, although the two have equal values.
    // Otherwise undoing one of two identical strokes could take away the wrong one.
    AddStrokeAction(twin).undo(c);
    EXPECT_EQ(c.strokes.size(), 1);
}

// The result of `undo` and `redo` tells whether the content changed. With no element of that id
// there is nothing to replace, so both directions return false.
TEST(DrawActions, ModifyOfAnAbsentIdAsksForNoNotification) {
    DrawingContent c;
    const TextElement t(QStringLiteral("1"), QStringLiteral("a"), {}, 0xFF000000, 20, 0);
    ModifyTextAction modifyText(t.id(), t, t.copyWith({.text = QStringLiteral("b")}));
    EXPECT_FALSE(modifyText.undo(c));
    EXPECT_FALSE(modifyText.redo(c));
    const BlurRegion r{QStringLiteral("2"), {0, 0, 10, 10}, {}};
    ModifyBlurRegionAction modifyRegion(r.id, r, r.copyWith(EdgeRect{0, 0, 20, 20}));
    EXPECT_FALSE(modifyRegion.undo(c));
    // A modify may only replace an element that is present. Inserting its stored copy instead
    // would bring back something already deleted.
    EXPECT_TRUE(c.isEmpty());
}

} // namespace
} // namespace inkvale::test
