// The recorder row driven like a user would: clicks on the chip and the clear button, key
// presses with modifiers, modifiers released alone, focus going elsewhere.
#include "ui/settings/shortcut_recorder_row.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace inkvale {
namespace {

constexpr QRgb accent = 0xFF22D3EE;

// A window holding the row and a text field to take the focus away; records what the row says.
class RowTest : public ::testing::Test {
protected:
    void SetUp() override { build({QStringLiteral("undo"), QStringLiteral("Undo"), QString()}); }

    void build(const ShortcutConfig& config) {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        row = new ShortcutRecorderRow(config, ShortcutRowLook{.dark = false, .accent = accent}, window.get());
        field = new QLineEdit(window.get());
        spacer = new QWidget(window.get()); // takes no focus
        spacer->setFixedHeight(30);
        layout->addWidget(row);
        layout->addWidget(field);
        layout->addWidget(spacer);
        window->resize(420, 160);
        row->setOnRecorded([this](const QString& text) { recorded.append(text); });
        row->setOnClear([this] { ++clears; });
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void clickChip() { QTest::mouseClick(row, Qt::LeftButton, {}, row->chipRect().center()); }

    // A raw key event, for what QTest does not send: repeats, a modifier's release alone.
    void send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(row, &event);
    }

    std::unique_ptr<QWidget> window;
    ShortcutRecorderRow* row = nullptr;
    QLineEdit* field = nullptr;
    QWidget* spacer = nullptr;
    QStringList recorded;
    int clears = 0;
};

TEST_F(RowTest, ClickRecordsTheNextKeyWithTheModifiersHeldThenLetsGo) {
    EXPECT_EQ(row->chipText(), "Record");
    clickChip();
    EXPECT_TRUE(row->isRecording());
    EXPECT_TRUE(row->hasFocus());
    EXPECT_EQ(QWidget::keyboardGrabber(), row) << "keys another program claims must reach it too";
    EXPECT_EQ(row->chipText(), "Press keys...");

    QTest::keyPress(row, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // Shift, Ctrl, then Z
    EXPECT_EQ(recorded, QStringList{"Ctrl+Shift+Z"});
    EXPECT_FALSE(row->isRecording());
    EXPECT_FALSE(row->hasFocus());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    QTest::keyRelease(row, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(recorded.size(), 1) << "releasing the keys afterwards records nothing more";
}

TEST_F(RowTest, EveryKeyIsRecordedEvenThoseThatUsuallyCancelOrMoveTheFocus) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    };
    const Case cases[] = {
        {Qt::Key_Escape, {}, "ESC"},          // does not cancel
        {Qt::Key_Backspace, {}, "BACKSPACE"}, // does not clear
        {Qt::Key_Tab, {}, "TAB"},             // does not move the focus on
        {Qt::Key_K, Qt::MetaModifier, "Cmd+K"},
        {Qt::Key_F5, Qt::AltModifier, "Opt+F5"},
        {Qt::Key_Home, {}, "HOME"},
    };
    for (const Case& c : cases) {
        recorded.clear();
        clickChip();
        QTest::keyClick(row, c.key, c.modifiers);
        EXPECT_EQ(recorded, QStringList{QString::fromLatin1(c.expected)}) << c.expected;
        EXPECT_FALSE(row->isRecording()) << c.expected;
    }
}

TEST_F(RowTest, ModifiersAloneAreRecordedWhenTheFirstOfThemIsReleased) {
    clickChip();
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    send(QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(recorded.isEmpty());
    send(QEvent::KeyRelease, Qt::Key_Alt, Qt::ControlModifier);
    EXPECT_EQ(recorded, QStringList{"Ctrl+Opt"});
    EXPECT_FALSE(row->isRecording());

    recorded.clear();
    clickChip();
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // A held modifier repeats on some keyboards: neither half of a repeat is a release.
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, true);
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, true);
    EXPECT_TRUE(recorded.isEmpty());
    send(QEvent::KeyRelease, Qt::Key_Control, {});
    EXPECT_EQ(recorded, QStringList{"Ctrl"});

    recorded.clear();
    clickChip();
    send(QEvent::KeyPress, Qt::Key_Super_L, Qt::MetaModifier); // the Windows key
    send(QEvent::KeyRelease, Qt::Key_Super_L, {});
    EXPECT_EQ(recorded, QStringList{"Cmd"});
}

TEST_F(RowTest, AKeyWithNoNameRecordsNothingAndTheRecordingGoesOn) {
    clickChip();
    send(QEvent::KeyPress, Qt::Key_unknown, {});
    send(QEvent::KeyRelease, Qt::Key_unknown, {});
    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_TRUE(row->isRecording());
    QTest::keyClick(row, Qt::Key_M);
    EXPECT_EQ(recorded, QStringList{"M"});
}

TEST_F(RowTest, LeavingARecordingRecordsNothingAndForgetsTheHeldKeys) {
    // The focus moving to another control.
    clickChip();
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    field->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(row->isRecording());
    EXPECT_EQ(row->chipText(), "Record");

    // A later recording does not see Ctrl as held.
    clickChip();
    send(QEvent::KeyRelease, Qt::Key_Control, {});
    EXPECT_TRUE(row->isRecording());
    QTest::keyClick(row, Qt::Key_K);
    EXPECT_EQ(recorded, QStringList{"K"});

    // A click on something that takes no focus, and a click beside the chip.
    recorded.clear();
    clickChip();
    QTest::mouseClick(spacer, Qt::LeftButton);
    EXPECT_FALSE(row->isRecording());
    clickChip();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
    EXPECT_FALSE(row->isRecording());

    // The row going out of sight.
    clickChip();
    row->hide();
    EXPECT_FALSE(row->isRecording());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_EQ(clears, 0);
}

TEST_F(RowTest, ClearButtonCancelsARecordingOrClearsTheCombination) {
    // Nothing recorded: the button shows only while recording, and then it cancels.
    EXPECT_FALSE(row->isClearButtonShown());
    clickChip();
    ASSERT_TRUE(row->isClearButtonShown());
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->clearButtonRect().center());
    EXPECT_FALSE(row->isRecording());
    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_EQ(clears, 0);

    // A combination shown: the button appears while the pointer is over the row, and clears.
    row->setConfig({QStringLiteral("undo"), QStringLiteral("Undo"), QStringLiteral("Ctrl+Z")});
    EXPECT_EQ(row->chipText(), "Ctrl+Z");
    EXPECT_FALSE(row->isClearButtonShown());
    QTest::mouseMove(row, QPoint(20, row->height() / 2));
    ASSERT_TRUE(row->isHovered());
    ASSERT_TRUE(row->isClearButtonShown());
    QTest::mouseClick(row, Qt::LeftButton, {}, row->clearButtonRect().center());
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(row->isRecording());
}

TEST_F(RowTest, KeysReachTheRowOnlyWhileItRecords) {
    // Not recording: the key goes on to the parent, and a window shortcut still acts.
    int triggered = 0;
    auto* undo = new QAction(window.get());
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setShortcutContext(Qt::WindowShortcut);
    window->addAction(undo);
    QObject::connect(undo, &QAction::triggered, [&] { ++triggered; });

    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, {});
    QApplication::sendEvent(row, &press);
    EXPECT_FALSE(press.isAccepted());

    // Recording: the same shortcut is recorded instead of acting.
    clickChip();
    QTest::keyClick(row, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(recorded, QStringList{"Ctrl+Z"});
    EXPECT_EQ(triggered, 0);
}

QRgb pixelAt(QWidget& widget, QPoint at) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image.pixel(at);
}

TEST_F(RowTest, ChipTakesTheAccentForACombinationAndTheNoticeColourWhenItCannotBeUsed) {
    const QPoint edge(row->chipRect().left() + row->chipRect().width() / 2, row->chipRect().top());
    const QRgb neutral = pixelAt(*row, edge);
    EXPECT_LT(std::abs(qRed(neutral) - qBlue(neutral)), 0x20) << "grey while there is no combination";

    row->setConfig({QStringLiteral("undo"), QStringLiteral("Undo"), QStringLiteral("Ctrl+Z")});
    const QPoint edge2(row->chipRect().left() + row->chipRect().width() / 2, row->chipRect().top());
    const QRgb accented = pixelAt(*row, edge2);
    EXPECT_LT(qRed(accented), 0x60);
    EXPECT_GT(qBlue(accented), 0xC0);

    row->setNotice(QStringLiteral("Not available: Ctrl+Z is already taken by another program"));
    const QPoint edge3(row->chipRect().left() + row->chipRect().width() / 2, row->chipRect().top());
    const QRgb refused = pixelAt(*row, edge3);
    EXPECT_GT(qRed(refused), 0xC0);
    EXPECT_LT(qBlue(refused), 0x60);
    EXPECT_GT(row->height(), 44) << "the notice gets a line of its own";
}

} // namespace
} // namespace inkvale
