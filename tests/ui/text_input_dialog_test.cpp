/*
 * Drives the text entry with real Qt key, mouse and input method events and checks the text,
 * position and painted pixels that result. The fixture's open() puts the entry on a shown canvas,
 * records onSubmit calls in a list, counts onCancel calls and holds the caret at a fixed phase so
 * that rendering repeats exactly. Throughout, onCancel means that the entry has closed: it is
 * expected after a submission as well as after Escape. Tests that open several entries on one
 * canvas reset or account for the shared records themselves.
 */
#include "ui/text_input_dialog.h"

#include "render/text_drawing.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// GoogleTest finds a printer by argument-dependent lookup, so it has to sit in the global
// namespace beside QPointF. Moved into inkvale it would no longer be found for failure messages.
inline void PrintTo(const QPointF& p, std::ostream* os) {
    *os << '(' << p.x() << ", " << p.y() << ')';
}

namespace inkvale {
namespace {

// Its channels are 244, 67 and 54, far enough apart for inkBounds to tell it from white, grey or
// black by colour alone.
constexpr QRgb red = 0xFFF44336;

// Holds the arguments of one onSubmit call; an absent editingId stands for a new element rather
// than an edited one.
struct Submitted {
    QString text;
    QPointF position;
    std::optional<QString> editingId;
};

// DrawChildren without DrawWindowBackground, on a transparent image, leaves alpha 0 wherever
// nothing was painted, which is what the tests for "nothing shows" rely on.
QImage renderOf(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// The box around every pixel of the text's red ink (the entry's white card around it does not
// count) with at least the given alpha, within the given area.
QRect inkBounds(const QImage& image, const QRect& area, int minAlpha = 128) {
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. Without any
    // ink it stays null, so callers can test isEmpty().
    QRect bounds;
    // QRect::bottom() and right() are the last row and column inside the area, hence <=. Clipping
    // to the image lets callers pass areas that reach past its edges.
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            // Red must lead green and blue by more than 40. Red blended half and half with opaque
            // white is about (250, 161, 155) and counts; at one fifth it is about (253, 217, 215),
            // leads by only 36 and does not. So faint antialiased edges are left out even where
            // the card makes the pixel nearly opaque.
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) >= minAlpha && qRed(p) > qGreen(p) + 40 && qRed(p) > qBlue(p) + 40)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

// A key press as the X11 platform reports it, with the text it really carries (Ctrl+letter
// carries a control code, which QTest's own clicks do not imitate). The window's shortcuts are
// asked first, as for a real key.
void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text,
              bool autoRepeat = false) {
    // True means that a shortcut consumed the key. A real key would then never arrive as a key
    // press, so none is sent.
    if (qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text, autoRepeat))
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(target, &press);
}

// GoogleTest builds a new fixture for each test, so the records start empty; within a test they
// add up over all entries opened.
class TextInputDialogTest : public ::testing::Test {
protected:
    // Focus and pointer events need a window that is really on screen; a failed ASSERT here keeps
    // the test body from running.
    void SetUp() override {
        canvas.resize(600, 400);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    }

    // Both optionals are left empty, which makes a new entry. Tests that edit an element fill in
    // initialText and editingId afterwards.
    TextInputConfig config(QPointF position = {50, 60}, double fontSize = 32) const {
        return {position, QColor::fromRgba(red), fontSize, DrawingTool::text, std::nullopt, std::nullopt};
    }

    // The callbacks are set before show(), so nothing the entry reports can be missed. At phase 0
    // the caret is fully opaque. An earlier entry is not deleted here, only forgotten, so loops
    // that call open() again delete the old one first.
    TextInputDialog* open(const TextInputConfig& c) {
        dialog = new TextInputDialog(c, &canvas);
        dialog->onSubmit = [this](const QString& text, QPointF position, const std::optional<QString>& id) {
            submits.push_back({text, position, id});
        };
        dialog->onCancel = [this] { ++cancels; };
        dialog->show();
        dialog->holdCaretAt(0);
        return dialog;
    }

    QWidget canvas;
    // Does not own the entry: the canvas is its parent and deletes it, unless a test does so
    // earlier.
    TextInputDialog* dialog = nullptr;
    std::vector<Submitted> submits;
    int cancels = 0;
};

TEST_F(TextInputDialogTest, CoversTheCanvasAndTakesTheKeyboardAfterShowing) {
    // Something else in the window that could take the focus.
    QLineEdit other(&canvas);
    other.show();
    canvas.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&canvas));
    open(config());
    EXPECT_EQ(dialog->geometry(), canvas.rect());
    // Focus may arrive only through the event loop, so the check polls for up to a second while
    // events are processed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->hasFocus(); }, 1000));

    // Typed where the keyboard really goes, not handed to the box directly.
    QTest::keyClicks(QApplication::focusWidget(), "hi");
    // Tab moves the focus nowhere: the entry keeps the keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(dialog->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0].text, "hi");
}

// Traced: "ab", Backspace gives "a", "c" gives "ac", and the repeated "d" gives "acd". Had Left
// moved an insertion point, "d" would have landed before "c".
TEST_F(TextInputDialogTest, KeysEditTheTextAtItsEnd) {
    open(config());
    QTest::keyClicks(dialog, "ab");
    QTest::keyClick(dialog, Qt::Key_Backspace);
    QTest::keyClicks(dialog, "c");
    // Keys that carry no character, or only a control code, add nothing.
    QTest::keyClick(dialog, Qt::Key_Left);
    QTest::keyClick(dialog, Qt::Key_Delete);
    pressKey(dialog, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    // One control code rejects the whole text of the event: neither the x nor the y around the
    // line feed may show up.
    pressKey(dialog, 0, {}, QStringLiteral("x\ny"));
    // A held key repeats; releases type nothing.
    pressKey(dialog, Qt::Key_D, {}, QStringLiteral("d"), /*autoRepeat=*/true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
    QApplication::sendEvent(dialog, &release);
    EXPECT_EQ(dialog->enteredText(), "acd");
    EXPECT_TRUE(submits.empty());

    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0].text, "acd");
    EXPECT_EQ(submits[0].position, QPointF(50, 60));
    EXPECT_EQ(submits[0].editingId, std::nullopt);
    // Closing follows the submission, so onCancel is counted here too although nothing was
    // abandoned.
    EXPECT_EQ(cancels, 1);
}

// Composed text is only a preview: the accent must not enter the text until a commit event
// delivers the final characters. The input method also asks for the caret rectangle, in order to
// place its candidate window, so the answer has to match caretRect().
TEST_F(TextInputDialogTest, TextFromAnInputMethodIsTyped) {
    open(config());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(dialog->inputMethodQuery(Qt::ImEnabled).toBool());
    QInputMethodEvent composing(QStringLiteral("\u00B4"), {}); // a dead key waiting for its letter
    QApplication::sendEvent(dialog, &composing);
    EXPECT_EQ(dialog->enteredText(), QString());
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("\u00E9\u6F22"));
    QApplication::sendEvent(dialog, &committed);
    EXPECT_EQ(dialog->enteredText(), QStringLiteral("\u00E9\u6F22"));
    EXPECT_EQ(dialog->inputMethodQuery(Qt::ImCursorRectangle).toRectF(), dialog->caretRect());
}

// "x" and the emoji make three units. The first Backspace leaves "x" with the lone high surrogate,
// the second leaves "x", the third nothing, and the fourth must do no harm on empty text.
TEST_F(TextInputDialogTest, BackspaceRemovesOneUtf16CodeUnit) {
    open(config());
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80"); // outside the basic plane: two units
    pressKey(dialog, 0, {}, QStringLiteral("x") + grin);
    QTest::keyClick(dialog, Qt::Key_Backspace);
    EXPECT_EQ(dialog->enteredText(), QStringLiteral("x") + grin.at(0));
    QTest::keyClick(dialog, Qt::Key_Backspace);
    QTest::keyClick(dialog, Qt::Key_Backspace);
    QTest::keyClick(dialog, Qt::Key_Backspace);
    EXPECT_EQ(dialog->enteredText(), "");
}

TEST_F(TextInputDialogTest, OutcomesOfEnterAndEscape) {
    // The absent and the empty submittedText differ: absent means no onSubmit call, empty means a
    // call with "". Clearing an existing element has to be reported, while an empty new one has
    // nothing to store.
    struct Case {
        const char* name;
        std::optional<QString> initialText;
        std::optional<QString> editingId;
        int backspaces;
        QString typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<QString> submittedText; // none: onSubmit is not called
    };
    const std::vector<Case> cases{
        {"enter in an empty new box stores nothing", {}, {}, 0, "", Qt::Key_Return, {}, {}},
        {"a new box of blanks stores nothing", {}, {}, 0, "   ", Qt::Key_Return, {}, {}},
        {"blanks around a word are kept", {}, {}, 0, " a ", Qt::Key_Return, {}, QString(" a ")},
        {"keypad enter submits", {}, {}, 0, "k", Qt::Key_Enter, Qt::KeypadModifier, QString("k")},
        {"escape drops the new text", {}, {}, 0, "abc", Qt::Key_Escape, {}, {}},
        {"escape keeps an edited element as it was",
         QString("old"),
         QString("17"),
         0,
         "x",
         Qt::Key_Escape,
         {},
         {}},
        {"an edited element emptied is stored empty",
         QString("ab"),
         QString("17"),
         2,
         "",
         Qt::Key_Return,
         {},
         QString("")},
        {"an edited element keeps its initial text",
         QString("ab"),
         QString("17"),
         0,
         "c",
         Qt::Key_Return,
         {},
         QString("abc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the records of the previous case must go before the
        // counts below can mean anything.
        submits.clear();
        cancels = 0;
        TextInputConfig cfg = config();
        cfg.initialText = c.initialText;
        cfg.editingId = c.editingId;
        open(cfg);
        for (int i = 0; i < c.backspaces; ++i)
            QTest::keyClick(dialog, Qt::Key_Backspace);
        QTest::keyClicks(dialog, c.typed);
        QTest::keyClick(dialog, c.key, c.modifiers);
        if (c.submittedText) {
            // ASSERT rather than EXPECT, because submits[0] may not be read when nothing was
            // submitted.
            ASSERT_EQ(submits.size(), 1u);
            EXPECT_EQ(submits[0].text, *c.submittedText);
            EXPECT_EQ(submits[0].editingId, c.editingId);
        } else {
            EXPECT_TRUE(submits.empty());
        }
        // Each case closes the entry exactly once, whether or not it submitted.
        EXPECT_EQ(cancels, 1);
        delete dialog;
    }
}

TEST_F(TextInputDialogTest, SubmitsOnceEvenWhenTheCanvasRemovesTheBoxFromItsCallback) {
    open(config());
    QTest::keyClicks(dialog, "a");
    // The canvas takes the box away as soon as the entry closes.
    QPointer<TextInputDialog> guard(dialog);
    dialog->onCancel = [&] {
        ++cancels;
        delete guard.data();
    };
    dialog->submit();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(submits.size(), 1u);
    EXPECT_EQ(cancels, 1);
}

// The fixture's onCancel only counts, so the box outlives its closing and can still receive Return
// and a direct submit(); neither may report again.
TEST_F(TextInputDialogTest, SubmitRunsOnlyOnce) {
    open(config());
    QTest::keyClicks(dialog, "a");
    dialog->submit();
    QTest::keyClick(dialog, Qt::Key_Return);
    dialog->submit();
    EXPECT_EQ(submits.size(), 1u);
    EXPECT_EQ(cancels, 1);
}

// Qt first offers a key to the focus widget as a shortcut override, and only if it is declined do
// the window's shortcuts get it. The entry has to claim plain A, which would otherwise fire
// shortcutA and never be typed, and to decline Ctrl+Z.
TEST_F(TextInputDialogTest, TypingIsNotTakenByWindowShortcutsButOtherCombinationsAre) {
    int plainA = 0, undo = 0;
    QShortcut shortcutA(QKeySequence(Qt::Key_A), &canvas);
    QObject::connect(&shortcutA, &QShortcut::activated, [&] { ++plainA; });
    QShortcut shortcutUndo(QKeySequence::Undo, &canvas);
    QObject::connect(&shortcutUndo, &QShortcut::activated, [&] { ++undo; });
    // QShortcut works within the active window by default, so without activation undo would stay 0
    // for the wrong reason.
    canvas.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&canvas));
    open(config());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->hasFocus(); }, 1000));

    QTest::keyClick(dialog, Qt::Key_A);
    pressKey(dialog, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
    EXPECT_EQ(dialog->enteredText(), "a");
    EXPECT_EQ(plainA, 0);
    EXPECT_EQ(undo, 1);
}

TEST_F(TextInputDialogTest, ATapOutsideTheTextSubmitsAndATapOnItDoesNot) {
    open(config());
    QTest::keyClicks(dialog, "word");
    const QRectF row = dialog->rowRect();
    // Neither a left click on the row nor a right click outside it may submit; only the left click
    // outside, further down, does.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, row.center().toPoint());
    QTest::mouseClick(dialog, Qt::RightButton, {}, QPoint(400, 300));
    EXPECT_TRUE(submits.empty());

    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(400, 300));
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0].text, "word");
    EXPECT_EQ(cancels, 1);
}

// Offsets count from the press, not from the previous move: (50, 60) plus (100, 50) is (150, 110).
// Adding up both moves would give (190, 120).
TEST_F(TextInputDialogTest, DraggingTheTextMovesWhereItIsStored) {
    open(config({50, 60}));
    QTest::keyClicks(dialog, "hi");
    const QPoint grip = dialog->rowRect().center().toPoint();
    QTest::mousePress(dialog, Qt::LeftButton, {}, grip);
    QTest::mouseMove(dialog, grip + QPoint(40, 10));
    QTest::mouseMove(dialog, grip + QPoint(100, 50));
    QTest::mouseRelease(dialog, Qt::LeftButton, {}, grip + QPoint(100, 50));
    EXPECT_EQ(dialog->currentPosition(), QPointF(150, 110));
    EXPECT_TRUE(submits.empty()) << "a drag is not a tap";

    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0].position, QPointF(150, 110));
}

// The press decides what a gesture is. Begun off the text it cannot drag the entry, and having
// travelled (50, 40) it is no tap either.
TEST_F(TextInputDialogTest, DraggingOutsideTheTextNeitherMovesNorSubmits) {
    open(config({50, 60}));
    QTest::keyClicks(dialog, "hi");
    QTest::mousePress(dialog, Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseMove(dialog, QPoint(450, 340));
    QTest::mouseRelease(dialog, Qt::LeftButton, {}, QPoint(450, 340));
    EXPECT_EQ(dialog->currentPosition(), QPointF(50, 60));
    EXPECT_TRUE(submits.empty());
}

TEST_F(TextInputDialogTest, ShowsTheSizeWithin16To72) {
    struct Case {
        double requested;
        double shown;
    };
    // Covers both limits, a size already in range that must pass unchanged, and a huge finite one
    // that must clamp as 80 does.
    for (const Case& c : std::vector<Case>{{80, 72}, {10, 16}, {40, 40}, {1e300, 72}}) {
        SCOPED_TRACE(c.requested);
        open(config({20, 20}, c.requested));
        QTest::keyClicks(dialog, "H");
        EXPECT_EQ(dialog->effectiveFontSize(), c.shown);

        const QImage image = renderOf(*dialog);
        const QRectF caret = dialog->caretRect();
        // The letter's ink is as tall as an H of the shown size.
        const QRect glyph = inkBounds(image, QRect(0, 0, int(caret.left()) - 1, image.height()));
        const QFontMetricsF metrics(annotationFont(c.shown));
        EXPECT_NEAR(glyph.height(), metrics.tightBoundingRect("H").height(), 2.0);
        // The line starts at y = 20 with the baseline one ascent below it, and a capital reaches
        // capHeight above the baseline.
        EXPECT_NEAR(glyph.top(), 20 + metrics.ascent() - metrics.capHeight(), 2.0);
        // The caret stands one pixel after the text, 1.2 times the size tall.
        EXPECT_NEAR(caret.left(), 20 + metrics.horizontalAdvance("H") + 1, 1e-9);
        // A column one pixel wide through the caret's middle measures the bar alone. At size 40 it
        // should be 48 tall, at the 72 limit 86.4.
        const QRect bar = inkBounds(image, QRect(int(caret.center().x()), 0, 1, image.height()));
        EXPECT_NEAR(bar.top(), 20, 1.0);
        EXPECT_NEAR(bar.height(), c.shown * 1.2, 2.0);
        delete dialog;
    }
}

TEST_F(TextInputDialogTest, CaretBlinksOutAndBackEverySecondWithAGlow) {
    open(config({100, 100}, 40));
    struct Case {
        int ms;
        double opacity;
    };
    // A straight fade would be at 0.75 after 125 ms; the expected 0.87 requires one that starts
    // slowly.
    for (const Case& c :
         std::vector<Case>{{0, 1}, {125, 0.87}, {250, 0.5}, {500, 0}, {750, 0.5}, {1000, 1}}) {
        dialog->holdCaretAt(c.ms);
        EXPECT_NEAR(dialog->caretOpacity(), c.opacity, 0.02) << c.ms << " ms";
    }

    const QRectF caret = dialog->caretRect();
    // With no text the advance is 0, so the bar starts at 100 + 1, and its height is 40 * 1.2 =
    // 48. Column 102, read below, is the middle of its three.
    EXPECT_EQ(caret, QRectF(101, 100, 3, 48));
    const int midY = int(caret.center().y());
    dialog->holdCaretAt(0);
    QImage shown = renderOf(*dialog);
    EXPECT_EQ(shown.pixel(102, midY), red);
    // The glow tints the entry's card two pixels left of the bar (against the same pixel with the
    // caret blinked out); twelve pixels left, past the card, nothing shows.
    dialog->holdCaretAt(500);
    const QImage blinkedOut = renderOf(*dialog);
    dialog->holdCaretAt(0);
    // Red paint lowers the green channel of a pale card, so the loss of green measures the glow:
    // enough to be seen, but well short of the solid bar.
    const int tint = qGreen(blinkedOut.pixel(98, midY)) - qGreen(shown.pixel(98, midY));
    EXPECT_GT(tint, 10);
    EXPECT_LT(tint, 128);
    EXPECT_EQ(qAlpha(shown.pixel(88, midY)), 0);

    dialog->holdCaretAt(500);
    // A minimum alpha of 1 catches even faint remains, and the margin of 12 takes in the area of
    // the glow.
    EXPECT_TRUE(inkBounds(renderOf(*dialog), caret.toAlignedRect().adjusted(-12, -12, 12, 12), 1).isEmpty());
}

TEST_F(TextInputDialogTest, RebuildWithAnotherEntryStartsAfresh) {
    TextInputConfig first = config({50, 60});
    open(first);
    QTest::keyClicks(dialog, "typed");
    // Uses up the entry's one submission, so the second one further down shows that a different
    // entry lifts that limit.
    dialog->submit();
    ASSERT_EQ(submits.size(), 1u);

    // Only a colour change: the entry goes on as it was.
    TextInputConfig recoloured = first;
    recoloured.color = Qt::blue;
    dialog->updateConfig(recoloured);
    EXPECT_EQ(dialog->enteredText(), "typed");

    TextInputConfig editing = first;
    editing.initialPosition = {200, 100};
    editing.initialText = QString("old");
    editing.editingId = QString("42");
    // Unlike the colour change, another id, text and position make it another entry: the typed
    // text is dropped and "er" continues from "old".
    dialog->updateConfig(editing);
    EXPECT_EQ(dialog->enteredText(), "old");
    EXPECT_EQ(dialog->currentPosition(), QPointF(200, 100));
    QTest::keyClicks(dialog, "er");
    dialog->submit();
    ASSERT_EQ(submits.size(), 2u);
    EXPECT_EQ(submits[1].text, "older");
    EXPECT_EQ(submits[1].editingId, QString("42"));
}

TEST_F(TextInputDialogTest, LeavingTheTextToolSubmitsAfterTheFrame) {
    TextInputConfig c = config();
    open(c);
    QTest::keyClicks(dialog, "kept");
    c.tool = DrawingTool::freehand;
    dialog->updateConfig(c);
    EXPECT_TRUE(submits.empty()) << "not while the canvas is rebuilding";
    // The submission is queued to the event loop, so that callbacks do not run inside
    // updateConfig(); processing events lets it happen.
    QCoreApplication::processEvents();
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0].text, "kept");
    EXPECT_EQ(cancels, 1);

    // A later rebuild with the same tool does not submit again.
    dialog->updateConfig(c);
    QCoreApplication::processEvents();
    EXPECT_EQ(submits.size(), 1u);
}

// A NaN or enormous position and a NaN size leave no usable row, yet the text typed must not be
// lost.
TEST_F(TextInputDialogTest, AnUndrawablePlaceOrSizeDrawsNothingButStillTakesKeys) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const TextInputConfig& c : {config({nan, 10}), config({1e30, 10}), config({10, 10}, nan)}) {
        open(c);
        QTest::keyClicks(dialog, "ab");
        EXPECT_TRUE(dialog->rowRect().isEmpty());
        EXPECT_TRUE(inkBounds(renderOf(*dialog), dialog->rect(), 1).isEmpty());
        // With an empty row any point lies outside the text, so the tap submits, even at (10, 10)
        // where the third case places its entry.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(10, 10));
        // Reads the last record because submits is not cleared between the cases.
        EXPECT_EQ(submits.back().text, "ab");
        delete dialog;
    }
}

// While typing, the entry is a card of its own, seen at once on any desktop, in either theme;
// a text in the card's own colour gets the other card.
TEST(EntryFrameLook, TheThemesCardUnlessTheTextWouldVanishOnIt) {
    EXPECT_EQ(entryFrameLook(QColor(0xF4, 0x43, 0x36), false).background, QColor(255, 255, 255, 0xe6));
    EXPECT_EQ(entryFrameLook(QColor(0xF4, 0x43, 0x36), true).background, QColor(0x1e, 0x1e, 0x1e, 0xe6));
    // White text on the light theme's white card would be invisible, so it gets the dark card;
    // black text in the dark theme gets the white one. The card's alpha of 0xe6, about 90 %, is
    // the same in all four cases.
    EXPECT_EQ(entryFrameLook(Qt::white, false).background, QColor(0x1e, 0x1e, 0x1e, 0xe6));
    EXPECT_EQ(entryFrameLook(Qt::black, true).background, QColor(255, 255, 255, 0xe6));
}

} // namespace
} // namespace inkvale
