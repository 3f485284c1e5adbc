// The tray: its menu and labels, what each item and click sends, the order of values and window
// calls when the overlay is hidden and shown, and which icon file is taken.
#include "platform/app_files.h"
#include "platform/fake/fake_display_facility.h"
#include "platform/fake/fake_window_control.h"
#include "services/multi_monitor_service.h"
#include "services/tray_icon_path.h"
#include "services/tray_service.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>

namespace inkvale::test {
namespace {

// Drives the tray service over a fake window and fake displays, and checks both what it emits and
// when. Values from the action signal and calls on the window land in one shared list. A test
// clears that list, acts, lets settle() run the posted work and compares the whole sequence, so a
// call too many fails as surely as a missing one. The icon tests need no window: they lay out
// temporary folders, run init() and read the captured log. Each tray is built with
// createSystemTrayIcon off, so clicks are passed straight to handleActivation().
const QStringList startLabels = {"Collapse Toolbar", "Switch to Vertical", "Locate Toolbar",
                                 "Hide Toolbar",     "Settings",           "Quit"};

// Window calls and delivered values in one list, so their order shows.
class RecordingWindow : public FakeWindowControl {
public:
    // Keeps a reference, not a copy, so the list must outlive the window. The test's listener
    // appends to the same list.
    explicit RecordingWindow(QStringList& events) : m_events(events) {}
    void show() override {
        // Each override records first and then forwards to the fake. The forwarding matters
        // because tests also read window.visible and the call counters, which this class does not
        // keep itself.
        m_events << "show";
        FakeWindowControl::show();
    }
    void hide() override {
        m_events << "hide";
        FakeWindowControl::hide();
    }
    void focus() override {
        m_events << "focus";
        FakeWindowControl::focus();
    }
    void setBounds(const QRect& r) override {
        // QRect(0, -200, 3200, 1280) becomes "bounds 0,-200 3200x1280", the form the expected
        // lists use.
        m_events << QStringLiteral("bounds %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        FakeWindowControl::setBounds(r);
    }
    void setAlwaysOnTop() override {
        m_events << "on top";
        FakeWindowControl::setAlwaysOnTop();
    }

private:
    QStringList& m_events;
};

// Sets the id, size and position; other fields of Display keep their defaults. Coordinates may be
// negative, for a display above or left of the origin.
Display display(qint64 id, double x, double y, double w, double h) {
    Display d;
    d.id = id;
    d.size = QSizeF(w, h);
    d.visiblePosition = QPointF(x, y);
    return d;
}

// Values are posted; a few turns deliver everything an operation started.
void settle() {
    // A delivered value can start more work that is posted in turn, as the answer to
    // refresh_tray_menu shows, so one turn may not be enough. The loop does not wait for time to
    // pass: a timer that is not yet due stays pending.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QStringList labelsOf(const TrayService& tray) {
    QStringList labels;
    for (const QAction* a : tray.contextMenu()->actions())
        labels << a->text();
    return labels;
}

// Finds an item by the key in its data, not by its text, because the text changes with the state:
// "toggle_visibility" reads "Hide Toolbar" or "Show Toolbar". Returns null when no item has the
// key, and most callers use the result unchecked.
QAction* itemOf(const TrayService& tray, const QString& key) {
    for (QAction* a : tray.contextMenu()->actions()) {
        if (a->data().toString() == key)
            return a;
    }
    return nullptr;
}

// A service as the program has it after start-up, over a window and two displays side by side
// (the second higher up), with a listener that records values and answers "refresh_tray_menu"
// as the overlay's controller does.
class TrayServiceTest : public ::testing::Test {
protected:
    TrayServiceTest() {
        // The second display spans y -200 to 824, so it sets the top and right edges of the joined
        // area while the first sets the left and bottom ones. Bounds taken from either display
        // alone would not match the expected 3200x1280.
        facility.displays = {display(1, 0, 0, 1920, 1080), display(2, 1920, -200, 1280, 1024)};
        facility.primary = facility.displays.first();
        tray.init();
        tray.attachWindow(window, monitors);
        // The value is recorded before the menu is updated. With the tray as context object, the
        // connection ends together with the tray.
        QObject::connect(&tray, &TrayService::action, &tray, [this](TrayAction value) {
            events << "value " + trayActionName(value);
            // Hands the tray's own collapsed and orientation state back unchanged, so a refresh
            // after hiding or showing leaves the first two labels as the last update set them.
            if (value == TrayAction::refreshTrayMenu)
                tray.updateContextMenuState(tray.isToolbarCollapsed(), tray.isToolbarHorizontal());
        });
    }

    QStringList labels() const { return labelsOf(tray); }
    QAction* item(const QString& key) const { return itemOf(tray, key); }

    // Members are built in this order and destroyed in reverse. The list must come before the
    // window that refers to it, the facility before the monitor service, and the folder before the
    // tray. The tray stays last so that it goes first, while the window and monitors it was
    // attached to still exist.
    LogCapture log;
    QTemporaryDir exeDir;
    QStringList events;
    RecordingWindow window{events};
    FakeDisplayFacility facility;
    MultiMonitorService monitors{facility};
    TrayService tray{TrayServiceOptions{.executableDir = exeDir.path(), .createSystemTrayIcon = false}};
};

TEST_F(TrayServiceTest, StartsWithTheMenuOfAnExpandedHorizontalToolbar) {
    EXPECT_EQ(labels(), startLabels);
    for (const QAction* a : tray.contextMenu()->actions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(tray.toolTip(), "Inkvale");
    EXPECT_TRUE(tray.isAppVisible());
}

TEST_F(TrayServiceTest, LabelsFollowTheToolbarAndTheWindow) {
    struct Case {
        bool collapsed, horizontal;
        const char *first, *second;
    };
    const Case cases[] = {
        {true, true, "Expand Toolbar", "Switch to Vertical"},
        {false, false, "Collapse Toolbar", "Switch to Horizontal"},
        {true, false, "Expand Toolbar", "Switch to Horizontal"},
    };
    // Taken before the first relabelling, so the pointer comparison after the loop shows whether
    // any update built a new menu.
    const QMenu* menu = tray.contextMenu();
    for (const Case& c : cases) {
        tray.updateContextMenuState(c.collapsed, c.horizontal);
        EXPECT_EQ(labels().mid(0, 2), QStringList({c.first, c.second}));
    }
    EXPECT_EQ(tray.contextMenu(), menu) << "an open menu keeps working: it is relabelled, not replaced";

    // The last case left the toolbar collapsed and vertical. Hiding must change only the label at
    // index 3, the visibility item, and keep those two.
    tray.hideApp();
    settle();
    EXPECT_EQ(labels().at(3), "Show Toolbar");
    EXPECT_EQ(labels().mid(0, 2), QStringList({"Expand Toolbar", "Switch to Horizontal"}));
    tray.showApp();
    settle();
    EXPECT_EQ(labels().at(3), "Hide Toolbar");
}

TEST_F(TrayServiceTest, MenuItemsSendTheirKeyInALaterTurn) {
    // "toggle_visibility" is left out because it calls the window; the sum of counters at the end
    // must stay zero for these five keys.
    for (const char* key :
         {"toggle_toolbar", "toggle_orientation", "locate_toolbar", "open_settings", "exit"}) {
        events.clear();
        ASSERT_NE(item(key), nullptr) << key;
        // trigger() runs the connected handlers before it returns, so an empty list on the next
        // line shows that the value was posted, not sent directly.
        item(key)->trigger();
        EXPECT_TRUE(events.isEmpty()) << key << ": delivered while the click was still being handled";
        settle();
        EXPECT_EQ(events, QStringList({QStringLiteral("value ") + key}));
    }
    EXPECT_EQ(window.showCalls + window.hideCalls + window.focusCalls, 0);
}

TEST_F(TrayServiceTest, HideAndShowFromTheMenuCallTheWindowInOrder) {
    item("toggle_visibility")->trigger();
    // The flag turns at once, before settle() lets the window call run. A click that arrives in
    // between therefore already acts on the new state.
    EXPECT_FALSE(tray.isAppVisible());
    settle();
    EXPECT_EQ(events, QStringList({"value app_hidden", "hide", "value refresh_tray_menu"}));
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(item("toggle_visibility")->text(), "Show Toolbar");

    events.clear();
    item("toggle_visibility")->trigger();
    EXPECT_TRUE(tray.isAppVisible());
    settle();
    // Covering both displays again: from x 0 to 3200, from y -200 to 1080.
    EXPECT_EQ(events, QStringList({"value app_shown", "show", "focus", "bounds 0,-200 3200x1280", "on top",
                                   "value refresh_tray_menu"}));
    EXPECT_EQ(item("toggle_visibility")->text(), "Hide Toolbar");
}

// Starting the program again brings this one forward: through the tray's own show when the tray
// hid it (or the shortcuts stay off and the menu keeps offering to show it), not at all while
// it quits.
TEST_F(TrayServiceTest, AnotherStartBringsTheOverlayForwardTheWayTheTrayWould) {
    events.clear();
    // The tray counts the overlay as shown, so there is no app_shown value, no new bounds and no
    // refresh. The list can be compared without settle(), as waitFor() returns only when the task
    // has finished.
    EXPECT_TRUE(QCoro::waitFor(tray.bringForward()));
    EXPECT_EQ(events, QStringList({"show", "focus"})) << "shown already: forward only";

    tray.hideApp();
    settle();
    events.clear();
    // Now the flag says hidden, so the same call takes the full path of a show, with values and
    // bounds. settle() follows because the refresh value may still be waiting when the task ends.
    EXPECT_TRUE(QCoro::waitFor(tray.bringForward()));
    settle();
    EXPECT_TRUE(tray.isAppVisible());
    EXPECT_EQ(events, QStringList({"value app_shown", "show", "focus", "bounds 0,-200 3200x1280", "on top",
                                   "value refresh_tray_menu"}));
    EXPECT_EQ(item("toggle_visibility")->text(), "Hide Toolbar");

    tray.setQuitting();
    events.clear();
    window.hide(); // the quitting flow's first step
    // The answer is true although nothing is shown: the list holds just the hide made by the test.
    // False is the answer of the tray below, which has no window attached.
    EXPECT_TRUE(QCoro::waitFor(tray.bringForward()));
    settle();
    EXPECT_EQ(events, QStringList{"hide"});

    TrayService unattached(TrayServiceOptions{.executableDir = exeDir.path(), .createSystemTrayIcon = false});
    EXPECT_FALSE(QCoro::waitFor(unattached.bringForward())) << "main shows the window itself then";
}

TEST_F(TrayServiceTest, WhatEachButtonOnTheIconDoesWhileTheOverlayIsShown) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        QStringList expected;
    };
    // The visibility does not change here, so neither app_shown nor refresh_tray_menu appears. The
    // click value comes after the window calls.
    const QStringList bringForward = {"show", "focus", "value tray_icon_click"};
    const Case cases[] = {
        {QSystemTrayIcon::Trigger, bringForward}, // the bounds stay as they are
        {QSystemTrayIcon::DoubleClick, bringForward},
        {QSystemTrayIcon::Context, {}}, // the menu, and nothing of the overlay
        {QSystemTrayIcon::MiddleClick, {}},
        {QSystemTrayIcon::Unknown, {}},
    };
    // All cases share one tray, so each must leave the overlay shown for the next; the last check
    // in the loop guards that.
    for (const Case& c : cases) {
        events.clear();
        tray.handleActivation(c.reason);
        settle();
        EXPECT_EQ(events, c.expected) << "reason " << int(c.reason);
        EXPECT_TRUE(tray.isAppVisible());
    }
}

// A StatusNotifierItem host that asks the program to show its menu (swaybar) gets it at the
// pointer; where Qt or the host has shown it already, nothing opens twice.
TEST_F(TrayServiceTest, TheRightButtonOpensTheMenuWhereNobodyElseDid) {
    QMenu* menu = tray.contextMenu();
    ASSERT_NE(menu, nullptr);
    tray.handleActivation(QSystemTrayIcon::Context);
    // Waits up to a second instead of calling settle(), since the menu may open later than a few
    // turns of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000));
    const QPoint shownAt = menu->pos();
    tray.handleActivation(QSystemTrayIcon::Context); // shown already: left as it is
    settle();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), shownAt);
    menu->hide();
}

TEST_F(TrayServiceTest, LeftClickOnAHiddenOverlayShowsItOverEveryDisplay) {
    tray.hideApp();
    settle();
    events.clear();

    tray.handleActivation(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(tray.isAppVisible());
    settle();
    // Same sequence as showing from the menu, with tray_icon_click added between the window calls
    // and the refresh. Unlike a click on a shown overlay, this one sets the bounds.
    EXPECT_EQ(events, QStringList({"value app_shown", "show", "focus", "bounds 0,-200 3200x1280", "on top",
                                   "value tray_icon_click", "value refresh_tray_menu"}));
    EXPECT_TRUE(window.visible);
}

TEST_F(TrayServiceTest, AFailedShowStartedByAClickIsLogged) {
    tray.hideApp();
    settle();
    // With no display left there is nothing to work the bounds out from, so the show fails.
    // handleActivation() only starts the work and gives the test no result, which is why the log
    // is checked.
    facility.displays.clear(); // every display unplugged while the overlay was hidden
    facility.primary.reset();
    tray.handleActivation(QSystemTrayIcon::Trigger);
    settle();
    EXPECT_TRUE(log.contains(QStringLiteral("Tray action failed: ")))
        << log.lines().join(u'\n').toStdString();
}

TEST_F(TrayServiceTest, LeftClickWhileHidingLeavesTheOverlayShown) {
    tray.hideApp(); // its window call waits for a later turn
    // hideApp() has already turned the flag, so this click counts as one on a hidden overlay,
    // although window.hide() has not run yet. If the show overtook the waiting hide, the window
    // would end up hidden while the tray claims it is shown.
    tray.handleActivation(QSystemTrayIcon::Trigger);
    settle();
    // The window calls run in the order the operations started: hidden, then shown again.
    EXPECT_EQ(events, QStringList({"value app_hidden", "hide", "value app_shown", "show", "focus",
                                   "bounds 0,-200 3200x1280", "on top", "value tray_icon_click",
                                   "value refresh_tray_menu", "value refresh_tray_menu"}));
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(tray.isAppVisible());
    EXPECT_EQ(item("toggle_visibility")->text(), "Hide Toolbar");
}

// Quitting hides the window itself, then saves for a while; the tray must not bring it back,
// whether it believes the overlay shown (it hid nothing itself) or hidden.
TEST_F(TrayServiceTest, WhileQuittingTheIconAndItsMenuBringNothingBack) {
    const struct {
        const char* name;
        // True runs hideApp() to its end before quitting begins, so the tray's flag says hidden.
        // False leaves the flag at shown while the window itself gets hidden by the quitting step,
        // the state in which a click would normally bring it forward.
        bool hiddenFromTheTray;
        std::function<void(TrayService&)> click;
    } cases[] = {
        {"a left click", false, [](TrayService& t) { t.handleActivation(QSystemTrayIcon::Trigger); }},
        {"a double click", false, [](TrayService& t) { t.handleActivation(QSystemTrayIcon::DoubleClick); }},
        {"a left click on the hidden overlay's icon", true,
         [](TrayService& t) { t.handleActivation(QSystemTrayIcon::Trigger); }},
        {"showing from the menu", true, [](TrayService& t) { itemOf(t, "toggle_visibility")->trigger(); }},
        {"another item of the menu", false, [](TrayService& t) { itemOf(t, "toggle_toolbar")->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Quitting is never turned back here, so each case gets its own tray. The window, the
        // displays and the event list are the fixture's.
        TrayService quitting(
            TrayServiceOptions{.executableDir = exeDir.path(), .createSystemTrayIcon = false});
        quitting.init();
        quitting.attachWindow(window, monitors);
        QObject::connect(&quitting, &TrayService::action,
                         [this](TrayAction v) { events << "value " + trayActionName(v); });
        if (c.hiddenFromTheTray) {
            quitting.hideApp();
            settle();
        }
        // Drops what hideApp() recorded, so that the single "hide" expected below can only be the
        // one made by the test. Any value sent by the click would fail the comparison too, also
        // for "toggle_toolbar", which needs no window.
        events.clear();
        quitting.setQuitting();
        window.hide(); // the quitting flow's first step
        c.click(quitting);
        settle();
        EXPECT_EQ(events, QStringList{"hide"});
        EXPECT_FALSE(window.visible);
    }
}

TEST_F(TrayServiceTest, AShowStillWaitingForItsTurnWhenQuittingBeginsDoesNotHappen) {
    tray.hideApp();
    settle();
    events.clear();
    tray.handleActivation(QSystemTrayIcon::Trigger); // its window calls wait for the next turn
    // The click was accepted before this call, so a check made only at the click would let the
    // show through. The state has to be looked at again when the waiting window calls get their
    // turn.
    tray.setQuitting();
    settle();
    EXPECT_FALSE(events.contains("show")) << events.join(u", ").toStdString();
    EXPECT_FALSE(window.visible);
}

TEST(TrayServiceWithoutWindow, ShowingAndHidingWaitForTheWindow) {
    LogCapture log;
    QTemporaryDir exeDir;
    TrayService tray(TrayServiceOptions{.executableDir = exeDir.path(), .createSystemTrayIcon = false});
    tray.init();
    QStringList values;
    QObject::connect(&tray, &TrayService::action, [&](TrayAction v) { values << trayActionName(v); });
    // init() has already logged that the empty folder holds no icon; only lines after this point
    // belong to the requests below.
    const qsizetype linesBefore = log.lines().size();

    tray.hideApp();
    itemOf(tray, "toggle_visibility")->trigger();
    tray.handleActivation(QSystemTrayIcon::Trigger);
    itemOf(tray, "open_settings")->trigger();
    settle();
    EXPECT_TRUE(tray.isAppVisible()) << "the menu must not claim a hidden overlay that was never hidden";
    EXPECT_EQ(values, QStringList({"open_settings"})) << "items that need no window still work";
    // Three requests need the window (the hide, the menu item and the click), yet exactly one line
    // is expected: the notice is not repeated for each.
    EXPECT_EQ(log.lines().mid(linesBefore),
              QStringList({"Tray action ignored: the overlay window does not exist yet"}));
}

TEST(TrayIconPath, TakesTheFirstFileThatExists) {
    struct Case {
        const char* name;
        QString exe, assetDir;
        QStringList existing; // %1 is the program's folder, %2 the asset folder
        // path is the candidate as chosen, resolved is where it is read from. They differ only for
        // the relative fallback: with the asset folder /usr/share/inkvale,
        // assets/images/app_icon.ico resolves to /usr/share/inkvale/assets/images/app_icon.ico.
        QString path, resolved;
        bool found;
    };
    const QString beside = "%1/app_icon.ico";
    const QString assets = "%2/assets/images/app_icon.ico";
    const Case cases[] = {
        {"both exist: the one beside the program",
         "/opt/inkvale",
         "/opt/inkvale",
         {beside, assets},
         beside,
         beside,
         true},
        {"only the asset folder's", "/opt/inkvale", "/opt/inkvale", {assets}, assets, assets, true},
        {"none: the relative one, read in the asset folder",
         "/opt/inkvale",
         "/opt/inkvale",
         {"assets/images/app_icon.ico"}, // in the working folder, which is never looked at
         "assets/images/app_icon.ico",
         assets,
         false},
        {"installed: the data folder's", "/usr/bin", "/usr/share/inkvale", {assets}, assets, assets, true},
        {"installed, none: read in the data folder",
         "/usr/bin",
         "/usr/share/inkvale",
         {"/usr/bin/assets/images/app_icon.ico"},
         "assets/images/app_icon.ico",
         assets,
         false},
    };
    for (const Case& c : cases) {
        const auto fill = [&](const QString& p) {
            // Works on a copy because replace() changes the string in place. It also leaves a text
            // without the marker alone, where arg() would print a warning.
            return QString(p).replace("%1", c.exe).replace("%2", c.assetDir);
        };
        QStringList existing;
        for (const QString& p : c.existing)
            existing << fill(p);
        // Existence is answered from the case's list, so no real file is touched and paths such as
        // /opt/inkvale need not exist.
        const TrayIconChoice choice =
            chooseTrayIconPath(c.exe, c.assetDir, [&](const QString& p) { return existing.contains(p); });
        // The candidates and their order are the same whatever exists; only the choice among them
        // varies.
        EXPECT_EQ(choice.candidates, QStringList({fill(beside), fill(assets), "assets/images/app_icon.ico"}))
            << c.name;
        EXPECT_EQ(choice.path, fill(c.path)) << c.name;
        EXPECT_EQ(choice.resolvedPath, fill(c.resolved)) << c.name;
        EXPECT_EQ(choice.found, c.found) << c.name;
    }
}

// Creates the parent folders first, as the writer does not. A failed ASSERT leaves only this
// helper, not the test that called it.
void writeIcon(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(0xff0f766e);
    QImageWriter writer(path); // in the format its name says
    ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
}

void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(TrayServiceIcon, LogsWhichFileItTookAndWhyItFailed) {
    struct Case {
        const char* name;
        std::function<void(const QString& dir)> prepare;
        QStringList expected; // %1 is the program's folder; a line ending in "…" is a prefix
        bool loaded;
    };
    const Case cases[] = {
        {"no icon anywhere",
         [](const QString&) {},
         {"Tray icon not found in any of: [%1/app_icon.ico, %1/assets/images/app_icon.ico, "
          "assets/images/app_icon.ico]",
          "Using tray icon path: assets/images/app_icon.ico", "Failed to set tray icon: …"},
         false},
        {"an icon in the asset folder",
         [](const QString& dir) { writeIcon(dir + "/assets/images/app_icon.ico"); },
         {"Using tray icon path: %1/assets/images/app_icon.ico"},
         true},
        {"a file beside the program that is no picture wins and fails",
         [](const QString& dir) {
             writeText(dir + "/app_icon.ico", "not an icon");
             // A good icon further down the list does not help: the choice goes by which file
             // exists, not by whether it can be loaded.
             writeIcon(dir + "/assets/images/app_icon.ico");
         },
         {"Using tray icon path: %1/app_icon.ico", "Failed to set tray icon: …"},
         false},
    };
    for (const Case& c : cases) {
        QTemporaryDir exeDir;
        c.prepare(exeDir.path());
        // Starts after the files are prepared and before init(), so the log holds just the tray's
        // own lines.
        LogCapture log;
        TrayService tray(TrayServiceOptions{.executableDir = exeDir.path(), .createSystemTrayIcon = false});
        tray.init();

        // Must stop the test on a mismatch, since the loop below uses the index of the expected
        // line to read the log.
        ASSERT_EQ(log.lines().size(), c.expected.size())
            << c.name << ": " << log.lines().join('\n').toStdString();
        for (qsizetype i = 0; i < c.expected.size(); ++i) {
            QString want = c.expected[i];
            if (want.contains(u"%1"))
                want = want.arg(exeDir.path());
            // The mark is a single UTF-16 unit, so chopped(1) removes exactly it and leaves the
            // prefix to compare. What follows the prefix is the loader's own wording, which the
            // test does not fix.
            if (want.endsWith(u'…'))
                EXPECT_TRUE(log.lines()[i].startsWith(want.chopped(1)))
                    << c.name << ": " << log.lines()[i].toStdString();
            else
                EXPECT_EQ(log.lines()[i], want) << c.name;
        }
        EXPECT_EQ(!tray.icon().isNull(), c.loaded) << c.name;
        EXPECT_EQ(labelsOf(tray), startLabels) << c.name << ": the tray works without its picture";
    }
}

// Points the icon theme at a folder of the test's own for its lifetime.
class IconThemeOverride {
public:
    // The theme name and search paths are global to the process, so they are saved before being
    // changed and put back by the destructor; otherwise later tests would look in a folder that is
    // gone.
    explicit IconThemeOverride(const QString& iconsDir)
        : m_name(QIcon::themeName()), m_paths(QIcon::themeSearchPaths()) {
        // Qt reads index.theme to learn which folders a theme has. An icon in 48x48/apps is found
        // because that folder is listed and described here.
        writeText(iconsDir + "/hicolor/index.theme",
                  "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                  "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
        QIcon::setThemeSearchPaths({iconsDir});
        QIcon::setThemeName("hicolor");
    }
    ~IconThemeOverride() {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }

private:
    QString m_name;
    QStringList m_paths;
};

TEST(TrayServiceIcon, InstalledTakesTheThemeIconThenItsDataFolder) {
    struct Case {
        const char* name;
        bool installed;       // share/inkvale beside bin/
        bool themeHasOurIcon; // the theme (at <root>/icons) holds the program's icon
        QString expected;     // %1 is the root folder
    };
    const Case cases[] = {
        {"installed, the theme has it", true, true,
         "Using tray icon from the icon theme: " + applicationId()},
        {"installed where the desktop does not look", true, false,
         "Using tray icon path: %1/share/inkvale/assets/images/app_icon.ico"},
        {"the build tree takes its own file, not an older installed one", false, true,
         "Using tray icon path: %1/bin/assets/images/app_icon.ico"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // An installed program has its data in share/inkvale beside bin; otherwise the data folder
        // is bin itself, where the program is. The tray is told only about bin and has to work out
        // which of the two applies.
        const QString dataDir = root.filePath(c.installed ? "share/inkvale" : "bin");
        writeIcon(dataDir + "/assets/images/app_icon.ico");
        QDir().mkpath(root.filePath("bin"));
        IconThemeOverride theme(root.filePath("icons"));
        // Has to be in place before init(), which does the lookup. The file is named after
        // applicationId(), the name the expected log line reports.
        if (c.themeHasOurIcon)
            writeIcon(root.filePath("icons/hicolor/48x48/apps/" + applicationId() + ".png"));
        LogCapture log;

        TrayService tray(
            TrayServiceOptions{.executableDir = root.filePath("bin"), .createSystemTrayIcon = false});
        tray.init();

        EXPECT_EQ(log.lines(), QStringList({QString(c.expected).replace("%1", root.path())}));
        EXPECT_FALSE(tray.icon().isNull());
    }
}

TEST(TrayServiceIcon, ShippedIconHoldsEverySize) {
    QTemporaryDir exeDir;
    // Placed beside the program, the first candidate, so the shipped file is the one loaded.
    ASSERT_TRUE(QFile::copy(INKVALE_ASSETS_DIR "/images/app_icon.ico", exeDir.filePath("app_icon.ico")));
    LogCapture log;
    TrayService tray(TrayServiceOptions{.executableDir = exeDir.path(), .createSystemTrayIcon = false});
    tray.init();
    ASSERT_FALSE(tray.icon().isNull()) << log.lines().join('\n').toStdString();
    QList<int> sizes;
    for (const QSize& s : tray.icon().availableSizes()) {
        EXPECT_EQ(s.width(), s.height());
        sizes << s.width();
    }
    // Sorted because the order in which the icon reports its sizes is not part of the check.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, QList<int>({16, 22, 24, 32, 48, 64, 128, 256}));
    // Every size is a real picture, opaque in the middle.
    for (int size : sizes) {
        const QImage image = tray.icon().pixmap(size).toImage();
        // QIcon may return a smaller pixmap than asked for, so the width is checked first; this
        // also keeps the pixel read below within the row. For size 16 that pixel is (8, 8), and a
        // blank entry would give alpha 0 there.
        ASSERT_EQ(image.width(), size);
        EXPECT_GT(qAlpha(image.pixel(size / 2, size / 2)), 200) << size;
    }
}

} // namespace
} // namespace inkvale::test
