// The Shortcuts tab over real settings: one row per action, recordings into the settings,
// combinations another action uses refused with its name, refusals of the desktop shown.
#include "ui/settings/shortcuts_tab.h"

#include "models/settings_state.h"
#include "models/shortcut_refusals.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace inkvale {
namespace {

// Each test builds the tab over a real settings object with makeTab, drives its rows with
// synthetic mouse and key events, then compares what the row shows with what the settings hold.
// The tab works on pointers to the fixture's settings and refusals, and its callbacks capture the
// fixture, so changes made after makeTab reach the live tab. The limitation text is handed over
// when the tab is built, so a test sets it before calling makeTab.
class ShortcutsTabTest : public ::testing::Test {
protected:
    ShortcutsTabTest() : settings(SettingsEnvironment{}) {}

    void makeTab() {
        ShortcutsTabEnvironment env;
        env.settings = &settings;
        // Read from the fixture at each call, so a test can flip dark while the tab is alive.
        env.isDark = [this] { return dark; };
        env.refusals = &refusals;
        env.onRecordingChanged = [this](bool recording) { recordingReports.append(recording); };
        env.limitation = limitation;
        // A second call builds the new tab before the old one is destroyed, and pointers to the
        // old rows dangle afterwards.
        tab = std::make_unique<ShortcutsTab>(std::move(env), nullptr);
        tab->resize(540, 520);
        tab->show();
        tab->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
    }

    // A failed ASSERT returns from this helper only; the calling test carries on with its own
    // checks.
    void record(const QString& action, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        ShortcutRecorderRow* row = tab->rowFor(action);
        ASSERT_TRUE(row);
        // The rows do not all fit in the tab's height, so the row is scrolled into view before it
        // is clicked.
        tab->scrollArea()->ensureWidgetVisible(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->chipRect().center());
        ASSERT_TRUE(row->isRecording());
        QTest::keyClick(row, key, modifiers);
    }

    QString comboOf(const QString& action) const {
        for (const ShortcutConfig& s : settings.values().shortcuts) {
            if (s.action == action)
                return s.keyCombo;
        }
        // An unknown action must not look like a cleared one, whose combination is the empty
        // string.
        return QStringLiteral("<missing>");
    }

    SettingsState settings;
    ShortcutRefusals refusals;
    bool dark = false;
    QString limitation;
    QList<bool> recordingReports;
    // Declared last so that it is destroyed first, while the settings, refusals and report list it
    // uses still exist.
    std::unique_ptr<ShortcutsTab> tab;
};

TEST_F(ShortcutsTabTest, ListsEveryActionInOrderInAListThatScrollsOnItsOwn) {
    makeTab();
    const QList<ShortcutConfig>& shortcuts = settings.values().shortcuts;
    ASSERT_EQ(tab->rows().size(), 29);
    for (qsizetype i = 0; i < shortcuts.size(); ++i)
        EXPECT_EQ(tab->rows()[i]->config(), shortcuts[i]) << i;
    EXPECT_EQ(tab->rowFor("hold_to_interact")->chipText(), "Ctrl+Alt");
    EXPECT_EQ(tab->rowFor("toggle_browser_mode")->chipText(), "Record");
    // A maximum above zero means the rows are taller than the viewport.
    EXPECT_GT(tab->scrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST_F(ShortcutsTabTest, SaysInOneLineWhatTheDesktopsShortcutsCannotDo) {
    makeTab();
    EXPECT_EQ(tab->limitationLabel(), nullptr) << "nothing to say where they work everywhere";

    limitation = QStringLiteral("Shortcuts work here only while Inkvale has the keyboard.");
    makeTab();
    ASSERT_TRUE(tab->limitationLabel());
    EXPECT_TRUE(tab->limitationLabel()->isVisible());
    EXPECT_EQ(tab->limitationLabel()->text(), limitation);
    // Geometry is relative to the parent widget, so the label is compared with the container
    // around the scroll area, not with the scroll area itself.
    EXPECT_LT(tab->limitationLabel()->geometry().bottom(), tab->scrollArea()->parentWidget()->geometry().top())
        << "above the list";
}

TEST_F(ShortcutsTabTest, RecordingAndClearingGoStraightIntoTheSettings) {
    makeTab();
    record("clear", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(comboOf("clear"), "Ctrl+Shift+K");
    EXPECT_EQ(tab->rowFor("clear")->chipText(), "Ctrl+Shift+K");

    ShortcutRecorderRow* undo = tab->rowFor("undo");
    tab->scrollArea()->ensureWidgetVisible(undo);
    // Outside a recording the clear button shows only under the pointer, so the hover has to come
    // before the click.
    QTest::mouseMove(undo, QPoint(20, undo->height() / 2));
    ASSERT_TRUE(undo->isClearButtonShown());
    QTest::mouseClick(undo, Qt::LeftButton, {}, undo->clearButtonRect().center());
    // The entry stays in the settings with an empty combination; a removed one would give
    // "<missing>".
    EXPECT_EQ(comboOf("undo"), "");
    EXPECT_EQ(undo->chipText(), "Record");
}

TEST_F(ShortcutsTabTest, RowsFollowTheSettingsInPlaceSoARecordingGoesOn) {
    makeTab();
    ShortcutRecorderRow* clear = tab->rowFor("clear");
    tab->scrollArea()->ensureWidgetVisible(clear);
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->chipRect().center());
    ASSERT_TRUE(clear->isRecording());

    settings.setShortcut("redo", "Ctrl+Y"); // changed elsewhere meanwhile
    // A plain field that notifies nobody; the accent change after it goes through the settings.
    dark = true;
    settings.setAccentColor(0xFFFB7185);
    // Same pointer as before: rebuilding the rows would destroy the one that is recording.
    EXPECT_EQ(tab->rowFor("clear"), clear);
    EXPECT_TRUE(clear->isRecording());
    EXPECT_EQ(tab->rowFor("redo")->chipText(), "Ctrl+Y");

    QTest::keyClick(clear, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(comboOf("clear"), "Ctrl+DELETE");

    // A factory reset takes every combination back to its default.
    settings.resetFactoryDefaults();
    EXPECT_EQ(tab->rowFor("clear")->chipText(), "Record");
    EXPECT_EQ(tab->rowFor("redo")->chipText(), "Ctrl+Shift+Z");
}

TEST_F(ShortcutsTabTest, ACombinationAnotherActionUsesIsRefusedWithItsName) {
    makeTab();
    struct Case {
        const char* action;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* notice;
    };
    // The cases lean on the default combinations of Undo, Magnifier and Redo, and on these three
    // actions having none, since empty is what a refusal must leave behind.
    const Case cases[] = {
        {"clear", Qt::Key_Z, Qt::ControlModifier, "Already used by Undo"},
        {"tool_eraser", Qt::Key_M, {}, "Already used by Magnifier"},
        {"tool_laser", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Already used by Redo"},
    };
    for (const Case& c : cases) {
        record(c.action, c.key, c.modifiers);
        EXPECT_EQ(comboOf(c.action), "") << c.action;
        EXPECT_EQ(tab->rowFor(c.action)->notice(), QString::fromLatin1(c.notice)) << c.action;
    }
    // Modifiers alone meet the hold-to-interact combination.
    ShortcutRecorderRow* color = tab->rowFor("color_1");
    tab->scrollArea()->ensureWidgetVisible(color);
    QTest::mouseClick(color, Qt::LeftButton, {}, color->chipRect().center());
    QTest::keyPress(color, Qt::Key_Control);
    QTest::keyPress(color, Qt::Key_Alt, Qt::ControlModifier);
    // The first release ends the recording. The row spells this combination Ctrl+Opt while the
    // hold-to-interact chip reads Ctrl+Alt, so the conflict check has to treat Opt and Alt as one
    // modifier.
    QTest::keyRelease(color, Qt::Key_Alt, Qt::ControlModifier);
    EXPECT_EQ(color->notice(), "Already used by Hold to interact");
    EXPECT_EQ(comboOf("color_1"), "");

    // The notice goes when the other action lets go of the combination, or with a new recording.
    settings.clearShortcut("undo");
    EXPECT_EQ(tab->rowFor("clear")->notice(), "");
    // Magnifier still holds M, so clearing Undo removes only the notice that named Undo.
    EXPECT_EQ(tab->rowFor("tool_eraser")->notice(), "Already used by Magnifier");
    record("tool_eraser", Qt::Key_E, {});
    EXPECT_EQ(tab->rowFor("tool_eraser")->notice(), "");
    EXPECT_EQ(comboOf("tool_eraser"), "E");

    // Recording an action's own combination again is no conflict.
    record("redo", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // The conflict search has to leave out the row's own action, or Redo would be refused as used
    // by Redo.
    EXPECT_EQ(tab->rowFor("redo")->notice(), "");
    EXPECT_EQ(comboOf("redo"), "Ctrl+Shift+Z");
}

TEST_F(ShortcutsTabTest, ACombinationTheDesktopRefusedShowsWhyUntilItIsRegisteredOrChanged) {
    settings.setShortcut("clear", "Ctrl+K");
    // Refused before the tab exists, so the tab has to pick up refusals already present when it is
    // built.
    refusals.refuse("clear", "Ctrl+K", "Ctrl+K is already taken by another program");
    makeTab();
    EXPECT_EQ(tab->rowFor("clear")->notice(), "Not available: Ctrl+K is already taken by another program");
    EXPECT_EQ(tab->rowFor("undo")->notice(), "");

    // Another combination recorded: the refusal was for the old one.
    record("clear", Qt::Key_J, Qt::ControlModifier);
    // The test has not called forget; the refusal names Ctrl+K, which no longer matches the stored
    // Ctrl+J.
    EXPECT_EQ(tab->rowFor("clear")->notice(), "");

    // Refused again, then registered after all (the other program let go).
    refusals.refuse("clear", "Ctrl+J", "Ctrl+J is already taken by another program");
    EXPECT_EQ(tab->rowFor("clear")->notice(), "Not available: Ctrl+J is already taken by another program");
    refusals.forget("clear");
    EXPECT_EQ(tab->rowFor("clear")->notice(), "");
}

TEST_F(ShortcutsTabTest, TellsWhenARecordingStartsAndEndsAlsoWhenTheTabGoesMidway) {
    makeTab();
    record("clear", Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(recordingReports, (QList<bool>{true, false}));

    recordingReports.clear();
    ShortcutRecorderRow* undo = tab->rowFor("undo");
    QTest::mouseClick(undo, Qt::LeftButton, {}, undo->chipRect().center());
    // Destroying the tab in mid-recording must still report the end, or a listener would go on
    // believing that keys are being recorded.
    tab.reset();
    EXPECT_EQ(recordingReports, (QList<bool>{true, false}));
}

} // namespace
} // namespace inkvale
