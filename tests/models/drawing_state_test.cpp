/*
 * Drives the drawing state through MultiWorkspaceState: a test calls the workspace, then reads the
 * outcome from state(), the version counter, the changed signal or the event channel. The choice
 * of tool ties much of it together, since it ends a running stroke, selects the stroke width,
 * switches drawing mode and clears selections. The drags finished here land in the document's
 * strokes, its blur regions or the laser list, and of these only the laser list stays out of the
 * undo stack. State changes are announced at once through changed, while drawing events wait for a
 * turn of the event loop.
 */
#include "support/state_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

namespace inkvale::test {
namespace {

using T = DrawingTool;

// Adds one helper to the shared fixture, which supplies the workspace, the state() reader,
// drawStroke and a clock that moves only when a test advances it.
class DrawingStateTest : public StateFixture {
protected:
    // Events arrive in a later turn of the loop; this collects them after letting it run.
    QList<DrawingEvent> collectEvents(const std::function<void()>& act) {
        QList<DrawingEvent> got;
        // Declared after got and therefore destroyed before it: the listener holds got by
        // reference and must not outlive it.
        QObject context;
        workspace->document().events()->listen(&context, [&](DrawingEvent e) { got.append(e); });
        act();
        // Has to stand before processEvents. A channel that called its listeners from inside act
        // would have filled the list by now, and a look at the final contents alone could not tell
        // the two apart.
        EXPECT_TRUE(got.isEmpty()) << "events must not be delivered synchronously";
        QCoreApplication::processEvents();
        return got;
    }
};

TEST_F(DrawingStateTest, StartsWithTheDocumentedDefaults) {
    EXPECT_EQ(state().pen().currentTool(), T::cursor);
    EXPECT_EQ(state().pen().currentColor(), 0xFFF44336u);
    EXPECT_EQ(state().pen().currentStrokeWidth(), 12);
    EXPECT_FALSE(state().pen().isDrawingMode());
    EXPECT_TRUE(state().chrome().areDrawingsVisible());
    EXPECT_EQ(state().chrome().toolbarPosition(), QPointF(20, 20));
    EXPECT_EQ(state().pen().currentPrivacyEffect().sigma, 15);
    // Ten tools have a width entry from the start and cursor is not one of them, which the tests
    // for setting and loading widths depend on. The count catches an extra key, the loop a missing
    // one.
    const QStringList keys = workspace->pen().getStrokeWidthsMap().keys();
    EXPECT_EQ(keys.size(), 10);
    for (const char* k : {"freehand", "highlighter", "text", "laserPointer", "line", "rectangle", "circle",
                          "ellipse", "arrow", "blur"})
        EXPECT_TRUE(keys.contains(QLatin1String(k))) << k;
}

TEST_F(DrawingStateTest, EveryNotificationMovesTheVersion) {
    QSignalSpy spy(workspace.get(), &MultiWorkspaceState::changed);
    // Read after the spy is attached and before the first change, so that signal count and version
    // difference cover the same span. With 4 signals the version must have moved by exactly 4; the
    // lower bound at the end keeps the comparison from passing as 0 against 0.
    const auto before = workspace->version();
    drawStroke(T::freehand, {{0, 0}, {5, 5}});
    EXPECT_EQ(workspace->version() - before, quint64(spy.count()));
    EXPECT_GE(spy.count(), 4); // tool, start, move, end
}

TEST_F(DrawingStateTest, AClickLeavesAOnePointStrokeWithRoundCap) {
    drawStroke(T::freehand, {{40, 40}});
    // A single position is a press and a release with no move between them. The release adds no
    // point of its own, so code that paints strokes has to cope with one that has no length.
    ASSERT_EQ(state().document().strokes().size(), 1);
    const Stroke s = state().document().strokes().first();
    EXPECT_EQ(s.points().size(), 1);
    EXPECT_EQ(s.strokeCap(), StrokeCap::round);
    EXPECT_EQ(s.color(), state().pen().currentColor());
    EXPECT_FALSE(state().isDrawing());
    EXPECT_FALSE(workspace->currentStroke().has_value());
}

TEST_F(DrawingStateTest, ShapesKeepOnlyTheFirstAndLatestPoint) {
    workspace->setTool(T::rectangle);
    workspace->startStroke({0, 0});
    for (int i = 1; i <= 50; ++i)
        workspace->addPointToStroke({double(i), double(i)});
    // Checked while the button is still down: the 50 moves replace the second point as they
    // arrive, so the list stays at two during the drag and is not merely trimmed by endStroke.
    // What remains is the press at (0, 0) and the last move at (50, 50).
    EXPECT_EQ(workspace->currentStroke()->points().size(), 2);
    workspace->endStroke();
    const auto pts = state().document().strokes().first().points();
    ASSERT_EQ(pts.size(), 2);
    EXPECT_EQ(pts[0].position, QPointF(0, 0));
    EXPECT_EQ(pts[1].position, QPointF(50, 50));
}

TEST_F(DrawingStateTest, MovesWithoutAPressAreIgnoredAndEndWithoutAStrokeDoesNothing) {
    workspace->setTool(T::freehand);
    // No startStroke came first, so there is nothing to extend and nothing to finish. An empty
    // undo stack matters as much as the empty stroke list, because a stray release must not leave
    // an undo step that does nothing.
    workspace->addPointToStroke({1, 1});
    workspace->endStroke();
    EXPECT_TRUE(state().document().strokes().isEmpty());
    EXPECT_TRUE(state().document().undoStack().isEmpty());
}

TEST_F(DrawingStateTest, SeparateWidthsAreSharedByTheShapeTools) {
    workspace->setTool(T::rectangle);
    // Set once for the rectangle, the 8 is also what arrow reads back and what the map holds for
    // line, a tool not chosen here. Freehand keeps its own 12, so the sharing stops at the shape
    // tools.
    workspace->setStrokeWidth(8);
    workspace->setTool(T::arrow);
    EXPECT_EQ(workspace->pen().currentStrokeWidth(), 8);
    workspace->setTool(T::freehand);
    EXPECT_EQ(workspace->pen().currentStrokeWidth(), 12);
    EXPECT_EQ(workspace->pen().getStrokeWidthsMap().value("line"), 8);
}

TEST_F(DrawingStateTest, WidthsAreClampedAndSharedWhenNotSeparate) {
    // Widths are held between 2 and 24, both ends included: 30 becomes 24, 1 and -5 become 2, and
    // 7.5 passes through without rounding. The current width and the map entry must agree after
    // each call.
    struct Case {
        double in, stored;
    } cases[] = {{30, 24}, {1, 2}, {-5, 2}, {24, 24}, {2, 2}, {7.5, 7.5}};
    workspace->setTool(T::freehand);
    for (const auto& c : cases) {
        workspace->setStrokeWidth(c.in);
        EXPECT_EQ(workspace->pen().currentStrokeWidth(), c.stored) << c.in;
        EXPECT_EQ(workspace->pen().getStrokeWidthsMap().value("freehand"), c.stored);
    }
    // Ordered comparisons with NaN are false, so a clamp made of < and > alone would let it
    // through. Only a finite result is required here, not a particular one.
    workspace->setStrokeWidth(std::nan(""));
    EXPECT_TRUE(std::isfinite(workspace->pen().currentStrokeWidth()));

    // With separate widths off, one call writes the same value to each entry of the map, so the 5
    // set below replaces the 7.5 and the defaults alike.
    workspace->pen().setUseSeparateStrokeWidths(false);
    workspace->setStrokeWidth(5);
    for (double w : workspace->pen().getStrokeWidthsMap())
        EXPECT_EQ(w, 5);
    // A tool without an entry gains one when separate widths are on.
    workspace->pen().setUseSeparateStrokeWidths(true);
    // The cursor has no entry at first. Setting a width while it is chosen creates one, whereas
    // loading widths from settings leaves such tools out.
    workspace->setTool(T::cursor);
    workspace->setStrokeWidth(9);
    EXPECT_EQ(workspace->pen().getStrokeWidthsMap().value("cursor"), 9);
}

TEST_F(DrawingStateTest, TurningSeparateWidthsOffAdoptsTheCurrentToolsWidth) {
    workspace->setTool(T::highlighter);
    workspace->setStrokeWidth(20);
    workspace->setTool(T::freehand);
    // Freehand is current at this moment with its 12, so 12 is what spreads to the whole map and
    // the highlighter's 20 is overwritten. The tool chosen when the switch is turned off decides
    // the outcome.
    workspace->pen().setUseSeparateStrokeWidths(false);
    EXPECT_EQ(workspace->pen().currentStrokeWidth(), 12);
    for (double w : workspace->pen().getStrokeWidthsMap())
        EXPECT_EQ(w, 12);
    const auto v = workspace->version();
    // The second call passes the value already held, so it must return without touching the
    // version.
    workspace->pen().setUseSeparateStrokeWidths(false);
    EXPECT_EQ(workspace->version(), v) << "an unchanged value notifies nobody";
}

TEST_F(DrawingStateTest, LoadingWidthsSkipsUnknownNamesAndToolsWithoutAnEntry) {
    workspace->setTool(T::highlighter);
    const auto v = workspace->version();
    // One call covers four rules. 40 is cut to 24 and 1 is raised to 2, the same limits as the
    // setter; "nonsense" names no tool and is dropped; "cursor" is a tool but has no entry, so
    // none is created. Loading is also silent, which is why the version may not move.
    workspace->pen().loadStrokeWidths({{"highlighter", 40}, {"nonsense", 3}, {"cursor", 3}, {"line", 1}});
    EXPECT_EQ(workspace->version(), v);
    const auto map = workspace->pen().getStrokeWidthsMap();
    EXPECT_EQ(map.value("highlighter"), 24);
    EXPECT_EQ(map.value("line"), 2);
    EXPECT_FALSE(map.contains("cursor"));
    // The highlighter was current before the load, so the loaded width must take effect at once
    // and not only at the next change of tool.
    EXPECT_EQ(workspace->pen().currentStrokeWidth(), 24);
}

TEST_F(DrawingStateTest, WidthAndColourChangesReachTheSelectedTextWithHistory) {
    workspace->setTool(T::text);
    workspace->addTextElement(QStringLiteral("note"), {10, 10});
    const QString id = state().document().textElements().first().id();
    workspace->document().setSelectedTextElement(id);
    // Taken after the text was added and selected, so the difference at the end counts just the
    // three changes below: two widths and one colour. Each is an undo step of its own, and
    // successive width changes are not merged.
    const auto entries = state().document().undoStack().size();
    workspace->setStrokeWidth(10);
    // Width 10 gives size 40, width 3 gives 16 where four times would be 12, and width 24 gives 72
    // where it would be 96 (see the next test). These results fit four times the width, held
    // between 16 and 72.
    EXPECT_EQ(state().document().textElements().first().fontSize(), 40);
    workspace->setStrokeWidth(3);
    EXPECT_EQ(state().document().textElements().first().fontSize(), 16);
    workspace->setColor(0xFF00FF00);
    EXPECT_EQ(state().document().textElements().first().color(), 0xFF00FF00u);
    EXPECT_EQ(state().document().undoStack().size(), entries + 3);
}

TEST_F(DrawingStateTest, TextIsAddedUntrimmedWithAClampedFontSize) {
    workspace->setTool(T::text);
    workspace->addTextElement(QStringLiteral("   "), {0, 0});
    // Text made of spaces alone adds nothing, yet the spaces around " hi " below are stored as
    // typed. Trimming may decide whether to add an element but must not alter its text.
    EXPECT_TRUE(state().document().textElements().isEmpty());
    workspace->setStrokeWidth(24);
    workspace->addTextElement(QStringLiteral(" hi "), {3, 4});
    const TextElement t = state().document().textElements().first();
    EXPECT_EQ(t.text(), QStringLiteral(" hi "));
    EXPECT_EQ(t.fontSize(), 72);
    // The id is the creation time in whole milliseconds, taken from the fixture's microsecond
    // clock; 1234567 µs would give "1234".
    EXPECT_EQ(t.id(), QString::number(nowUs / 1000));
}

TEST_F(DrawingStateTest, ChoosingATool) {
    int hookRuns = 0;
    // The same hook runs ahead of undo, redo and clear. Entering the text tool must not run it,
    // only leaving, so the count is checked on both sides of the change.
    workspace->document().setOnBeforeUndoRedo([&] { ++hookRuns; });
    workspace->setTool(T::text);
    // No element with either id was added. They are there so that the change to freehand has a
    // text and a region selection to clear.
    workspace->document().setSelectedTextElement(QStringLiteral("x"));
    workspace->document().setSelectedBlurRegion(QStringLiteral("y"));
    EXPECT_TRUE(workspace->pen().isDrawingMode());
    EXPECT_EQ(hookRuns, 0);
    workspace->setTool(T::freehand);
    EXPECT_EQ(hookRuns, 1) << "leaving the text tool submits an open entry";
    EXPECT_FALSE(workspace->document().selectedTextElementId());
    EXPECT_FALSE(workspace->document().selectedBlurRegionId());
    workspace->toggleWhiteboardMode(false);
    // Asserted so that the last check has something to prove: choosing the cursor must itself end
    // whiteboard mode along with drawing mode.
    ASSERT_TRUE(workspace->chrome().isWhiteboardMode());
    workspace->setTool(T::cursor);
    EXPECT_FALSE(workspace->pen().isDrawingMode());
    EXPECT_FALSE(workspace->chrome().isWhiteboardMode());
}

// A hotkey, the bridge or the tray can change the tool while the button is still down.
TEST_F(DrawingStateTest, AStrokeIsFinishedWithTheBrushItStartedWith) {
    struct Case {
        const char* what;
        std::function<void(MultiWorkspaceState&)> change;
        qsizetype points = 2; // a change of tool ends the stroke; the later move is not part of it
    };
    const std::vector<Case> cases = {
        {"cursor chosen", [](MultiWorkspaceState& ws) { ws.setTool(T::cursor); }},
        {"eraser chosen", [](MultiWorkspaceState& ws) { ws.setTool(T::eraser); }},
        {"text chosen", [](MultiWorkspaceState& ws) { ws.setTool(T::text); }},
        {"magnifier chosen", [](MultiWorkspaceState& ws) { ws.setTool(T::magnifier); }},
        {"toolbar collapsed", [](MultiWorkspaceState& ws) { ws.toggleToolbarCollapse(); }},
        {"settings reset", [](MultiWorkspaceState& ws) { ws.resetToDefaults(); }},
        {"colour and width changed",
         [](MultiWorkspaceState& ws) {
             // Colour and width do not end the stroke, so the move to (90, 90) still belongs to it
             // and it has 3 points. They apply from the next stroke on, and this one keeps the
             // brush it began with.
             ws.setColor(0xFF00FF00);
             ws.setStrokeWidth(3);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one workspace, so each begins by undoing what the previous one left: its
        // stroke, and a toolbar that may still be collapsed. Without this the count of exactly one
        // stroke would fail from the second case on.
        workspace->clearAll();
        if (workspace->chrome().isToolbarCollapsed())
            workspace->toggleToolbarCollapse();
        // The tool comes first because widths are kept per tool; the 20 has to land on the
        // highlighter.
        workspace->setTool(T::highlighter);
        workspace->setColor(0xFF112233);
        workspace->setStrokeWidth(20);
        workspace->startStroke({10, 10});
        workspace->addPointToStroke({60, 40});
        c.change(*workspace);
        // The button is still down for the user, so a move and a release arrive after the change.
        // When the change already ended the stroke, they must neither extend it nor make a second
        // one.
        workspace->addPointToStroke({90, 90});
        workspace->endStroke(); // the release
        ASSERT_EQ(workspace->document().strokes().size(), 1);
        const Stroke s = workspace->document().strokes()[0];
        EXPECT_EQ(s.tool(), T::highlighter);
        EXPECT_EQ(s.color(), 0xFF112233u);
        EXPECT_EQ(s.strokeWidth(), 20);
        EXPECT_EQ(s.points().size(), c.points);
        EXPECT_FALSE(workspace->currentStroke());
        EXPECT_FALSE(state().isDrawing());
    }
}

// Listeners repaint at the notification; the finished stroke must not still be in progress then.
TEST_F(DrawingStateTest, TheStrokeInProgressIsGoneWhenTheFinishedOneIsAnnounced) {
    // These three end up in different places: the highlighter in the document's strokes, the laser
    // in its own list, the blur drag as a region. Each path has to clear the stroke in progress
    // before it notifies.
    for (const T tool : {T::highlighter, T::laserPointer, T::blur}) {
        SCOPED_TRACE(drawingToolName(tool).toStdString());
        workspace->setTool(tool);
        workspace->startStroke({10, 10});
        workspace->addPointToStroke({60, 60});
        int notifications = 0;
        // Connected only after the press and the move, so the count belongs to endStroke alone.
        // The checks sit inside the slot because the state at the time of the notification is what
        // listeners see.
        const auto c = QObject::connect(workspace.get(), &MultiWorkspaceState::changed, [&] {
            ++notifications;
            EXPECT_FALSE(workspace->currentStroke());
            EXPECT_FALSE(state().isDrawing());
        });
        workspace->endStroke();
        // The slot refers to a counter local to this turn of the loop, so it has to go before the
        // next turn draws again.
        QObject::disconnect(c);
        EXPECT_EQ(notifications, 1);
    }
}

TEST_F(DrawingStateTest, WhiteboardFromTheCursorSwitchesToThePen) {
    workspace->toggleWhiteboardMode(false);
    EXPECT_TRUE(workspace->chrome().isWhiteboardMode());
    EXPECT_EQ(workspace->pen().currentTool(), T::freehand);

    workspace->setTool(T::cursor);
    // The argument separates the callers: false moves from the cursor to the pen, true leaves the
    // tool as it is.
    workspace->toggleWhiteboardMode(true);
    EXPECT_TRUE(workspace->chrome().isWhiteboardMode());
    EXPECT_EQ(workspace->pen().currentTool(), T::cursor) << "the settings window keeps the tool";
}

TEST_F(DrawingStateTest, CollapsingHidesAndExpandingRestoresTheWhiteboard) {
    workspace->setTool(T::freehand);
    workspace->toggleWhiteboardMode(false);
    workspace->toggleToolbarCollapse();
    EXPECT_TRUE(workspace->chrome().isToolbarCollapsed());
    EXPECT_FALSE(workspace->chrome().areDrawingsVisible());
    // Collapsing puts the tool on the cursor and ends whiteboard mode, so both must be remembered
    // first. Expanding then brings back freehand, drawing mode and the whiteboard together.
    EXPECT_EQ(workspace->pen().currentTool(), T::cursor);
    EXPECT_FALSE(workspace->chrome().isWhiteboardMode());
    EXPECT_FALSE(workspace->pen().isDrawingMode());
    workspace->toggleToolbarCollapse();
    EXPECT_TRUE(workspace->chrome().areDrawingsVisible());
    EXPECT_TRUE(workspace->chrome().isWhiteboardMode());
    EXPECT_EQ(workspace->pen().currentTool(), T::freehand);
    EXPECT_TRUE(workspace->pen().isDrawingMode());
}

// The presenter's one key: back and forth between the cursor and the tool drawn with last.
TEST_F(DrawingStateTest, ToggleDrawingGoesBetweenTheCursorAndTheLastDrawingTool) {
    workspace->toggleDrawing();
    EXPECT_EQ(workspace->pen().currentTool(), T::freehand) << "the pen until a tool was chosen";
    EXPECT_TRUE(workspace->pen().isDrawingMode());
    workspace->setTool(T::arrow);
    workspace->toggleDrawing();
    EXPECT_EQ(workspace->pen().currentTool(), T::cursor);
    EXPECT_FALSE(workspace->pen().isDrawingMode());
    workspace->toggleDrawing();
    EXPECT_EQ(workspace->pen().currentTool(), T::arrow);
    workspace->toggleDrawing(true);
    EXPECT_EQ(workspace->pen().currentTool(), T::arrow) << "drawOnly never goes to the cursor";
    // From a collapsed toolbar it comes back, drawings and all.
    workspace->toggleToolbarCollapse();
    // Collapsing had switched to the cursor. That switch must not count as the last drawing tool,
    // or there would be no arrow to return to.
    workspace->toggleDrawing();
    EXPECT_FALSE(workspace->chrome().isToolbarCollapsed());
    EXPECT_TRUE(workspace->chrome().areDrawingsVisible());
    EXPECT_EQ(workspace->pen().currentTool(), T::arrow);
}

// A presenter may want the annotations to stay while the toolbar is out of the way.
TEST_F(DrawingStateTest, CollapsingKeepsTheDrawingOnScreenWhenAskedTo) {
    drawStroke(T::freehand, {{0, 0}, {9, 9}});
    workspace->chrome().setKeepDrawingsOnCollapse(true);
    workspace->toggleToolbarCollapse();
    EXPECT_TRUE(workspace->chrome().isToolbarCollapsed());
    EXPECT_TRUE(workspace->chrome().areDrawingsVisible());
    EXPECT_FALSE(workspace->pen().isDrawingMode()) << "clicks still go to the programs beneath";
    EXPECT_EQ(state().document().strokes().size(), 1);
    // The setting acts at once, not just at the next collapse: visibility follows it both ways
    // while the toolbar stays collapsed.
    workspace->chrome().setKeepDrawingsOnCollapse(false);
    EXPECT_FALSE(workspace->chrome().areDrawingsVisible()) << "switched off while collapsed";
    workspace->chrome().setKeepDrawingsOnCollapse(true);
    EXPECT_TRUE(workspace->chrome().areDrawingsVisible());
    workspace->toggleToolbarCollapse();
    EXPECT_TRUE(workspace->chrome().areDrawingsVisible());
}

TEST_F(DrawingStateTest, CollapsingWithClearOnMinimiseEmptiesDrawingAndHistory) {
    drawStroke(T::freehand, {{0, 0}, {9, 9}});
    drawStroke(T::blur, {{100, 100}, {200, 200}});
    workspace->chrome().setClearAnnotationsOnToolbarMinimize(true);
    const auto events = collectEvents([&] { workspace->toggleToolbarCollapse(); });
    // Exactly one event, though a stroke is removed and the history is emptied in the same step.
    EXPECT_EQ(events, QList<DrawingEvent>{DrawingEvent::clear});
    EXPECT_TRUE(state().document().strokes().isEmpty());
    EXPECT_EQ(state().document().blurRegions().size(), 1) << "regions follow their own setting";
    EXPECT_TRUE(state().document().undoStack().isEmpty());
    workspace->toggleToolbarCollapse();
    // Expanding and then undoing must bring nothing back, which shows that the history went with
    // the strokes.
    workspace->document().undo();
    EXPECT_TRUE(state().document().strokes().isEmpty());
}

TEST_F(DrawingStateTest, CollapsingWithRegionClearKeepsTheHistory) {
    workspace->document().setRegionRules({.clearOnMinimize = true});
    drawStroke(T::blur, {{100, 100}, {200, 200}});
    workspace->toggleToolbarCollapse();
    EXPECT_TRUE(state().document().blurRegions().isEmpty());
    // The entry left is the one made by drawing the region. Clearing by the region setting removes
    // the region only and adds no entry.
    EXPECT_EQ(state().document().undoStack().size(), 1);
}

TEST_F(DrawingStateTest, LocatingShowsTheToolbarForAMomentWithoutTheWhiteboard) {
    workspace->setTool(T::freehand);
    workspace->toggleWhiteboardMode(false);
    workspace->toggleToolbarCollapse();
    // QCoro tasks start running when called, up to their first suspension, so the checks below see
    // the toolbar already shown and moved. Unlike a plain expand, this leaves the whiteboard off.
    // waitFor then runs the event loop until the task ends.
    auto task = workspace->chrome().triggerLocateToolbar({300, 200});
    EXPECT_TRUE(workspace->chrome().isLocating());
    EXPECT_FALSE(workspace->chrome().isToolbarCollapsed());
    EXPECT_TRUE(workspace->chrome().areDrawingsVisible());
    EXPECT_FALSE(workspace->chrome().isWhiteboardMode());
    EXPECT_EQ(state().chrome().toolbarPosition(), QPointF(300, 200));
    QCoro::waitFor(std::move(task));
    EXPECT_FALSE(workspace->chrome().isLocating());
}

// A setter that changes nothing announces nothing: every announcement rebuilds the canvas.
TEST_F(DrawingStateTest, SettersNotifyOnlyOnChange) {
    workspace->addTextElement(QStringLiteral("t"), {10, 10});
    const QString textId = state().document().textElements()[0].id();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"text entry", [&] { workspace->chrome().setTextEntryActive(true); }},
        {"modifier click-through", [&] { workspace->chrome().setModifierClickThroughActive(true); }},
        {"clear on minimise", [&] { workspace->chrome().setClearAnnotationsOnToolbarMinimize(true); }},
        {"dragging the toolbar", [&] { workspace->chrome().setDraggingToolbar(true); }},
        {"toolbar position",
         [&] {
             workspace->chrome().setToolbarPosition({5, 5});
         }},
        {"tool", [&] { workspace->setTool(T::rectangle); }},
        {"colour", [&] { workspace->setColor(0xFF010203); }},
        {"width", [&] { workspace->setStrokeWidth(7); }},
        {"privacy effect", [&] { workspace->pen().setPrivacyEffect({31}); }},
        {"separate widths", [&] { workspace->pen().setUseSeparateStrokeWidths(false); }},
        {"drawing mode", [&] { workspace->pen().setDrawingMode(false); }},
        {"text selection", [&] { workspace->document().setSelectedTextElement(textId); }},
        {"region selection", [&] { workspace->document().setSelectedBlurRegion(QStringLiteral("r")); }},
    };
    for (const auto& [what, set] : cases) {
        SCOPED_TRACE(what);
        set();
        // Both baselines are read between two identical calls: the first may change something, the
        // second must not. The undo depth is compared too, since a setter could stay silent and
        // still push an entry.
        const auto v = workspace->version();
        const auto undoDepth = state().document().undoStack().size();
        set();
        EXPECT_EQ(workspace->version(), v);
        EXPECT_EQ(state().document().undoStack().size(), undoDepth);
    }
}

TEST_F(DrawingStateTest, ResetKeepsTheDrawingAndHistory) {
    drawStroke(T::highlighter, {{0, 0}, {9, 9}});
    workspace->setStrokeWidth(20);
    workspace->setColor(0xFF0000FF);
    workspace->toggleWhiteboardMode(false);
    workspace->resetToDefaults();
    EXPECT_EQ(workspace->pen().currentTool(), T::cursor);
    EXPECT_EQ(workspace->pen().currentColor(), 0xFFF44336u);
    EXPECT_EQ(workspace->pen().getStrokeWidthsMap().value("highlighter"), 12);
    EXPECT_FALSE(workspace->chrome().isWhiteboardMode());
    EXPECT_EQ(state().document().strokes().size(), 1);
    // Still the one entry made by the stroke: width and colour add history only when a text is
    // selected, and the reset adds none.
    EXPECT_EQ(state().document().undoStack().size(), 1);
}

TEST_F(DrawingStateTest, InitializeDefaultsCopiesTheSettings) {
    // The colour, position and sigma differ from the built-in defaults checked in the first test,
    // so a setting that was not copied would show.
    workspace->initializeDefaults(
        {.defaultColor = 0xFF2196F3,
         .toolbarPosition = {400, 30},
         .privacyEffect = {25},
         .regionRules = {
             .clearOnMinimize = true, .allowUndoRedo = false, .allowEraser = false, .allowClearAll = false}});
    EXPECT_EQ(workspace->pen().currentColor(), 0xFF2196F3u);
    EXPECT_EQ(state().chrome().toolbarPosition(), QPointF(400, 30));
    EXPECT_EQ(workspace->pen().currentPrivacyEffect().sigma, 25);
    EXPECT_EQ(
        state().document().regionRules(),
        (RegionRules{
            .clearOnMinimize = true, .allowUndoRedo = false, .allowEraser = false, .allowClearAll = false}));
}

TEST_F(DrawingStateTest, PrivacyRegionsNeedMoreThanFivePixelsEachWay) {
    // From x 10 to 15 is exactly 5, which is not more than five, so no region is made although the
    // height is 40. The second drag spans 6 each way and runs from bottom right to top left, so
    // its edges must be swapped into order.
    drawStroke(T::blur, {{10, 10}, {15, 50}});
    EXPECT_TRUE(state().document().blurRegions().isEmpty());
    drawStroke(T::blur, {{16, 16}, {10, 10}});
    ASSERT_EQ(state().document().blurRegions().size(), 1);
    const BlurRegion r = state().document().blurRegions().first();
    EXPECT_EQ(r.rect, (EdgeRect{10, 10, 16, 16})) << "stored normalised";
    EXPECT_TRUE(state().document().strokes().isEmpty()) << "a region drag makes no stroke";
    EXPECT_FALSE(state().isDrawing());
}

TEST_F(DrawingStateTest, LaserStrokesFadeOutAndTheTimerStopsItself) {
    workspace->setTool(T::laserPointer);
    workspace->startStroke({0, 0});
    EXPECT_TRUE(state().laser().isLaserTimerActive());
    workspace->addPointToStroke({10, 10});
    workspace->endStroke();
    ASSERT_EQ(state().laser().laserStrokes().size(), 1);
    EXPECT_TRUE(state().document().strokes().isEmpty());
    EXPECT_TRUE(state().document().undoStack().isEmpty()) << "laser strokes are never history";

    // Time stands still on the fixture's clock, so waiting on the real one only lets ticks run.
    advanceMs(2000);
    const auto v = workspace->version();
    // Waits for at least two notifications, so the age check has had its chance before the stroke
    // is counted. The 5000 is an upper limit: qWaitFor returns as soon as the condition holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->version() > v + 1; }, 5000)) << "the timer ticks";
    EXPECT_EQ(state().laser().laserStrokes().size(), 1) << "exactly 2000 ms old is not yet gone";
    // Age 2001 ms is the first that counts as expired. The timer gets a wait of its own because it
    // may stop on a later tick than the one that removes the stroke.
    advanceMs(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state().laser().laserStrokes().isEmpty(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state().laser().isLaserTimerActive(); }, 5000));
}

TEST_F(DrawingStateTest, EventsAreDeliveredLaterAndInOrder) {
    int hookRuns = 0;
    workspace->document().setOnBeforeUndoRedo([&] { ++hookRuns; });
    const auto events = collectEvents([&] {
        workspace->document().undo();
        workspace->document().redo();
        workspace->clearAll();
    });
    // The document is empty, so nothing is undone, redone or cleared, and still each call sends
    // its event, in call order. The hook runs for clearAll as well, which makes three.
    EXPECT_EQ(events, (QList<DrawingEvent>{DrawingEvent::undo, DrawingEvent::redo, DrawingEvent::clear}));
    EXPECT_EQ(hookRuns, 3) << "the hook runs even with nothing to undo";
}

TEST_F(DrawingStateTest, ListenersSeeTheStateAfterTheClear) {
    drawStroke(T::freehand, {{0, 0}, {9, 9}});
    // Starts at -1 so that a listener that was not called cannot be mistaken for one that saw an
    // empty drawing.
    qsizetype seen = -1;
    QObject context;
    workspace->document().events()->listen(&context,
                                           [&](DrawingEvent) { seen = state().document().strokes().size(); });
    workspace->clearAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, 0);
}

TEST_F(DrawingStateTest, DisposeClosesTheChannelAndStopsNotifying) {
    QSignalSpy spy(workspace.get(), &MultiWorkspaceState::changed);
    workspace->dispose();
    // The helper calls events() and listens after dispose, so the channel object must still be
    // there to accept a listener even though it delivers nothing more.
    const auto events = collectEvents([&] { workspace->document().undo(); });
    EXPECT_TRUE(events.isEmpty());
    // Drawing after dispose is allowed and must simply stay silent.
    drawStroke(T::freehand, {{0, 0}});
    EXPECT_EQ(spy.count(), 0);
}

} // namespace
} // namespace inkvale::test
