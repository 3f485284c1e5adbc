/*
 * Drives the settings window the way a user does, by clicking switches, segments, buttons and
 * sliders, and checks that the choice lands in the settings at once and, where it concerns
 * drawing, in the workspace too. The window tests open a tab by its number, settle, find a widget
 * by name and click it. Because a change can rebuild the page, widgets are looked up again after a
 * click, mostly through small lambdas, instead of being kept. The fixture's popup counter must
 * return to zero after each dialog, however it ends. Plain tests beside these check the helpers on
 * their own: the colour dialog, folder and display labels, the logo and opening addresses.
 */
#include "settings_test_fixture.h"
#include "support/qt_printers.h"
#include "ui/settings/blur_levels.h"
#include "ui/settings/display_path.h"
#include "ui/settings/reset_control.h"
#include "ui/settings/segmented_control.h"
#include "ui/settings/setting_toggle_row.h"
#include "ui/settings/settings_color_picker_dialog.h"
#include "ui/settings/settings_desktop.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_switch.h"
#include "ui/settings/settings_tab_list.h"
#include "ui/settings/whiteboard_display_label.h"
#include "ui/toolbar/color_rules.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

using test::SettingsWindowFixture;

class SettingsTabsTest : public SettingsWindowFixture {
protected:
    // Searches afresh on each call. A click can replace the whole page, so a row pointer from
    // before the click must not be used after it.
    SettingToggleRow* row(const QString& title) { return find<SettingToggleRow>(title); }
};

// Reads the starting value from the settings instead of assuming a default, so a case still holds
// if a default changes.
TEST_F(SettingsTabsTest, GeneralRowsWriteTheirSettingAtOnce) {
    open(0);
    settle();
    struct Case {
        const char* title;
        // A pointer to the member lets one loop read five different settings, each time from the
        // values current at that moment.
        bool Settings::*field;
    };
    const Case cases[] = {
        {"Remember content after exit", &Settings::rememberContentAfterExit},
        {"Show cursor highlight", &Settings::cursorIndicatorEnabled},
        {"Keep drawings visible when the toolbar is collapsed", &Settings::keepDrawingsOnCollapse},
        {"Start on startup", &Settings::startOnLogin},
        {"Check for updates on startup", &Settings::checkForUpdatesOnStartup},
    };
    for (const Case& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        SettingToggleRow* r = row(title);
        ASSERT_NE(r, nullptr) << c.title;
        const bool before = settings->values().*c.field;
        EXPECT_EQ(r->isOn(), before) << c.title;
        // From here on r may point to a row that the rebuild has replaced, so the last check of
        // the loop looks the row up by title again.
        click(r->toggle());
        EXPECT_EQ(settings->values().*c.field, !before) << c.title;
        EXPECT_EQ(row(title)->isOn(), !before) << "the rebuilt row shows the new value: " << c.title;
    }
    // Counts the toggle rows in the whole window, including those not in the table above, so
    // adding or removing one on this tab means changing this number.
    EXPECT_EQ(window->findChildren<SettingToggleRow*>().size(), 11);
}

TEST_F(SettingsTabsTest, ResetAsksFirstAndConfirmingResetsSettingsAndDrawing) {
    // The three values are moved away from what a reset gives, or kept apart from it: login start
    // and tool must go back, while the board's colour must survive.
    settings->setStartOnLogin(true);
    settings->setWhiteboardColor(0xFF1F1F1F);
    workspace->setTool(DrawingTool::arrow);
    open(0);
    settle();
    // A lambda and not a pointer, because the control can be rebuilt between asking, cancelling
    // and confirming.
    auto reset = [&] { return find<ResetControl>(QStringLiteral("resetControl")); };
    click(reset());
    ASSERT_TRUE(reset()->isConfirming());
    click(reset()->cancelButton());
    EXPECT_FALSE(reset()->isConfirming());
    EXPECT_TRUE(settings->values().startOnLogin) << "cancel changes nothing";

    click(reset());
    // The question survives a trip to another tab.
    click(window->panel()->tabList()->entry(1));
    // Going back builds on the question still being open: the confirm button is then clicked
    // without pressing reset a second time.
    click(window->panel()->tabList()->entry(0));
    ASSERT_TRUE(reset()->isConfirming());
    click(reset()->confirmButton());
    EXPECT_FALSE(settings->values().startOnLogin);
    EXPECT_FALSE(settings->values().cursorIndicatorEnabled) << "a reset leaves the highlight off";
    EXPECT_EQ(settings->values().whiteboardColor, 0xFF1F1F1Fu) << "the board's colour is not reset";
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::cursor) << "the drawing's own values too";
    EXPECT_FALSE(reset()->isConfirming());
}

TEST_F(SettingsTabsTest, ToolsCanBeHiddenAndReordered) {
    open(6);
    settle();
    auto toolRow = [&](const QString& name) { return find<QWidget>(QStringLiteral("tool:") + name); };
    click(toolRow(QStringLiteral("Whiteboard"))->findChild<SettingsSwitch*>());
    // Taken after the click on the switch, so the lookup below sees the list as that click left
    // it.
    const auto& tools = settings->values().tools;
    // Dereferences the search result directly, so it may be asked only for a tool that is in the
    // list.
    auto entry = [&](DrawingTool tool) {
        return *std::find_if(tools.begin(), tools.end(), [&](const ToolConfig& t) { return t.tool == tool; });
    };
    EXPECT_FALSE(entry(DrawingTool::whiteboard).enabled);

    // Freehand starts in second place, so one step up swaps it with the cursor: cursor, freehand
    // becomes freehand, cursor. The step down afterwards restores the order, which the checks on
    // the disabled buttons rely on.
    click(toolRow(QStringLiteral("Freehand"))->findChild<QAbstractButton*>(QStringLiteral("moveUp")));
    EXPECT_EQ(settings->values().tools[0].tool, DrawingTool::freehand);
    EXPECT_EQ(settings->values().tools[1].tool, DrawingTool::cursor);
    click(toolRow(QStringLiteral("Freehand"))->findChild<QAbstractButton*>(QStringLiteral("moveDown")));
    EXPECT_EQ(settings->values().tools[0].tool, DrawingTool::cursor);
    EXPECT_FALSE(
        toolRow(QStringLiteral("Cursor"))->findChild<QAbstractButton*>(QStringLiteral("moveUp"))->isEnabled())
        << "the first tool cannot go further up";
    // The same rule at the other end: the last tool in the list has nowhere further down to go.
    EXPECT_FALSE(toolRow(QStringLiteral("Color Picker"))
                     ->findChild<QAbstractButton*>(QStringLiteral("moveDown"))
                     ->isEnabled());

    settings->moveTool(0, 99);
    EXPECT_EQ(settings->values().tools[0].tool, DrawingTool::cursor)
        << "a place outside the list changes nothing";
}

TEST_F(SettingsTabsTest, AppearanceChoosesThemeAccentAndOrientation) {
    open(1);
    settle();
    // A freshly opened page shows its choice in place; only a change made while it is open slides.
    EXPECT_FALSE(find<SegmentedControl>(QStringLiteral("themeControl"))->isAnimating());
    click(find<SegmentedControl>(QStringLiteral("themeControl"))->option(1));
    EXPECT_EQ(settings->values().themeMode, AppThemeMode::dark);
    // Checked straight after the click with no settle in between, since a slide lasts only a while
    // and could otherwise be over.
    EXPECT_TRUE(find<SegmentedControl>(QStringLiteral("themeControl"))->isAnimating())
        << "the choice slides over from the one shown before";
    click(find<SegmentedControl>(QStringLiteral("orientationControl"))->option(1));
    EXPECT_TRUE(settings->values().isToolbarHorizontal);
    // Fetched after the clicks above, so the buttons belong to the page as it is now. The size is
    // asserted because the next step indexes into the list.
    const auto swatches = find<QWidget>(QStringLiteral("accentSwatches"))->findChildren<QAbstractButton*>();
    ASSERT_EQ(swatches.size(), 7);
    click(swatches[0]);
    EXPECT_EQ(settings->values().accentColor, 0xFFA3F635u);
}

TEST_F(SettingsTabsTest, ColorDialogsReportTheirPopupAndCancelChangesNothing) {
    open(3);
    settle();
    // Slot names count from 1 and the array from 0, so slot2 is quickColors[1].
    const QRgb before = settings->values().quickColors[1];
    click(find<QAbstractButton>(QStringLiteral("slot2")));
    EXPECT_EQ(popupsOpen, 1);
    auto* dialog = window->findChild<SettingsColorPickerDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Pick Color for Slot 2"));
    click(dialog->cancelButton());
    EXPECT_EQ(popupsOpen, 0) << "closing follows opening";
    EXPECT_EQ(settings->values().quickColors[1], before);

    click(find<QAbstractButton>(QStringLiteral("defaultColor")));
    // Looked up again, since the earlier pointer belongs to the dialog that was cancelled.
    dialog = window->findChild<SettingsColorPickerDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Six backspaces clear the six digits already in the field, then the new ones are typed. The
    // field holds no alpha, so 00AA11 is stored as the opaque 0xFF00AA11.
    QTest::keyClicks(dialog->hexEdit(), QStringLiteral("\b\b\b\b\b\b00AA11"), Qt::NoModifier);
    click(dialog->selectButton());
    EXPECT_EQ(popupsOpen, 0);
    EXPECT_EQ(settings->values().defaultColor, 0xFF00AA11u);
}

TEST_F(SettingsTabsTest, AColorDialogOpenWhenTheWindowGoesStillReportsClosing) {
    open(3);
    settle();
    click(find<QAbstractButton>(QStringLiteral("defaultColor")));
    ASSERT_EQ(popupsOpen, 1);
    // The window is destroyed with the dialog still open, so neither of its buttons is pressed and
    // the closing report has to come from the teardown itself.
    delete window.data();
    settle();
    EXPECT_EQ(popupsOpen, 0) << "otherwise the overlay would keep taking every click";
}

TEST(SettingsColorPickerDialog, HexFieldTakesSixValidDigitsOnly) {
    SettingsColorPickerDialog dialog(QStringLiteral("Pick Default Color"), 0xFF112233, SettingsLook{},
                                     nullptr);
    EXPECT_EQ(dialog.hexEdit()->text(), QStringLiteral("112233"));
    dialog.hexEdit()->clear();
    QTest::keyClicks(dialog.hexEdit(), QStringLiteral("ABCDE"));
    EXPECT_EQ(dialog.workingColor(), 0xFF112233u) << "five digits are not a colour yet";
    QTest::keyClicks(dialog.hexEdit(), QStringLiteral("F"));
    EXPECT_EQ(dialog.workingColor(), 0xFFABCDEFu) << "the sixth makes it one at once";
    dialog.hexEdit()->clear();
    // G is not a hex digit, so at most the five digits 12345 count, and the colour stays at the
    // last complete one, ABCDEF.
    QTest::keyClicks(dialog.hexEdit(), QStringLiteral("12345G"));
    EXPECT_EQ(dialog.workingColor(), 0xFFABCDEFu);

    dialog.setWheelMode(true);
    ASSERT_TRUE(dialog.isWheelMode());
    const auto shades = dialog.shades()->findChildren<QAbstractButton*>();
    ASSERT_EQ(shades.size(), 7);
    // Clicking a shade makes it the working colour, and the expected value is therefore computed
    // from ABCDEF, the colour before the click. The hex field must follow.
    QTest::mouseClick(shades.front(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.workingColor(), colorShades(0xFFABCDEF).front());
    EXPECT_EQ(dialog.hexEdit()->text(), hexFieldText(dialog.workingColor()));
}

TEST_F(SettingsTabsTest, WhiteboardDisplayList) {
    // One display for each kind of label: a device path, which is left out, an ordinary name,
    // which is shown in brackets, and no name at all.
    displays = {Display{.id = 1, .name = QStringLiteral("\\\\.\\DISPLAY1"), .size = QSizeF(1920, 1080)},
                Display{.id = 2, .name = QStringLiteral("HDMI-1"), .size = QSizeF(1920, 1080)},
                Display{.id = 3, .size = QSizeF(1280, 1024)}};
    open(4);
    settle();
    auto box = [&](int i) { return find<QCheckBox>(QStringLiteral("display%1").arg(i)); };
    auto allSwitch = [&] { return find<SettingsSwitch>(QStringLiteral("allDisplays")); };
    EXPECT_EQ(box(0)->text(), QStringLiteral("Display 1"));
    EXPECT_EQ(box(1)->text(), QStringLiteral("Display 2 (HDMI-1)"));
    EXPECT_TRUE(allSwitch()->isChecked());
    // With all displays chosen the single boxes stay empty; a tick means a display picked by
    // itself.
    EXPECT_FALSE(box(0)->isChecked() || box(1)->isChecked() || box(2)->isChecked());

    // A check box reacts only to clicks on its indicator and text, so the click aims 8 pixels in
    // from the left edge, not at the middle of a box that may be much wider.
    click(box(1), QPoint(8, box(1)->height() / 2));
    // What is stored is the place in the list, counted from 0, and not the display's id: the
    // second display has id 2 but is saved as "1".
    EXPECT_EQ(settings->values().whiteboardMonitorIds, QStringList{QStringLiteral("1")});
    EXPECT_FALSE(allSwitch()->isChecked());
    EXPECT_TRUE(box(1)->isChecked());
    click(box(1), QPoint(8, box(1)->height() / 2));
    // Unticking the last single display falls back to all of them, so the stored list does not end
    // up empty.
    EXPECT_EQ(settings->values().whiteboardMonitorIds, QStringList{QStringLiteral("all")});
    EXPECT_TRUE(allSwitch()->isChecked());
    click(allSwitch());
    EXPECT_EQ(settings->values().whiteboardMonitorIds, QStringList{QStringLiteral("all")})
        << "off chooses nothing";

    // One display left: only the note.
    displays.resize(1);
    const int refreshes = settings->values().displayRefreshCounter;
    click(find<QToolButton>(QStringLiteral("refreshDisplays")));
    EXPECT_EQ(settings->values().displayRefreshCounter, refreshes + 1);
    EXPECT_NE(find<QLabel>(QStringLiteral("noExtraDisplays")), nullptr);
    // With one display there is nothing to choose between, so even that display gets no box.
    EXPECT_EQ(box(0), nullptr);
}

TEST_F(SettingsTabsTest, BlurIntensityShowsAndStoresLevels) {
    struct Case {
        double sigma;
        int level;
    };
    // Sigma 5, 15 and 25 are levels 0, 2 and 4, so a level is a step of 5. Values in between go to
    // the nearest level: 24.5 gives 3.9 and so 4, while 12.5 gives exactly 1.5 and goes up to 2.
    for (Case c : {Case{15.0, 2}, Case{24.5, 4}, Case{12.5, 2}, Case{5.0, 0}})
        EXPECT_EQ(blurLevelForSigma(c.sigma), c.level) << c.sigma;

    open(5);
    settle();
    // The percentage is (level + 1) * 20: level 2 shows 60%, and level 0 shows 20%, not zero,
    // because the weakest level still blurs.
    EXPECT_EQ(find<QLabel>(QStringLiteral("blurPercent"))->text(), QStringLiteral("60%"));
    find<QSlider>(QStringLiteral("blurSlider"))->setValue(0);
    settle();
    EXPECT_DOUBLE_EQ(settings->values().privacyEffect.sigma, 5.0);
    // The workspace's pen must change along with the stored setting, or the next region drawn
    // would still use the old strength.
    EXPECT_DOUBLE_EQ(workspace->pen().currentPrivacyEffect().sigma, 5.0);
    EXPECT_EQ(find<QLabel>(QStringLiteral("blurPercent"))->text(), QStringLiteral("20%"));

    // The solid fill is a style of the same effect: the strength is kept, and back again.
    SettingToggleRow* solid = row(QStringLiteral("Solid fill"));
    ASSERT_NE(solid, nullptr);
    EXPECT_FALSE(solid->isOn());
    click(solid->toggle());
    settle();
    EXPECT_EQ(settings->values().privacyEffect, (PrivacyEffect{5.0, PrivacyStyle::solid}));
    EXPECT_EQ(workspace->pen().currentPrivacyEffect(), (PrivacyEffect{5.0, PrivacyStyle::solid}));
    EXPECT_TRUE(row(QStringLiteral("Solid fill"))->isOn());
    find<QSlider>(QStringLiteral("blurSlider"))->setValue(4);
    settle();
    EXPECT_EQ(settings->values().privacyEffect.style, PrivacyStyle::solid) << "the slider keeps the style";
    click(row(QStringLiteral("Solid fill"))->toggle());
    settle();
    // Sigma 25 was chosen while the style was solid; switching back to blur must use it and not
    // the 5 from before.
    EXPECT_EQ(workspace->pen().currentPrivacyEffect(), (PrivacyEffect{25.0, PrivacyStyle::blur}));
}

TEST_F(SettingsTabsTest, ScreenshotFolderChooser) {
    open(2);
    settle();
    EXPECT_EQ(find<QPushButton>(QStringLiteral("browse")), nullptr) << "no folder part for the clipboard";
    click(find<SegmentedControl>(QStringLiteral("storageMode"))->option(1));
    ASSERT_EQ(settings->values().screenshotOutputMode, ScreenshotOutputMode::folder);
    EXPECT_EQ(find<QLabel>(QStringLiteral("folderText"))->toolTip(), QStringLiteral("~/Downloads (default)"));

    click(find<QPushButton>(QStringLiteral("browse")));
    click(find<QPushButton>(QStringLiteral("browse")));
    EXPECT_EQ(chooser.opened, 1) << "a second click while it is open opens nothing";
    // The ignored second click must not be counted either, or the single answer below would leave
    // the counter at 1.
    EXPECT_EQ(popupsOpen, 1);
    chooser.answer(std::nullopt);
    settle();
    EXPECT_EQ(popupsOpen, 0);
    // The default folder is only displayed. It is not written into the setting, which stays empty
    // until a folder is chosen.
    EXPECT_EQ(settings->values().screenshotPath, std::nullopt) << "cancelled: kept";

    click(find<QPushButton>(QStringLiteral("browse")));
    EXPECT_EQ(chooser.opened, 2);
    chooser.answer(QStringLiteral("/srv/shots/"));
    settle();
    // The slash at the end of the answer is dropped before the path is stored.
    EXPECT_EQ(settings->values().screenshotPath, std::optional<QString>(QStringLiteral("/srv/shots")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("folderText"))->toolTip(), QStringLiteral("/srv/shots"));

    click(find<SegmentedControl>(QStringLiteral("storageMode"))->option(0));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("browse")), nullptr);
}

TEST(DisplayPath, ShowsTheHomeFolderAsTilde) {
    QTemporaryDir home;
    const QString h = home.path();
    // The folders and the link are really made on disk, because a link can be followed only
    // through a path that exists.
    QDir(h).mkpath(QStringLiteral("Pictures/shots"));
    QFile::link(h + QStringLiteral("/Pictures"), h + QStringLiteral("/pics"));
    struct Case {
        QString folder;
        std::optional<QString> home;
        QString shown;
    };
    // The cases cover an unknown home, home itself, a home given with a slash at its end, and a
    // link that is resolved before the comparison, so pics becomes Pictures. The "-other" folder
    // begins with the same characters as home but lies beside it, so a plain prefix test would
    // wrongly shorten it.
    const Case cases[] = {
        {h + QStringLiteral("/Pictures/shots"), std::nullopt, h + QStringLiteral("/Pictures/shots")},
        {h, h, QStringLiteral("~")},
        {h + QStringLiteral("/Pictures/shots"), h, QStringLiteral("~/Pictures/shots")},
        {h + QStringLiteral("/Pictures/shots"), h + QStringLiteral("/"), QStringLiteral("~/Pictures/shots")},
        {h + QStringLiteral("/pics/shots"), h, QStringLiteral("~/Pictures/shots")},
        {h + QStringLiteral("-other"), h, h + QStringLiteral("-other")},
        {QStringLiteral("/srv/shots"), h, QStringLiteral("/srv/shots")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getDisplayPath(c.folder, c.home), c.shown) << c.folder.toStdString();
}

TEST_F(SettingsTabsTest, HelpAndAboutOpenTheirPages) {
    open(9);
    settle();
    click(find<QAbstractButton>(QStringLiteral("FAQ")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.back().toString(), QStringLiteral("https://inkvale.example/#faq"));
    window->panel()->selectTab(8);
    settle();
    click(find<QAbstractButton>(QStringLiteral("privacyPolicy")));
    EXPECT_EQ(opened.back().path(), QStringLiteral("/privacy-policy"));
}

// In the dark theme no tab shows the platform's white scroll bar; and the reset is found at the
// top of the General tab, not below every switch.
TEST_F(SettingsTabsTest, ScrollBarsFollowTheThemeAndTheResetIsAtTheTop) {
    for (const int tab : {0, 1, 2}) {
        SCOPED_TRACE(tab);
        open(tab, SettingsLook{.dark = true});
        settle();
        // Counts the areas actually checked, so a tab on which none is found fails below instead
        // of passing with nothing tested.
        int scrolling = 0;
        for (const QScrollArea* area : window->findChildren<QScrollArea*>()) {
            if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                continue; // the tab list never shows one
            ++scrolling;
            // Matches only the colour part, leaving the opacity of the bar free to change.
            EXPECT_TRUE(
                area->verticalScrollBar()->styleSheet().contains(QStringLiteral("rgba(255, 255, 255")))
                << "a bar in the dark theme's shade";
        }
        EXPECT_GE(scrolling, 1);
        // Removes this window before the next is opened, so the next search sees only its own
        // scroll areas.
        delete window;
    }
    open(0);
    settle();
    QWidget* reset = find<QWidget>(QStringLiteral("resetControl"));
    ASSERT_NE(reset, nullptr);
    const QPoint at = reset->mapTo(window, QPoint(0, 0));
    EXPECT_LT(at.y(), 120) << "beside the heading, in view without scrolling";
    // The position alone would also pass for a control scrolled off above the top. The visible
    // region leaves out clipped parts, so a height above zero shows that some of it is really in
    // view.
    EXPECT_TRUE(reset->visibleRegion().boundingRect().height() > 0);
}

TEST_F(SettingsTabsTest, AboutShowsTheProjectsOwnVersion) {
    open(8);
    settle();
    // Collects every matching label, so the comparison also fails if the version appears twice or
    // not at all.
    QStringList versions;
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("Version ")))
            versions.append(label->text());
    EXPECT_EQ(versions, QStringList{QStringLiteral("Version " INKVALE_PROJECT_VERSION)});
}

TEST(SettingsDesktop, AnAddressThatCannotBeOpenedIsOnlyLogged) {
    test::LogCapture log;
    // An empty QUrl is not valid, so opening it fails; the call must come back normally and leave
    // a log line.
    launchUrl(QUrl());
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to launch URL: ")));
}

TEST(AboutLogo, RingInTheAccentTipPointingDown) {
    const QImage logo = aboutLogoPixmap(SettingsLook{.dark = false, .accent = 0xFFFB7185}, 1).toImage();
    ASSERT_EQ(logo.size(), QSize(48, 48));
    // The ring passes through the middle of the left edge.
    bool ringFound = false;
    for (int x = 0; x < 6; ++x) {
        const QColor c = logo.pixelColor(x, 24);
        // Edge pixels are blended, so the accent FB7185 is matched within 12 in red and green and
        // only where the pixel is nearly opaque.
        ringFound |= c.alpha() > 200 && qAbs(c.red() - 0xFB) < 12 && qAbs(c.green() - 0x71) < 12;
    }
    EXPECT_TRUE(ringFound);
    // Turned half a turn: the tip's point, drawn near the top upright, is now near the bottom.
    auto darkInRow = [&](int y) {
        // Looks only at the middle columns. The tip is told from the ring by its low red value,
        // below 0x60, where the accent has 0xFB.
        for (int x = 18; x < 30; ++x)
            if (logo.pixelColor(x, y).alpha() > 150 && logo.pixelColor(x, y).red() < 0x60)
                return true;
        return false;
    };
    // A dark pixel in any of these three rows is enough; all of them lie well below the middle
    // row, 24.
    EXPECT_TRUE(darkInRow(34) || darkInRow(35) || darkInRow(36));
}

TEST(WhiteboardDisplayLabel, NamesUnlessADevicePath) {
    // The number comes from the index plus one, not from the name. The Windows device path adds
    // nothing for the reader, so it is left out, as is an empty name, which gets no empty
    // brackets.
    EXPECT_EQ(whiteboardDisplayLabel(0, Display{.name = QStringLiteral("\\\\.\\DISPLAY1")}),
              QStringLiteral("Display 1"));
    EXPECT_EQ(whiteboardDisplayLabel(1, Display{.name = QStringLiteral("DP-2")}),
              QStringLiteral("Display 2 (DP-2)"));
    EXPECT_EQ(whiteboardDisplayLabel(2, Display{}), QStringLiteral("Display 3"));
}

} // namespace
} // namespace inkvale
