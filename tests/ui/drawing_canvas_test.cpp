/*
 * Drives a shown canvas with synthetic mouse, key and tablet events and checks what they leave
 * behind in the document, the pen, the chrome state and the grabbed pixels. The fixture ties one
 * canvas to the workspace and clock of the state fixture and to settings of its own. Events are
 * delivered synchronously, but closing a box and clearing a drawing finish in a later turn, so
 * tests run the event loop before they check those. The pen tests start from one drawn line, so
 * that the stroke count tells drawing from erasing.
 */
#include "ui/drawing_canvas.h"

#include "models/settings_drawing_binding.h"
#include "models/settings_state.h"
#include "platform/fake/fake_login_registration.h"
#include "platform/json_preferences_store.h"
#include "render/annotation_compositor.h"
#include "support/state_fixture.h"
#include "ui/interactive_text_widget.h"
#include "ui/pulsing_cursor.h"
#include "ui/stroke_layer.h"
#include "ui/text_input_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>

namespace inkvale::test {
namespace {

using T = DrawingTool;

// A canvas over a drawing with a hand-moved clock and settings in a folder of its own,
// shown on the offscreen platform so that frames really happen.
class CanvasTest : public StateFixture {
protected:
    // The base class has already made the workspace. The settings must exist before the canvas,
    // which takes both by reference.
    CanvasTest() {
        SettingsEnvironment env;
        auto store = std::make_shared<JsonPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
        env.obtainStore = [store] { return store; };
        env.loginRegistration = std::make_shared<FakeLoginRegistration>();
        settings = std::make_unique<SettingsState>(std::move(env));
        canvas = std::make_unique<DrawingCanvas>(*workspace, *settings, nullptr, [this] { return nowUs; });
        canvas->resize(400, 300);
        canvas->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
        QCoreApplication::processEvents(); // the first frame's set-up runs in the turn after it
    }

    // The canvas goes first, while the workspace and settings it refers to are still alive, and
    // the event turn clears what it left pending before they go too.
    ~CanvasTest() override {
        canvas.reset();
        QCoreApplication::processEvents(); // widgets closed from their own callbacks go now
    }

    // Positions are rounded to whole pixels here: (120.5, 140.25) is pressed at (121, 140). Moves
    // keep their fractions.
    void press(QPointF p) { QTest::mousePress(canvas.get(), Qt::LeftButton, {}, p.toPoint()); }
    void release(QPointF p) { QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, p.toPoint()); }
    // The held buttons are passed in rather than tracked, so a test can send a move that
    // contradicts an earlier press, as after a lost release.
    void move(QPointF p, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, buttons, {});
        QApplication::sendEvent(canvas.get(), &e);
    }
    // Gives the canvas a press, a halfway move and a move to the end: from (10, 10) to (50, 30) it
    // passes through (30, 20). The release repeats the end position.
    void drag(QPointF from, QPointF to) {
        press(from);
        move((from + to) / 2, Qt::LeftButton);
        move(to, Qt::LeftButton);
        release(to);
    }

    // A failed assertion here leaves only this helper; the calling test runs on.
    void typeAndEnter(const QString& text) {
        TextInputDialog* box = canvas->textInputDialog();
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // Sent to the window, which hands it to the widget under the pen as X11 input would.
    bool sendTablet(QEvent::Type type, const QPointingDevice& device, QPointF p, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        // The canvas is the window itself, so one position serves as both widget and window
        // position. The pressure is fixed at 0.5.
        QTabletEvent e(type, &device, p, canvas->mapToGlobal(p), 0.5, 0, 0, 0, 0, 0, {}, button, buttons);
        QApplication::sendEvent(canvas->windowHandle(), &e);
        // Tells whether the canvas took the event. Qt turns a tablet event that nobody accepts
        // into mouse events.
        return e.isAccepted();
    }

    // Declared before the canvas, so it would also outlive it in the reverse order of member
    // destruction.
    std::unique_ptr<SettingsState> settings;
    std::unique_ptr<DrawingCanvas> canvas;
};

TEST_F(CanvasTest, AMouseDragDrawsAStrokeAndKeepsTheHoverPosition) {
    workspace->setTool(T::freehand);
    drag({10, 10}, {50, 30});
    ASSERT_EQ(workspace->document().strokes().size(), 1);
    EXPECT_EQ(workspace->document().strokes()[0].points().first().position, QPointF(10, 10));
    EXPECT_EQ(workspace->document().strokes()[0].points().last().position, QPointF(50, 30));
    EXPECT_FALSE(canvas->isStroking());
    EXPECT_FALSE(canvas->isPointerActive());
    // The release ends the stroke but not the hover: the pointer is still over the canvas.
    EXPECT_EQ(canvas->hoverPosition(), QPointF(50, 30));

    // What was drawn is on screen: the stroke's middle is painted in the drawing colour.
    const QImage frame = canvas->grab().toImage();
    // (30, 20) is the midpoint of the line from (10, 10) to (50, 30), well away from its rounded
    // ends.
    EXPECT_EQ(frame.pixelColor(30, 20).rgb(), QColor::fromRgba(workspace->pen().currentColor()).rgb());
}

TEST_F(CanvasTest, PressesThatMustNotDraw) {
    workspace->setTool(T::freehand);

    // Under click-through the canvas ignores the press altogether, so not even the hover position
    // follows it. A toolbar drag, tested next, blocks the drawing but still updates the hover.
    workspace->chrome().setModifierClickThroughActive(true);
    drag({10, 10}, {60, 60});
    EXPECT_TRUE(workspace->document().strokes().isEmpty()) << "modifier click-through lets the press pass";
    EXPECT_NE(canvas->hoverPosition(), QPointF(10, 10));
    workspace->chrome().setModifierClickThroughActive(false);

    workspace->chrome().setDraggingToolbar(true);
    press({20, 20});
    EXPECT_EQ(canvas->hoverPosition(), QPointF(20, 20)) << "a press while the toolbar moves only hovers";
    EXPECT_FALSE(canvas->isPointerActive());
    release({20, 20});
    workspace->chrome().setDraggingToolbar(false);
    EXPECT_TRUE(workspace->document().strokes().isEmpty());

    // These two tools have no stroke of their own, so the same drag that draws with the freehand
    // tool must leave the document empty.
    for (const T tool : {T::cursor, T::magnifier}) {
        workspace->setTool(tool);
        drag({10, 10}, {60, 60});
        EXPECT_TRUE(workspace->document().strokes().isEmpty()) << drawingToolName(tool).toStdString();
        EXPECT_FALSE(canvas->isStroking());
    }
}

TEST_F(CanvasTest, APressClearsSelectionsAndATrackpadPressDoesNothingElse) {
    // The text lies at (200, 200), far from the presses at (10, 10), so the selection is lost by
    // pressing on empty canvas and not by touching the text.
    workspace->addTextElement(QStringLiteral("hello"), {200, 200});
    const QString id = workspace->document().textElements()[0].id();

    workspace->document().setSelectedTextElement(id);
    workspace->setTool(T::cursor);
    press({10, 10});
    release({10, 10});
    EXPECT_FALSE(workspace->document().selectedTextElementId());

    // Only the device attached to the event tells this press from one of the mouse; button and
    // position are the same as for a drawing press.
    QPointingDevice trackpad(QStringLiteral("trackpad"), 4711, QInputDevice::DeviceType::TouchPad,
                             QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 2);
    // With the freehand tool a mouse press would start a stroke here, which gives the checks below
    // their meaning.
    workspace->setTool(T::freehand);
    workspace->document().setSelectedTextElement(id);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), canvas->mapToGlobal(QPointF(10, 10)),
                     Qt::LeftButton, Qt::LeftButton, {}, &trackpad);
    QApplication::sendEvent(canvas.get(), &down);
    EXPECT_FALSE(workspace->document().selectedTextElementId());
    EXPECT_FALSE(canvas->isStroking()) << "a trackpad press starts no stroke";
    EXPECT_FALSE(canvas->isPointerActive());
}

TEST_F(CanvasTest, TheTextToolOpensABoxAndAClickOutsideSubmitsIt) {
    workspace->setTool(T::text);
    press({40, 50});
    release({40, 50});
    ASSERT_TRUE(canvas->isTextInputVisible());
    EXPECT_TRUE(workspace->chrome().isTextEntryActive());
    EXPECT_FALSE(canvas->isStroking());
    // The text tool takes the press for its box, so no stroke is begun in the workspace either.
    EXPECT_EQ(workspace->currentStroke(), std::nullopt);

    QTest::keyClicks(canvas->textInputDialog(), QStringLiteral("hi"));
    // The box lies over the whole canvas: the click lands on it, submits, and opens nothing new.
    QTest::mouseClick(canvas->textInputDialog(), Qt::LeftButton, {}, QPoint(300, 250));
    QCoreApplication::processEvents();
    ASSERT_EQ(workspace->document().textElements().size(), 1);
    EXPECT_EQ(workspace->document().textElements()[0].text(), QStringLiteral("hi"));
    // The text is stored where the box was opened, not at (300, 250), where the submitting click
    // fell.
    EXPECT_EQ(workspace->document().textElements()[0].position(), QPointF(40, 50));
    EXPECT_FALSE(canvas->isTextInputVisible());
    EXPECT_FALSE(workspace->chrome().isTextEntryActive());

    press({300, 250});
    release({300, 250});
    EXPECT_TRUE(canvas->isTextInputVisible()) << "the next click opens a new box";
}

TEST_F(CanvasTest, UndoWhileTypingStoresTheTextFirst) {
    workspace->setTool(T::text);
    press({40, 50});
    release({40, 50});
    QTest::keyClicks(canvas->textInputDialog(), QStringLiteral("note"));
    // The box is still open here. Its text has to become a history entry before the undo runs,
    // which then takes back that very entry; the redo below could not bring the note back
    // otherwise.
    workspace->document().undo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(workspace->document().textElements().isEmpty()) << "stored through the hook, then undone";
    EXPECT_FALSE(canvas->isTextInputVisible());
    workspace->document().redo();
    ASSERT_EQ(workspace->document().textElements().size(), 1);
    EXPECT_EQ(workspace->document().textElements()[0].text(), QStringLiteral("note"));
}

TEST_F(CanvasTest, ClearingAllKeepsTheTypedTextUntilItIsClearedAndClosesTheBox) {
    // A finished stroke beside the unfinished text shows that both are gone after one clear.
    drawStroke(T::freehand, {{1, 1}, {5, 5}});
    workspace->setTool(T::text);
    press({40, 50});
    release({40, 50});
    QTest::keyClicks(canvas->textInputDialog(), QStringLiteral("gone"));
    workspace->clearAll();
    QCoreApplication::processEvents(); // the clear event arrives in a later turn
    EXPECT_FALSE(canvas->isTextInputVisible());
    EXPECT_FALSE(workspace->chrome().isTextEntryActive());
    EXPECT_TRUE(workspace->document().textElements().isEmpty());
    EXPECT_TRUE(workspace->document().strokes().isEmpty());
}

TEST_F(CanvasTest, CollapsingThatClearsTheDrawingDropsTheTextBeingTyped) {
    // With this set, collapsing clears the drawing as well. Leaving the text tool normally stores
    // what was typed, and that must not put a text into the drawing that has just been cleared.
    workspace->chrome().setClearAnnotationsOnToolbarMinimize(true);
    workspace->setTool(T::text);
    press({40, 50});
    release({40, 50});
    QTest::keyClicks(canvas->textInputDialog(), QStringLiteral("secret"));
    workspace->toggleToolbarCollapse(); // leaves the text tool, then the clear event follows
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(canvas->isTextInputVisible());
    EXPECT_TRUE(workspace->document().textElements().isEmpty()) << "the cleared drawing stays clear";
    // Expanding again must not bring the dropped text back either.
    workspace->toggleToolbarCollapse();
    EXPECT_TRUE(workspace->document().textElements().isEmpty());
}

TEST_F(CanvasTest, ATextElementTappedLoadsItsLookAndADoubleTapEditsIt) {
    workspace->setColor(0xFF00FF00);
    workspace->setStrokeWidth(5); // text size 20
    workspace->addTextElement(QStringLiteral("edit me"), {100, 100});
    const QString id = workspace->document().textElements()[0].id();
    // The pen is moved away from the element's look, so the checks after the selection can only
    // pass if colour and width are loaded from the element: size 20 gives back width 5.
    workspace->setColor(0xFFFF0000);
    workspace->setStrokeWidth(2);
    workspace->setTool(T::cursor);
    // The widget's callbacks are called directly, so the test does not depend on how taps are
    // recognised.
    canvas->textWidget(id)->onSelect();
    EXPECT_EQ(workspace->document().selectedTextElementId(), id);
    EXPECT_EQ(workspace->pen().currentColor(), 0xFF00FF00u);
    EXPECT_EQ(workspace->pen().currentStrokeWidth(), 5);

    canvas->textWidget(id)->onEdit();
    ASSERT_TRUE(canvas->isTextInputVisible());
    EXPECT_EQ(canvas->textWidget(id), nullptr) << "the element being edited is hidden";
    EXPECT_EQ(canvas->textInputDialog()->enteredText(), QStringLiteral("edit me"));
    // Escape gives up the entry, so the element keeps its text and its widget returns.
    QTest::keyClick(canvas->textInputDialog(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace->document().textElements()[0].text(), QStringLiteral("edit me"));
    EXPECT_NE(canvas->textWidget(id), nullptr) << "shown again after the entry is cancelled";
}

TEST_F(CanvasTest, ASelectedTextRecolouredFromTheToolbarUndoesInOneStep) {
    workspace->setColor(0xFF0000FF);
    workspace->addTextElement(QStringLiteral("colour"), {100, 100});
    const QString id = workspace->document().textElements()[0].id();
    workspace->setTool(T::cursor);
    // Selecting loads the element's blue into the pen, and the next colour change applies to the
    // element as well as to the pen.
    canvas->textWidget(id)->onSelect();
    workspace->setColor(0xFFFFFF00);
    EXPECT_EQ(workspace->document().textElements()[0].color(), 0xFFFFFF00u);
    // A single undo must lead from yellow straight back to blue. An extra entry from the selection
    // or the pen would leave the text yellow here.
    workspace->document().undo();
    EXPECT_EQ(workspace->document().textElements()[0].color(), 0xFF0000FFu);
}

TEST_F(CanvasTest, AWideStrokeGivesTheLargestTextSize) {
    workspace->setTool(T::text);
    // The text size is four times the stroke width, as 5 gives 20, but it stops at 72: a width of
    // 20 would make 80. The box and the stored element must agree on the limited size.
    workspace->setStrokeWidth(20); // 80 asked for
    press({40, 50});
    release({40, 50});
    EXPECT_EQ(canvas->textInputDialog()->effectiveFontSize(), 72);
    typeAndEnter(QStringLiteral("big"));
    ASSERT_EQ(workspace->document().textElements().size(), 1);
    EXPECT_EQ(workspace->document().textElements()[0].fontSize(), 72);
}

TEST_F(CanvasTest, DraggingATextElementIsOneHistoryEntry) {
    workspace->addTextElement(QStringLiteral("move"), {100, 100});
    const QString id = workspace->document().textElements()[0].id();
    InteractiveTextWidget* widget = canvas->textWidget(id);
    ASSERT_NE(widget, nullptr);
    // The start and end calls bracket the moves into one history entry. If each move made its own,
    // the undo below would stop at (110, 100) instead of (100, 100).
    widget->onEditStart();
    widget->onMove({110, 100});
    widget->onMove({130, 120});
    widget->onEditEnd();
    EXPECT_EQ(workspace->document().textElements()[0].position(), QPointF(130, 120));
    workspace->document().undo();
    EXPECT_EQ(workspace->document().textElements()[0].position(), QPointF(100, 100));
}

TEST_F(CanvasTest, TheCursorRingFollowsThePointerOnlyWhereItShould) {
    workspace->setTool(T::freehand);
    move({30, 40}, Qt::NoButton);
    EXPECT_TRUE(canvas->cursorRing()->isVisible());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas.get(), &leave);
    EXPECT_EQ(canvas->hoverPosition(), std::nullopt);
    EXPECT_FALSE(canvas->cursorRing()->isVisible()) << "leaving the window hides the ring";

    // The pointer has to come back in first; without a hover position the ring would be hidden for
    // any tool and the loop would prove nothing.
    move({30, 40}, Qt::NoButton);
    for (const T tool : {T::cursor, T::blur}) {
        workspace->setTool(tool);
        EXPECT_FALSE(canvas->cursorRing()->isVisible()) << drawingToolName(tool).toStdString();
    }
    workspace->setTool(T::highlighter);
    // The ring returns with the tool change alone, with no new move, because the hover position
    // was kept. The setting below hides it just as directly.
    EXPECT_TRUE(canvas->cursorRing()->isVisible());
    settings->setCursorIndicatorEnabled(false);
    EXPECT_FALSE(canvas->cursorRing()->isVisible());
}

// A text (and a privacy region, and the entry box) takes the pointer's moves for itself; the
// ring must not freeze at its edge.
TEST_F(CanvasTest, TheRingFollowsThePointerOverATextToo) {
    workspace->addTextElement(QStringLiteral("a note to point at"), {100, 100});
    workspace->setTool(T::text);
    QCoreApplication::processEvents();
    // The widget under this point must be a child of the canvas. On the bare canvas the move would
    // take the ordinary path and the test would pass without testing anything.
    QWidget* text = canvas->childAt(QPoint(110, 108));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text, canvas.get());
    // Puts the hover somewhere else first, so that (115, 110) can only come from the move over the
    // text.
    move({60, 60}, Qt::NoButton);
    // The event carries the text's own coordinates, while the canvas must report the hover in its
    // own.
    const QPointF over = text->mapFrom(canvas.get(), QPoint(115, 110));
    QMouseEvent e(QEvent::MouseMove, over, text->mapToGlobal(over), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(text, &e);
    EXPECT_EQ(canvas->hoverPosition(), QPointF(115, 110));
    EXPECT_TRUE(canvas->cursorRing()->isVisible());
}

// A text must not jump when Enter commits it, nor sit elsewhere in an exported picture: the
// glyphs being typed, the committed ones and the exported ones land on the same pixels.
TEST_F(CanvasTest, ATextSitsAtTheSamePixelsWhileTypedCommittedAndExported) {
    // The ring would otherwise be grabbed with the canvas and could count as ink.
    settings->setCursorIndicatorEnabled(false);
    workspace->setTool(T::text);
    press({120.5, 140.25});
    release({120.5, 140.25});
    ASSERT_NE(canvas->textInputDialog(), nullptr);
    const QRgb ink = workspace->pen().currentColor();
    // The pen's red, wherever it is drawn (the entry's card around it does not count).
    const auto inkBounds = [ink](const QImage& image) {
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // A pixel counts when it is more than half opaque and its red leads both green and
                // blue by over 80. Pure red passes; a grey of 200, 200, 200 does not, and neither
                // do the faintest glyph edges.
                if (qAlpha(p) > 128 && qRed(p) > qGreen(p) + 80 && qRed(p) > qBlue(p) + 80)
                    bounds |= QRect(x, y, 1, 1);
            }
        // Stays a null rectangle when no pixel counts, which the check on the typed text catches
        // before anything is compared.
        return bounds;
    };
    QTest::keyClicks(canvas->textInputDialog(), QStringLiteral("Slide 3"));
    canvas->textInputDialog()->holdCaretAt(500); // blinked out: only the glyphs
    const QRect typed = inkBounds(canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32));
    ASSERT_FALSE(typed.isEmpty());
    QTest::keyClick(canvas->textInputDialog(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(workspace->document().textElements().size(), 1);
    const QImage shown = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // A transparent desktop of the canvas's size adds no ink of its own, and as the same size is
    // passed as the canvas size, the export is not scaled.
    QImage desktop(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    desktop.fill(Qt::transparent);
    const QImage exported =
        compositeAnnotationsOnDesktop(
            desktop, AnnotationSnapshot{.textElements = workspace->document().textElements()},
            QSizeF(canvas->size()))
            .convertToFormat(QImage::Format_ARGB32);
    // The committed and the exported text must match exactly, whereas the typed one may differ
    // slightly: by one pixel for left and top together, and by two for width and height together.
    EXPECT_EQ(inkBounds(shown), inkBounds(exported));
    const QRect committed = inkBounds(shown);
    EXPECT_LE(std::abs(committed.left() - typed.left()) + std::abs(committed.top() - typed.top()), 1)
        << "typed at " << typed.x() << "," << typed.y() << ", committed at " << committed.x() << ","
        << committed.y();
    EXPECT_LE(std::abs(committed.width() - typed.width()) + std::abs(committed.height() - typed.height()), 2);
    // Equal bounds could still hide different glyph edges, so each pixel inside them is compared,
    // colour and alpha.
    for (int y = committed.top(); y <= committed.bottom(); ++y)
        for (int x = committed.left(); x <= committed.right(); ++x)
            ASSERT_EQ(shown.pixel(x, y), exported.pixel(x, y)) << x << "," << y;
}

TEST_F(CanvasTest, AReleasedHighlighterStrokeShowsOnceAtItsOwnAlpha) {
    workspace->setTool(T::highlighter);
    drag({20, 100}, {300, 100});
    ASSERT_EQ(workspace->document().strokes().size(), 1);
    // Right after the release, before anything else changes: one coverage of alpha 0.3.
    const QImage frame = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // 0.3 of 255 is 76.5, so about 77. A stroke shown twice, both as the one in progress and as a
    // finished one, would cover 1 - 0.7 × 0.7 = 0.51, or about 130.
    EXPECT_NEAR(qAlpha(frame.pixel(150, 100)), 77, 2);
}

TEST_F(CanvasTest, AColourPickRebuildsTheLayersOnce) {
    SettingsDrawingBinding binding(*workspace, *settings);
    binding.start();
    binding.applyAll();
    workspace->setTool(T::freehand);
    // Taken after the binding has applied its values and the tool is set, so that only the colour
    // change counts.
    const quint64 before = canvas->rebuildCount();

    workspace->setColor(0xFF00AA00); // stored as the default colour too, which must not echo

    EXPECT_EQ(settings->values().defaultColor, 0xFF00AA00u);
    // The colour goes from the workspace into the settings, and the binding connects both ways. A
    // second rebuild would mean that the stored value came back as another change.
    EXPECT_EQ(canvas->rebuildCount(), before + 1);
}

// Pointer moves come far faster than the display shows frames: the strokes are repainted once
// per frame, not once per move, and the frame after the last move shows every sample.
TEST_F(CanvasTest, MovesAreRepaintedOncePerDisplayFrameAndNoneIsLost) {
    settings->setCursorIndicatorEnabled(false); // its pulse would add frames of its own
    workspace->setTool(T::freehand);
    // Lets the frames still due from showing the canvas and setting the tool pass before paints
    // are counted.
    QTest::qWait(50);
    StrokeLayer* layer = canvas->strokeLayer();
    class PaintLog : public QObject {
    public:
        QList<QRegion> paints;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                paints.append(static_cast<QPaintEvent*>(e)->region());
            // Returning false lets the layer paint as usual; the filter only notes the region.
            return false;
        }
    } log;
    layer->installEventFilter(&log);

    QElapsedTimer clock;
    clock.start();
    press({20, 150});
    // Read after the press, since starting a stroke may rebuild the layers while growing it must
    // not.
    const quint64 rebuildsAtPress = canvas->rebuildCount();
    const int moves = 60;
    for (int i = 1; i <= moves; ++i) {
        // Each move goes 6 pixels right and y alternates between 158 for odd moves and 150 for
        // even ones, so every sample is a distinct point. The last one is (380, 150), still inside
        // the 400 pixel width.
        move({20.0 + i * 6, 150.0 + (i % 2) * 8}, Qt::LeftButton);
        QCoreApplication::processEvents(); // as between two pointer events from the X server
    }
    const qint64 burstMs = clock.elapsed();
    const qsizetype paintsDuringBurst = log.paints.size();
    // Allows one paint per 16 ms, the length of a frame at 60 Hz, and one more for a frame already
    // due: a burst of 40 ms may paint 1 + 2 = 3 times. The limit follows the measured time, so a
    // slow machine does not fail the test.
    EXPECT_LE(paintsDuringBurst, 1 + burstMs / 16) << moves << " moves in " << burstMs << " ms";
    EXPECT_EQ(canvas->rebuildCount(), rebuildsAtPress) << "a growing stroke updates its layer alone";
    // The moves since the last repaint go out with the next frame, all of them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.paints.size() > paintsDuringBurst; }, 1000));
    layer->removeEventFilter(&log);
    // (377, 154) lies halfway between the last two samples, (374, 158) and (380, 150), so the last
    // repaint must reach the end of the stroke.
    EXPECT_TRUE(log.paints.last().contains(QPoint(20 + moves * 6 - 3, 154)));
    ASSERT_TRUE(layer->frame().strokeInProgress());
    // One sample from the press and one from each of the 60 moves: merging the repaints must not
    // drop points.
    EXPECT_EQ(layer->frame().strokeInProgress()->size(), moves + 1);
}

TEST_F(CanvasTest, TheRingAppearsAtOnceAndThenFollowsThePointerOncePerFrame) {
    workspace->setTool(T::freehand);
    move({100, 100}, Qt::NoButton);
    ASSERT_TRUE(canvas->cursorRing()->isVisible());
    EXPECT_EQ(canvas->cursorRing()->position(), QPointF(100, 100)) << "where the pointer came in";
    // Ten moves without an event turn between them. The ring may skip the places in between but
    // has to end at the last, (200, 120).
    for (int x = 110; x <= 200; x += 10)
        move({double(x), 120}, Qt::NoButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->cursorRing()->position() == QPointF(200, 120); }, 1000))
        << "the next frame shows it where the pointer is then";
}

TEST_F(CanvasTest, HiddenDrawingsHideStrokesAndTexts) {
    drawStroke(T::freehand, {{10, 10}, {50, 50}});
    workspace->addTextElement(QStringLiteral("t"), {100, 100});
    // Collapsing the toolbar hides the drawings here; they remain in the document, which is why
    // the text's id can still be looked up below.
    workspace->toggleToolbarCollapse();
    ASSERT_FALSE(workspace->chrome().areDrawingsVisible());
    EXPECT_FALSE(canvas->strokeLayer()->isVisible());
    EXPECT_EQ(canvas->textWidget(workspace->document().textElements()[0].id()), nullptr);
}

// Three ways for a stroke to end without its release: click-through, a move with no button held,
// and hiding the canvas. Each must store the stroke, so the count goes 1, 2, 3.
TEST_F(CanvasTest, AStrokeCutShortByClickThroughOrALostReleaseIsKept) {
    workspace->setTool(T::freehand);
    press({10, 10});
    move({40, 40}, Qt::LeftButton);
    workspace->chrome().setModifierClickThroughActive(true); // the overlay lets input through mid-stroke
    ASSERT_EQ(workspace->document().strokes().size(), 1);
    EXPECT_FALSE(canvas->isStroking());
    // The late release finds no stroke open and must not add a second one; the count of 2 after
    // the next stroke confirms it.
    release({40, 40});
    workspace->chrome().setModifierClickThroughActive(false);

    press({100, 100});
    move({150, 150}, Qt::LeftButton);
    move({160, 160}, Qt::NoButton); // the release went to another program
    EXPECT_EQ(workspace->document().strokes().size(), 2);
    EXPECT_FALSE(canvas->isStroking());

    press({200, 100});
    move({220, 150}, Qt::LeftButton);
    canvas->hide();
    EXPECT_EQ(workspace->document().strokes().size(), 3);
}

// --- pen ---

class PenTest : public CanvasTest {
protected:
    // Both devices are of the stylus type with the same capabilities. The pointer type, pen or
    // eraser, is what tells the two ends apart.
    QPointingDevice pen{QStringLiteral("pen"),
                        1001,
                        QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                        1,
                        3};
    QPointingDevice penEraserEnd{QStringLiteral("pen eraser"),
                                 1002,
                                 QInputDevice::DeviceType::Stylus,
                                 QPointingDevice::PointerType::Eraser,
                                 QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                                 1,
                                 3};

    // A pen stroke across the line drawn by the fixture, from (10, 100) to (190, 100).
    void penStrokeAcross(const QPointingDevice& device, Qt::MouseButtons held) {
        // Runs down x = 100 from y = 60 to y = 140 and meets the line at (100, 100). The held
        // buttons stay the same until the release, when none is left: the left one stands for the
        // tip and the others for side buttons.
        sendTablet(QEvent::TabletPress, device, {100, 60}, Qt::LeftButton, held);
        sendTablet(QEvent::TabletMove, device, {100, 100}, Qt::NoButton, held);
        sendTablet(QEvent::TabletMove, device, {100, 140}, Qt::NoButton, held);
        sendTablet(QEvent::TabletRelease, device, {100, 140}, Qt::LeftButton, Qt::NoButton);
    }

    // Every pen test begins with one stroke. After a pen stroke across it, two strokes mean that
    // it drew and none means that it erased, which holds only if the tool is freehand at the
    // start.
    void SetUp() override {
        drawStroke(T::freehand, {{10, 100}, {190, 100}});
        ASSERT_EQ(workspace->pen().currentTool(), T::freehand);
    }
};

TEST_F(PenTest, TheBarrelButtonErasesForOneGestureThenTheToolComesBack) {
    // The button goes down in the air first: that alone is no gesture.
    sendTablet(QEvent::TabletPress, pen, {100, 60}, Qt::MiddleButton, Qt::MiddleButton);
    // Hovers right over the line with the side button held but no tip contact, so an eraser
    // starting too early would remove it here.
    sendTablet(QEvent::TabletMove, pen, {100, 100}, Qt::NoButton, Qt::MiddleButton);
    EXPECT_FALSE(canvas->isStroking());
    EXPECT_EQ(workspace->document().strokes().size(), 1);
    penStrokeAcross(pen, Qt::LeftButton | Qt::MiddleButton);
    EXPECT_TRUE(workspace->document().strokes().isEmpty());
    // The eraser was only borrowed for the gesture, so the tool from before it must be back after
    // the release.
    EXPECT_EQ(workspace->pen().currentTool(), T::freehand);
    EXPECT_FALSE(canvas->isTemporaryEraserActive());
}

TEST_F(PenTest, TheBarrelButtonDrawsWhenItsSettingIsOff) {
    settings->setStylusButtonEraser(false);
    // The same gesture as in the test above, so the setting alone makes the difference.
    penStrokeAcross(pen, Qt::LeftButton | Qt::MiddleButton);
    EXPECT_EQ(workspace->document().strokes().size(), 2);
}

TEST_F(PenTest, TheEraserEndErasesOnlyWithItsSettingOn) {
    penStrokeAcross(penEraserEnd, Qt::LeftButton);
    EXPECT_TRUE(workspace->document().strokes().isEmpty());
    EXPECT_EQ(workspace->pen().currentTool(), T::freehand);

    // Puts back the line that was just erased, so the second pass starts from one stroke again.
    drawStroke(T::freehand, {{10, 100}, {190, 100}});
    settings->setInvertedStylusEraser(false);
    penStrokeAcross(penEraserEnd, Qt::LeftButton);
    EXPECT_EQ(workspace->document().strokes().size(), 2) << "with the setting off the eraser end draws";
}

TEST_F(PenTest, ThePenTipDrawsAndTheMouseStillWorksBesideIt) {
    penStrokeAcross(pen, Qt::LeftButton);
    ASSERT_EQ(workspace->document().strokes().size(), 2);
    // The press and the two moves give three points; the release at the place of the last move
    // adds none.
    EXPECT_EQ(workspace->document().strokes()[1].points().size(), 3);
    // A pen gesture must leave no state behind that keeps the mouse from drawing its own stroke.
    drag({10, 10}, {50, 10});
    EXPECT_EQ(workspace->document().strokes().size(), 3);
}

TEST_F(PenTest, ThePenActsAsAMouseOverTextsAndTheEntryBox) {
    workspace->addTextElement(QStringLiteral("pen me"), {250, 20});
    const QString id = workspace->document().textElements()[0].id();
    workspace->setTool(T::cursor);
    const QPointF onText = canvas->textWidget(id)->geometry().center();
    // Left to Qt, which turns the pen into mouse events for the text.
    EXPECT_FALSE(sendTablet(QEvent::TabletPress, pen, onText, Qt::LeftButton, Qt::LeftButton));
    // The release has to be refused like the press, or the text would see a mouse press with no
    // release.
    EXPECT_FALSE(sendTablet(QEvent::TabletRelease, pen, onText, Qt::LeftButton, Qt::NoButton));

    workspace->setTool(T::text);
    sendTablet(QEvent::TabletPress, pen, {40, 200}, Qt::LeftButton, Qt::LeftButton);
    sendTablet(QEvent::TabletRelease, pen, {40, 200}, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(canvas->isTextInputVisible());
    QTest::keyClicks(canvas->textInputDialog(), QStringLiteral("hi"));
    EXPECT_FALSE(sendTablet(QEvent::TabletPress, pen, {300, 250}, Qt::LeftButton, Qt::LeftButton));
    // The refused press at (300, 250) must not make the canvas open its box there, which would
    // move it and lose what was typed.
    EXPECT_EQ(canvas->textInputDialog()->currentPosition(), QPointF(40, 200)) << "the box stays put";
    EXPECT_EQ(canvas->textInputDialog()->enteredText(), QStringLiteral("hi"));
}

TEST_F(PenTest, TheSecondSideButtonCountsAsTheEraserEnd) {
    // With the barrel button setting off, the erasing can only come from the eraser end setting,
    // which is on by default.
    settings->setStylusButtonEraser(false);
    penStrokeAcross(pen, Qt::LeftButton | Qt::RightButton);
    EXPECT_TRUE(workspace->document().strokes().isEmpty());
}

// When the eraser is already the chosen tool there is nothing to borrow, so the end of the gesture
// must not switch to another tool.
TEST_F(PenTest, APenAlreadyOnTheEraserStaysOnIt) {
    workspace->setTool(T::eraser);
    penStrokeAcross(pen, Qt::LeftButton | Qt::MiddleButton);
    EXPECT_TRUE(workspace->document().strokes().isEmpty());
    EXPECT_EQ(workspace->pen().currentTool(), T::eraser);
}

} // namespace
} // namespace inkvale::test
