/*
 * Checks how settings are loaded from a preferences store, changed by setters, saved and reset.
 * Tests typically put a JSON file into a temporary folder, load a settings object from it and
 * compare the whole set of values with a fresh Settings that was changed only where the case
 * expects it. Writes to the store are delayed until the event loop runs or the settings object is
 * destroyed, so the file is examined after one of these. A fake log-in registration counts its
 * calls, and captured log lines show which failures were reported.
 */
#include "models/setting_keys.h"
#include "models/settings_state.h"
#include "platform/fake/fake_login_registration.h"
#include "platform/json_preferences_store.h"
#include "platform/platform_error.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace inkvale {

// Settings print as the keys they would store, plus the two fields that are never stored.
class RecordingStore : public PreferencesStore {
public:
    // The map is the whole content, so there is nothing to read again, even when a file path is
    // set.
    void reload() override {}
    // A missing key gives nullopt, which differs from a key stored with a null value.
    std::optional<QJsonValue> value(const QString& key) const override {
        return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    QStringList keys() const override { return values.keys(); }
    void setBool(const QString& key, bool v) override { values.insert(key, v); }
    void setInt(const QString& key, qint64 v) override { values.insert(key, v); }
    void setDouble(const QString& key, double v) override { values.insert(key, v); }
    void setString(const QString& key, const QString& v) override { values.insert(key, v); }
    void setStringList(const QString& key, const QStringList& v) override {
        values.insert(key, QJsonArray::fromStringList(v));
    }
    void remove(const QString& key) override { values.remove(key); }
    QString filePath() const override { return path; }
    // The prefix is reported but not applied: the map holds bare keys such as "theme_mode", while
    // the file on disk has "inkvale.theme_mode".
    QString keyPrefix() const override { return QStringLiteral("inkvale."); }
    QJsonObject values;
    // Empty unless a test sets it. Pointing it at a real file lets that file and the map disagree.
    QString path;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay outside
// the unnamed namespace below.
void PrintTo(const Settings& s, std::ostream* os) {
    RecordingStore store;
    for (const SettingKey& row : settingKeys())
        row.save(store, s);
    // These two fields have no row in settingKeys(). Without them, two values that differ only
    // here would print as the same text in a failed comparison. The parentheses keep them apart
    // from real keys.
    store.values.insert(QStringLiteral("(activeSettingsTab)"), s.activeSettingsTab);
    store.values.insert(QStringLiteral("(displayRefreshCounter)"), s.displayRefreshCounter);
    *os << QJsonDocument(store.values).toJson(QJsonDocument::Indented).toStdString();
}

namespace {

// The entry that stands for all displays. It is the default, and it comes back when the last
// single display is toggled off.
const QString all = QStringLiteral("all");

// Settings over a real store in a folder of the test's own, with a fake log-in entry.
class SettingsTest : public ::testing::Test {
protected:
    QString storePath() const { return dir.filePath(QStringLiteral("preferences.json")); }

    // Every call builds a new object over the same file and the log-in entry held by the fixture
    // at that moment, so two calls in one test act as two runs of the program. Nothing is loaded
    // yet, which lets a test attach its signal spy first.
    std::unique_ptr<SettingsState> makeSettings() {
        SettingsEnvironment env;
        env.obtainStore = [this] { return std::make_shared<JsonPreferencesStore>(storePath()); };
        env.loginRegistration = login;
        return std::make_unique<SettingsState>(std::move(env));
    }

    // A settings object loaded from a store holding these keys (without prefix).
    std::unique_ptr<SettingsState> loadedFrom(const QJsonObject& stored) {
        QJsonObject file;
        for (auto it = stored.begin(); it != stored.end(); ++it)
            file.insert(QStringLiteral("inkvale.") + it.key(), it.value());
        // Opening for writing empties the file, so a loop over cases starts each one without the
        // keys of the case before. The check is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        QFile f(storePath());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(file).toJson());
        f.close();
        auto settings = makeSettings();
        // Any signal sent by this load is gone by the time the caller has the object. Tests that
        // count the notifications of the first load use makeSettings() instead.
        settings->loadSettings();
        return settings;
    }

    // A file that cannot be opened gives empty bytes, which stored() in turn reads as an object
    // without keys.
    QByteArray fileBytes() const {
        QFile f(storePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // What is on disk once the pending write has happened.
    QJsonObject stored() const {
        // The prefix is cut off by its length of eight characters without looking at it:
        // "inkvale.theme_mode" becomes "theme_mode". A test with keys of another prefix has to
        // read the file itself.
        const QJsonObject file = QJsonDocument::fromJson(fileBytes()).object();
        QJsonObject result;
        for (auto it = file.begin(); it != file.end(); ++it)
            result.insert(it.key().mid(QStringLiteral("inkvale.").size()), it.value());
        return result;
    }
    // Setters only schedule the write, so one that is followed by another before this call does
    // not have to reach the disk on its own. Destroying the settings object also writes what is
    // pending.
    void letStoreWrite() { QCoreApplication::processEvents(); }

    QTemporaryDir dir;
    std::shared_ptr<FakeLoginRegistration> login = std::make_shared<FakeLoginRegistration>();
    test::LogCapture log;
};

// Keeps the order of the table and includes tools that are switched off.
QStringList toolNames(const Settings& s) {
    QStringList names;
    for (const ToolConfig& t : s.tools)
        names.append(drawingToolName(t.tool));
    return names;
}

TEST_F(SettingsTest, AFreshObjectHoldsTheTwoTables) {
    // Names and ids are what users read and what stored files and hotkeys refer to: a typo in
    // either is a visible fault, so both tables are compared whole.
    const Settings s;
    QStringList tools;
    // A tool that is off would be marked in the text, so the expected string also says that all
    // tools start enabled.
    for (const ToolConfig& t : s.tools)
        tools.append(drawingToolName(t.tool) + '=' + t.name + (t.enabled ? "" : " (off)"));
    EXPECT_EQ(tools.join(", "),
              "cursor=Cursor, freehand=Freehand, highlighter=Highlighter, text=Text, line=Line, "
              "rectangle=Rectangle, blur=Blur, circle=Circle, ellipse=Ellipse, arrow=Arrow, eraser=Eraser, "
              "strokeWidth=Stroke Width, whiteboard=Whiteboard, laserPointer=Laser Pointer, "
              "magnifier=Magnifier, undo=Undo, redo=Redo, clear=Clear All, screenshotFull=Full Screen, "
              "screenshotRegion=Select Region, quickColors=Quick Colors, colorPicker=Color Picker");

    QStringList shortcuts;
    for (const ShortcutConfig& c : s.shortcuts)
        shortcuts.append(c.action + '=' + c.displayName +
                         (c.keyCombo.isEmpty() ? "" : " [" + c.keyCombo + ']'));
    EXPECT_EQ(
        shortcuts.join(", "),
        "toggle_toolbar=Collapse Toolbar, hold_to_interact=Hold to interact [Ctrl+Alt], "
        "tool_cursor=Cursor, tool_freehand=Freehand, tool_highlighter=Highlighter, tool_text=Text, "
        "tool_line=Line, tool_rectangle=Rectangle, tool_circle=Circle, tool_ellipse=Ellipse, "
        "tool_arrow=Arrow, tool_eraser=Eraser, toggle_whiteboard=Whiteboard, tool_laser=Laser Pointer, "
        "tool_blur=Blur, tool_magnifier=Magnifier [m], undo=Undo [Ctrl+Z], redo=Redo [Ctrl+Shift+Z], "
        "clear=Clear All, toggle_browser_mode=Toggle Browser Mode, screenshot_full=Full Screenshot, "
        "screenshot_region=Region Screenshot, stroke_decrease=Decrease Stroke Width, "
        "stroke_increase=Increase Stroke Width, color_1=Quick Color 1, color_2=Quick Color 2, "
        "color_3=Quick Color 3, color_4=Quick Color 4, toggle_drawing=Toggle Drawing [Ctrl+Alt+Shift+D]");
}

TEST_F(SettingsTest, FirstStartWithNothingStoredAppliesAndNotifiesNothing) {
    auto settings = makeSettings();
    QSignalSpy changed(settings.get(), &SettingsState::changed);
    settings->loadSettings();
    // Loading an empty store leaves the values as they were, and without a change there is no
    // signal.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(settings->values(), Settings{});
    // The ring stays on only because the store is empty. As soon as it holds other keys but not
    // this one, the ring is turned off.
    EXPECT_TRUE(settings->values().cursorIndicatorEnabled);
    EXPECT_EQ(login->registerCalls + login->unregisterCalls, 0);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(SettingsTest, AStoreOfAnOlderVersionTurnsTheCursorRingOffAndKeepsTheRest) {
    auto settings = loadedFrom({{"toolbar_position_x", 300.5}, {"toolbar_position_y", 40}});
    Settings expected;
    expected.toolbarPosition = {300.5, 40};
    // This expects false although a fresh object has true: the store holds two keys, and neither
    // is the one for the cursor ring.
    expected.cursorIndicatorEnabled = false;
    EXPECT_EQ(settings->values(), expected);
}

// The keys in stored are written without their prefix, which loadedFrom() adds. The text in what
// names the case when a comparison fails.
struct LoadCase {
    const char* what;
    QJsonObject stored;
    std::function<void(Settings&)> expect; // applied to the values of a fresh object
};

TEST_F(SettingsTest, LoadingAppliesEachKeyByItsRule) {
    // The cast picks the integer form of QJsonValue. A colour with full alpha does not fit a
    // signed 32-bit number: 0xFF00FF00 is stored as 4278255360.
    const auto colorOf = [](QRgb c) { return QJsonValue(qint64(c)); };
    // An empty function means that the stored value has no effect and the default stays, which is
    // how unknown names, a lone coordinate and values of the wrong type are expected to end.
    const std::vector<LoadCase> cases{
        {"six quick colours keep the first four",
         {{"quick_colors", "[1,2,3,4,5,6]"}},
         [](Settings& s) {
             s.quickColors = {1, 2, 3, 4};
         }},
        {"two quick colours make a palette of two",
         {{"quick_colors", "[4280241880, 4294967295]"}},
         [](Settings& s) {
             // Colours in the list are decimal numbers with alpha in the top byte: 4280241880 is
             // 0xFF1F4ED8 and 4294967295 is 0xFFFFFFFF. The shorter list replaces the default four
             // and is not filled up from them.
             s.quickColors = {0xFF1F4ED8, 0xFFFFFFFF};
         }},
        {"an unknown theme name is light", {{"theme_mode", "purple"}}, [](Settings&) {}},
        {"a known theme name",
         {{"theme_mode", "system"}},
         [](Settings& s) { s.themeMode = AppThemeMode::system; }},
        {"an unknown screenshot destination is the clipboard",
         {{"screenshot_output_mode", "printer"}},
         [](Settings&) {}},
        {"screenshots to a folder",
         {{"screenshot_output_mode", "folder"}, {"screenshot_path", "/home/u/Shots"}},
         [](Settings& s) {
             s.screenshotOutputMode = ScreenshotOutputMode::folder;
             s.screenshotPath = QStringLiteral("/home/u/Shots");
         }},
        {"the older single whiteboard display",
         {{"whiteboardMonitorId", "1"}},
         [](Settings& s) { s.whiteboardMonitorIds = {"1"}; }},
        {"the display list wins over the older key",
         {{"whiteboardMonitorIds", QJsonArray{"2", 0}}, {"whiteboardMonitorId", "1"}},
         [](Settings& s) {
             // The number 0 in the stored list is taken in as the text "0", and the older key with
             // "1" adds nothing.
             s.whiteboardMonitorIds = {"2", "0"};
         }},
        {"a stored empty display list stays empty",
         {{"whiteboardMonitorIds", QJsonArray{}}},
         [](Settings& s) { s.whiteboardMonitorIds = {}; }},
        {"the older blur strength gives the default effect",
         {{"blur_intensity", 40}},
         [](Settings& s) { s.privacyEffect = PrivacyEffect{15.0}; }},
        {"a stored effect",
         {{"privacy_effect", R"({"sigma":7.5})"}},
         [](Settings& s) { s.privacyEffect.sigma = 7.5; }},
        {"one coordinate alone does not move the toolbar", {{"toolbar_position_x", 500}}, [](Settings&) {}},
        {"a position far past any desktop is brought within reach",
         {{"toolbar_position_x", 1e300}, {"toolbar_position_y", -1e300}},
         [](Settings& s) { s.toolbarPosition = QPointF(1e6, -1e6); }},
        {"colours are unsigned 32-bit values",
         {{"default_color", colorOf(0xFF00FF00)},
          {"accent_color", colorOf(0xFFFB7185)},
          {"whiteboardColor", 0}},
         [](Settings& s) {
             s.defaultColor = 0xFF00FF00;
             s.accentColor = 0xFFFB7185;
             // Zero is a valid colour value and must not be mistaken for a missing key.
             s.whiteboardColor = 0;
         }},
        {"a value of the wrong type counts as absent",
         {{"default_color", "red"},
          {"accent_color", 1.5},
          {"toolbar_horizontal", "yes"},
          {"stylus_button_eraser", 0},
          {"theme_mode", 1}},
         [](Settings& s) { s.stylusButtonEraser = true; }},
        {"keeping the drawing on screen while collapsed",
         {{"keep_drawings_visible_on_collapse", true}},
         [](Settings& s) { s.keepDrawingsOnCollapse = true; }},
        {"bool keys",
         {{"toolbar_horizontal", true},
          {"stylus_button_eraser", false},
          {"enable_browser_extension", false},
          {"cursor_indicator_enabled", true}},
         [](Settings& s) {
             s.isToolbarHorizontal = true;
             s.stylusButtonEraser = false;
             s.enableBrowserExtension = false;
             s.cursorIndicatorEnabled = true;
         }},
        {"stroke widths",
         {{"stroke_widths_by_tool", R"({"freehand":6,"line":3.5})"}},
         [](Settings& s) {
             s.strokeWidthsByTool = {{"freehand", 6}, {"line", 3.5}};
         }},
        {"shortcuts: labels come from the table, unknown actions and missing combinations are skipped",
         {{"shortcuts", R"([{"action":"undo","displayName":"Oops","keyCombo":"Ctrl+U"},
                            {"action":"nope","keyCombo":"Ctrl+N"},
                            {"action":"redo"},
                            {"action":"tool_cursor","keyCombo":"c"}])"}},
         [](Settings& s) {
             // Positions 16 and 2 are undo and tool_cursor in the default table. The label "Oops"
             // is ignored, "nope" is not an action, and redo without a combination keeps its
             // default. A new row ahead of these two shifts the positions here and in the
             // malformed cases.
             s.shortcuts[16].keyCombo = "Ctrl+U";
             s.shortcuts[2].keyCombo = "c";
         }},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto settings = loadedFrom(c.stored);
        Settings expected;
        // Every store in this list holds at least one key, so the ring is on only where the case
        // stores true for it. This comes before the case's own changes, which may set it again.
        expected.cursorIndicatorEnabled = c.stored.contains("cursor_indicator_enabled") &&
                                          c.stored.value("cursor_indicator_enabled").toBool();
        c.expect(expected);
        EXPECT_EQ(settings->values(), expected);
        // None of these fallbacks is reported: a value of the wrong type or an unknown name is
        // passed over in silence.
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    }
}

TEST_F(SettingsTest, ToolOrderPutsTheStoredEntriesFirst) {
    // The eraser comes first and the cursor second, as stored. The unknown laserBeam and the
    // second eraser are skipped, and the tools not listed follow in the order of the default
    // table, beginning with freehand and highlighter.
    auto settings = loadedFrom(
        {{"tool_order", R"([{"tool":"eraser"},{"tool":"laserBeam"},{"tool":"cursor","enabled":false},
                                                  {"tool":"eraser","enabled":true}])"}});
    const QList<ToolConfig>& tools = settings->values().tools;
    // The full table is kept: a stored list that names only two known tools must not lose the
    // other twenty.
    ASSERT_EQ(tools.size(), 22);
    EXPECT_EQ(toolNames(settings->values()).mid(0, 4),
              QStringList({"eraser", "cursor", "freehand", "highlighter"}));
    EXPECT_EQ(toolNames(settings->values()).last(), "colorPicker");
    EXPECT_TRUE(tools[0].enabled);
    EXPECT_FALSE(tools[1].enabled);
    // Only the cursor was stored as disabled. Tools missing from the list, and the eraser entry
    // without a flag, stay enabled.
    EXPECT_EQ(std::count_if(tools.begin(), tools.end(), [](const ToolConfig& t) { return !t.enabled; }), 1);
}

// The logLine is only the beginning of the message, since the details after it are not compared.
// The function survives makes the changes that took effect before the bad element was reached.
struct MalformedCase {
    const char* key;
    QJsonValue stored;
    const char* logLine;
    std::function<void(Settings&)> survives;
};

TEST_F(SettingsTest, AMalformedValueLogsItsLineAndKeepsWhatWasReadBeforeIt) {
    // In the default tables tools[10] is the eraser and shortcuts[16] is undo. Flags and
    // combinations are applied element by element, so those ahead of the fault remain. The palette
    // is taken only as a whole: in [1, "blue"] the valid 1 is dropped too.
    const std::vector<MalformedCase> cases{
        {"tool_order", "not json", "Error loading tool order: ", [](Settings&) {}},
        {"tool_order", R"({"tool":"eraser"})", "Error loading tool order: ", [](Settings&) {}},
        // The first element's flag is applied, the order is not.
        {"tool_order", R"([{"tool":"eraser","enabled":false},{"tool":7}])",
         "Error loading tool order: ", [](Settings& s) { s.tools[10].enabled = false; }},
        {"tool_order", R"([{"tool":"eraser","enabled":"no"}])",
         "Error loading tool order: ", [](Settings&) {}},
        {"tool_order", R"([5])", "Error loading tool order: ", [](Settings&) {}},
        {"quick_colors", R"([1, "blue"])", "Error loading quick colors: ", [](Settings&) {}},
        {"quick_colors", R"({"a":1})", "Error loading quick colors: ", [](Settings&) {}},
        {"shortcuts", R"([{"action":"undo","keyCombo":"Ctrl+U"}, "redo"])",
         "Error loading shortcuts: ", [](Settings& s) { s.shortcuts[16].keyCombo = "Ctrl+U"; }},
        {"shortcuts", R"([{"action":"undo","keyCombo":["Ctrl","U"]}])",
         "Error loading shortcuts: ", [](Settings&) {}},
        {"stroke_widths_by_tool", R"({"freehand":"thick"})",
         "Error loading stroke widths: ", [](Settings&) {}},
        {"stroke_widths_by_tool", "[3]", "Error loading stroke widths: ", [](Settings&) {}},
        {"privacy_effect", "[]", "Error loading privacy effect: ", [](Settings&) {}},
        {"privacy_effect", R"({"sigma":"high"})", "Error loading privacy effect: ", [](Settings&) {}},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        // A capture for the case alone makes it possible to demand exactly one line below.
        test::LogCapture caseLog;
        // The second key is there so that the ring stays on. Without it a store with other content
        // would turn it off, and each case would have to expect that too.
        auto settings = loadedFrom({{c.key, c.stored}, {"cursor_indicator_enabled", true}});
        Settings expected;
        c.survives(expected);
        EXPECT_EQ(settings->values(), expected);
        ASSERT_EQ(caseLog.lines().size(), 1) << caseLog.lines().join('\n').toStdString();
        EXPECT_TRUE(caseLog.lines().front().startsWith(QString::fromLatin1(c.logLine)))
            << caseLog.lines().front().toStdString();
    }
}

TEST_F(SettingsTest, AStoreFileThatIsNotAnObjectStartsFromDefaultsAndIsKeptAside) {
    QFile f(storePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This is valid JSON, but an array. A store has to be an object, so the content is refused as
    // a whole.
    f.write("[\"inkvale.theme_mode\", \"dark\"]");
    f.close();
    auto settings = makeSettings();
    QSignalSpy changed(settings.get(), &SettingsState::changed);
    settings->loadSettings();
    EXPECT_TRUE(log.contains("Failed to read prefs file: "));
    // The cursor ring is on here as well: an unusable file counts as an empty store and not as one
    // that lacks the key.
    EXPECT_EQ(settings->values(), Settings{});

    // The first save is the moment that could destroy the old content. The new file gets the
    // theme, and the refused one must still be found under another name.
    settings->setThemeMode(AppThemeMode::dark);
    letStoreWrite();
    EXPECT_EQ(stored().value("theme_mode"), QJsonValue("dark"));
    EXPECT_EQ(QDir(dir.path()).entryList({"preferences.json.unreadable-*"}).size(), 1);
}

TEST_F(SettingsTest, WhatOneRunSavesTheNextReadsBackIdentically) {
    // Declared outside the block, because the first settings object has to be gone before the
    // second run begins.
    Settings saved;
    {
        auto settings = makeSettings();
        settings->loadSettings();
        settings->setDefaultColor(0xFF123456);
        settings->setQuickPaletteColor(2, 0xFFABCDEF);
        settings->setThemeMode(AppThemeMode::system);
        settings->setToolbarHorizontal(true);
        settings->setAccentColor(0xFFFB923C);
        settings->setCursorIndicatorEnabled(false);
        settings->setRememberContentAfterExit(true);
        settings->setMouseWheelToolGroup(true);
        settings->setStylusButtonEraser(false);
        settings->setInvertedStylusEraser(false);
        settings->setAutoOpenScreenshotPreview(false);
        settings->setShowScreenshotSnackbar(false);
        settings->setUseSeparateStrokeWidths(false);
        settings->setClearAnnotationsOnMinimize(true);
        // The style is set as well as the strength, so the stored form has to carry both. With the
        // default style only sigma is written.
        settings->setPrivacyEffect({22.5, PrivacyStyle::solid});
        settings->setStartOnLogin(true);
        settings->setSendCrashData(true);
        settings->setCheckForUpdatesOnStartup(false);
        settings->setBlurClearOnMinimize(true);
        settings->setBlurAllowUndoRedo(false);
        settings->setBlurAllowEraser(false);
        settings->setBlurAllowClearAll(false);
        settings->setWhiteboardColor(0xFF000000);
        settings->setScreenshotOutputMode(ScreenshotOutputMode::folder);
        settings->setScreenshotPath(QStringLiteral("/tmp/a folder/with \"quotes\""));
        settings->setToolEnabled(DrawingTool::blur, false);
        settings->setShortcut("clear", "Ctrl+Shift+Delete");
        settings->clearShortcut("undo");
        settings->toggleWhiteboardMonitorId("1");
        settings->saveStrokeWidths({{"freehand", 4}, {"line", 2.5}});
        // A negative, fractional coordinate, as on a display to the left of the main one, has to
        // come back unchanged.
        settings->setToolbarPosition({-1280.5, 12});
        saved = settings->values();
        EXPECT_EQ(login->registerCalls, 1) << "the log-in entry follows the switch at once";
    }
    // The end of the block destroyed the settings object and so wrote what was pending. No turn of
    // the event loop is needed here.
    const QByteArray firstFile = fileBytes();

    auto next = makeSettings();
    next->loadSettings();
    EXPECT_EQ(next->values(), saved);
    // Both runs share the fake entry, which the first run registered. Loading finds setting and
    // entry in agreement and makes no further call.
    EXPECT_EQ(login->registerCalls, 1) << "already there at the next start";
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();

    // Saving the loaded values again must give the same bytes, so no number or list may change its
    // written form from one run to the next.
    next->saveSettings();
    next.reset();
    EXPECT_EQ(fileBytes(), firstFile);
}

TEST_F(SettingsTest, StoredFormsOfTheTablesAndColours) {
    auto settings = makeSettings();
    settings->loadSettings();
    settings->saveSettings();
    letStoreWrite();
    const QJsonObject s = stored();
    // Lists and tables are stored as JSON text inside a string value, so spaces and the order of
    // fields count in these comparisons.
    EXPECT_EQ(s.value("quick_colors"), QJsonValue("[4280241880,4279599165,4294286859,4280229663]"));
    EXPECT_TRUE(
        s.value("tool_order").toString().startsWith(R"([{"tool":"cursor","name":"Cursor","enabled":true},)"));
    // The label is written along with the combination, but loading takes labels from the table and
    // ignores the stored one.
    EXPECT_TRUE(s.value("shortcuts")
                    .toString()
                    .contains(R"({"action":"undo","displayName":"Undo","keyCombo":"Ctrl+Z"})"));
    EXPECT_EQ(s.value("default_color").toInteger(), 0xFFDC2626);
    // The strength keeps its decimal part even when it is a whole number, and the default style
    // leaves no field of its own.
    EXPECT_EQ(s.value("privacy_effect"), QJsonValue(R"({"sigma":15.0})"));
    EXPECT_EQ(s.value("theme_mode"), QJsonValue("light"));
    EXPECT_EQ(s.value("whiteboardMonitorIds"), QJsonValue(QJsonArray{"all"}));
    EXPECT_FALSE(s.contains("screenshot_path")) << "no folder chosen: the key is removed";
    EXPECT_FALSE(s.contains("stroke_widths_by_tool"));
    // The two older keys are read when they are present, but a full save does not write them.
    EXPECT_FALSE(s.contains("whiteboardMonitorId"));
    EXPECT_FALSE(s.contains("blur_intensity"));
    EXPECT_EQ(s.value("keep_drawings_visible_on_collapse"), QJsonValue(false));
    // The total guards against keys that appear or vanish unnoticed. A new stored setting has to
    // raise this number.
    EXPECT_EQ(s.size(), 33);
}

TEST_F(SettingsTest, AnEmptyWidthMapDoesNotEraseTheStoredOne) {
    // The stored map could not be read, so memory holds none: a save must not replace the
    // user's widths with nothing.
    auto settings = loadedFrom({{"stroke_widths_by_tool", R"({"freehand":"9"})"}});
    // The width "9" is text and not a number, so the map is refused at loading and stays empty in
    // memory.
    ASSERT_TRUE(settings->values().strokeWidthsByTool.isEmpty());
    // Setting the folder and clearing it again leaves the value as it was, but makes the settings
    // save. That save is what could overwrite the stored widths.
    settings->setScreenshotPath(QStringLiteral("/shots"));
    settings->setScreenshotPath(std::nullopt);
    letStoreWrite();
    EXPECT_EQ(stored().value("stroke_widths_by_tool"), QJsonValue(R"({"freehand":"9"})"));
    EXPECT_FALSE(stored().contains("screenshot_path"));
}

TEST_F(SettingsTest, FactoryResetRemovesItsKeysAndTheNextStartShowsTheDefaults) {
    auto settings = makeSettings();
    settings->loadSettings();
    settings->setStylusButtonEraser(false);
    settings->setAutoOpenScreenshotPreview(false);
    settings->setBlurAllowEraser(false);
    settings->setShortcut("clear", "Delete");
    settings->setToolEnabled(DrawingTool::eraser, false);
    settings->setToolbarPosition({400, 300});
    settings->saveStrokeWidths({{"freehand", 4}});
    settings->setWhiteboardColor(0xFF101010);
    // From the default of all displays, this leaves a list with "0" alone.
    settings->toggleWhiteboardMonitorId("0");
    settings->setActiveSettingsTab(3);

    QSignalSpy changed(settings.get(), &SettingsState::changed);
    settings->resetFactoryDefaults();
    // One signal covers the whole reset, however many values it changes.
    EXPECT_EQ(changed.count(), 1);
    Settings expected;
    // After the reset the ring is off, unlike in a fresh object. The next start would give the
    // same result, because the store then holds other keys but none for the ring.
    expected.cursorIndicatorEnabled = false;
    expected.whiteboardColor = 0xFF101010; // the whiteboard keeps its settings
    expected.whiteboardMonitorIds = {"0"};
    expected.activeSettingsTab = 3;
    EXPECT_EQ(settings->values(), expected);
    settings.reset();

    // QJsonObject returns its keys sorted, so the expected list is in that order too. These five
    // are what a reset leaves in the store.
    EXPECT_EQ(QStringList(stored().keys()),
              QStringList({"auto_browser_mode", "enable_browser_extension", "show_browser_draw_tool",
                           "whiteboardColor", "whiteboardMonitorIds"}));
    auto next = makeSettings();
    next->loadSettings();
    // The settings tab survived the reset in memory only. It is never stored, so the next start
    // has -1 again.
    expected.activeSettingsTab = -1;
    EXPECT_EQ(next->values(), expected);
}

TEST_F(SettingsTest, SettersStoreAndNotifyOnlyForValidTargets) {
    auto settings = loadedFrom({{"quick_colors", "[1, 2]"}});
    // Anything still pending from loading is written first, so that the bytes taken as reference
    // cannot change for another reason.
    letStoreWrite();
    const QByteArray before = fileBytes();
    QSignalSpy changed(settings.get(), &SettingsState::changed);

    // With two slots only the indexes 0 and 1 are valid. Index 2 would be valid in the default
    // palette, so the check has to follow the actual size.
    settings->setQuickPaletteColor(2, 0xFF000000); // the palette has two slots
    settings->setQuickPaletteColor(4, 0xFF000000);
    settings->setQuickPaletteColor(-1, 0xFF000000);
    settings->setToolEnabled(DrawingTool::settingsTools, false); // not in the table
    settings->setShortcut("no_such_action", "Ctrl+Q");
    settings->clearShortcut("no_such_action");
    settings->setActiveSettingsTab(9);
    settings->triggerDisplayRefresh();
    letStoreWrite();
    // The two signals belong to the settings tab and the display refresh. The six calls with
    // invalid targets send none.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(settings->values().activeSettingsTab, 9);
    EXPECT_EQ(settings->values().displayRefreshCounter, 1);
    EXPECT_EQ(fileBytes(), before) << "invalid targets and transient fields never reach the store";

    settings->setToolbarPosition({77, 88});
    EXPECT_EQ(changed.count(), 2) << "the toolbar position is saved quietly";
    settings->setQuickPaletteColor(1, 0xFF0000FF);
    EXPECT_EQ(changed.count(), 3);
    letStoreWrite();
    // Only slot 1 changed: 0xFF0000FF is 4278190335, and the 1 in slot 0 stays.
    EXPECT_EQ(stored().value("quick_colors"), QJsonValue("[1,4278190335]"));
    EXPECT_EQ(stored().value("toolbar_position_x").toDouble(), 77);
}

TEST_F(SettingsTest, TogglingWhiteboardDisplays) {
    auto settings = makeSettings();
    settings->loadSettings();
    // Each step builds on the one before. From all displays, "1" gives a list of its own, "0" is
    // appended, a second "1" takes it out, and a second "0" would leave the list empty and so
    // returns to all. In the last step the entry for all displays replaces both single ones.
    const std::vector<std::pair<QString, QStringList>> steps{
        {"1", {"1"}}, {"0", {"1", "0"}}, {"1", {"0"}}, {"0", {all}},
        {"1", {"1"}}, {"0", {"1", "0"}}, {all, {all}},
    };
    for (const auto& [id, expected] : steps) {
        settings->toggleWhiteboardMonitorId(id);
        EXPECT_EQ(settings->values().whiteboardMonitorIds, expected) << id.toStdString();
    }
    letStoreWrite();
    EXPECT_EQ(stored().value("whiteboardMonitorIds"), QJsonValue(QJsonArray{"all"}));
}

TEST_F(SettingsTest, DarkModeFollowsTheModeAndForSystemThePlatform) {
    // Nothing is loaded here: setters and the dark mode question work on the defaults of a fresh
    // object.
    auto settings = makeSettings();
    // The platform is given the opposite brightness in the first two rows, which shows that it
    // counts only in system mode.
    const std::vector<std::tuple<AppThemeMode, Brightness, bool>> cases{
        {AppThemeMode::light, Brightness::dark, false},
        {AppThemeMode::dark, Brightness::light, true},
        {AppThemeMode::system, Brightness::dark, true},
        {AppThemeMode::system, Brightness::light, false},
    };
    for (const auto& [mode, platform, dark] : cases) {
        settings->setThemeMode(mode);
        EXPECT_EQ(settings->isDarkModeActive(platform), dark);
    }
}

TEST_F(SettingsTest, LoadingBringsTheLogInEntryInLineWithTheSetting) {
    struct Case {
        // The field registered is the state of the log-in entry before loading, and fail makes the
        // fake refuse.
        bool startOnLogin, registered, fail;
        int registers, unregisters;
        bool logs;
    };
    // A call is made only where setting and entry differ. In the last case the registration fails,
    // so the fake counts none and the error goes to the log.
    for (const Case& c : {Case{true, false, false, 1, 0, false}, Case{false, true, false, 0, 1, false},
                          Case{true, true, false, 0, 0, false}, Case{true, false, true, 0, 0, true}}) {
        // The new fake must be in place before loadedFrom(), which hands the current one to the
        // settings object.
        login = std::make_shared<FakeLoginRegistration>();
        login->registered = c.registered;
        login->fail = c.fail;
        test::LogCapture caseLog;
        auto settings = loadedFrom({{"start_on_login", c.startOnLogin}});
        EXPECT_EQ(login->registerCalls, c.registers);
        EXPECT_EQ(login->unregisterCalls, c.unregisters);
        EXPECT_EQ(caseLog.contains("Error syncing launch at startup: "), c.logs);
        // A failed registration does not switch the setting off: the user's choice stays, and a
        // later start can try again.
        EXPECT_EQ(settings->values().startOnLogin, c.startOnLogin);
    }
}

// The switch means what it shows at once, not only from the next start.
TEST_F(SettingsTest, SwitchingLaunchAtLogInWritesOrRemovesTheEntryAtOnce) {
    auto settings = loadedFrom({});
    ASSERT_FALSE(login->registered);
    settings->setStartOnLogin(true);
    EXPECT_TRUE(login->registered);
    settings->setStartOnLogin(false);
    EXPECT_FALSE(login->registered);
    settings->setStartOnLogin(true);
    settings->resetFactoryDefaults();
    EXPECT_FALSE(login->registered) << "a reset that turns it off removes the entry";
    // The two registrations come from switching on twice. Of the two removals, one is from
    // switching off and one from the reset.
    EXPECT_EQ(login->registerCalls, 2);
    EXPECT_EQ(login->unregisterCalls, 2);
}

TEST_F(SettingsTest, WithoutAStoreSettersStillWorkInMemory) {
    SettingsEnvironment env;
    // The function throws on every request, so loading and the later reset both meet the failure
    // and log it with different words.
    env.obtainStore = []() -> std::shared_ptr<PreferencesStore> { throw PlatformError("no home"); };
    SettingsState settings(std::move(env));
    QSignalSpy changed(&settings, &SettingsState::changed);
    settings.loadSettings();
    EXPECT_TRUE(log.contains("Error loading the preferences store: no home"));
    EXPECT_EQ(changed.count(), 0);

    // The change takes effect and is announced although there is nowhere to store it.
    settings.setAccentColor(0xFFC084FC);
    EXPECT_EQ(settings.values().accentColor, 0xFFC084FC);
    EXPECT_EQ(changed.count(), 1);

    // The reset asks for the store again and goes on without it, so the default accent colour
    // returns and one more signal is sent.
    settings.resetFactoryDefaults();
    EXPECT_TRUE(log.contains("Error getting the preferences store: no home"));
    EXPECT_EQ(settings.values().accentColor, 0xFF22D3EE);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SettingsTest, AStoreThatCannotBeReadIsNeitherAppliedNorOverwritten) {
    // The path exists but cannot be opened as a file, which differs from a first start, where
    // nothing is there.
    QDir().mkpath(storePath()); // a folder where the file should be
    auto settings = makeSettings();
    QSignalSpy changed(settings.get(), &SettingsState::changed);
    settings->loadSettings();
    EXPECT_TRUE(log.contains("Error loading the preferences store: "));
    EXPECT_EQ(changed.count(), 0);
    // The save has to move the folder out of the way before the new file can take its name.
    settings->setDefaultColor(0xFF000001);
    letStoreWrite();
    EXPECT_EQ(stored().value("default_color").toInteger(), 0xFF000001);
    // What was kept aside is a folder here, so the listing asks for folders, and it must be found
    // exactly once.
    EXPECT_EQ(QDir(dir.path()).entryList({"preferences.json.unreadable-*"}, QDir::Dirs).size(), 1);
}

TEST_F(SettingsTest, LoadingTwiceWithNothingChangedDoesNotNotifyAgain) {
    auto settings = loadedFrom({{"theme_mode", "dark"}});
    // Attached after the first load, so only the second one is counted.
    QSignalSpy changed(settings.get(), &SettingsState::changed);
    settings->loadSettings();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(SettingsTest, TheToolbarPositionAndTheWidthsWriteOnlyTheirOwnKeysQuietly) {
    auto settings = makeSettings();
    settings->loadSettings();
    QSignalSpy changed(settings.get(), &SettingsState::changed);
    settings->setToolbarPosition({15, -30.5});
    settings->saveStrokeWidths({{"freehand", 8}});
    // An explicit call with an empty map does store "{}". A general save with an empty map leaves
    // the stored widths alone.
    settings->saveStrokeWidths({});
    letStoreWrite();
    EXPECT_EQ(changed.count(), 0);
    // The whole object is compared: a save of all settings would have added the other keys with
    // their defaults.
    EXPECT_EQ(stored(), QJsonObject({{"toolbar_position_x", 15},
                                     {"toolbar_position_y", -30.5},
                                     {"stroke_widths_by_tool", "{}"}}));
    EXPECT_TRUE(settings->values().strokeWidthsByTool.isEmpty());
}

TEST_F(SettingsTest, TheFileReadDirectlyWinsOverTheStore) {
    QFile f(storePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file uses prefixed keys, while the map below uses bare ones. The two disagree on the
    // theme, and the file has a null where the map has a colour.
    f.write(R"({"inkvale.theme_mode": "system", "inkvale.accent_color": null})");
    f.close();
    auto store = std::make_shared<RecordingStore>();
    // The path leads the settings to the file, which they read themselves besides asking the store
    // for its values.
    store->path = storePath();
    store->values = {{"theme_mode", "dark"}, {"accent_color", 4294967295.0}, {"toolbar_horizontal", true}};
    SettingsEnvironment env;
    env.obtainStore = [store] { return store; };
    SettingsState settings(std::move(env));
    settings.loadSettings();
    EXPECT_EQ(settings.values().themeMode, AppThemeMode::system);
    EXPECT_EQ(settings.values().accentColor, 0xFFFFFFFF) << "a null in the file leaves the store's value";
    EXPECT_TRUE(settings.values().isToolbarHorizontal) << "keys only the store holds are read from it";
}

TEST_F(SettingsTest, AResetBeforeLoadingKeepsWhatTheResetLeavesAlone) {
    QFile f(storePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"inkvale.whiteboardColor": 123, "inkvale.theme_mode": "dark", "other.window": 1})");
    f.close();
    int obtained = 0;
    SettingsEnvironment env;
    // The store cannot be had while loading, and can by the time the user resets.
    env.obtainStore = [&]() -> std::shared_ptr<PreferencesStore> {
        // The first request, made while loading, fails. The second, made by the reset, gets a real
        // store over the same file.
        if (obtained++ == 0)
            throw PlatformError("busy");
        return std::make_shared<JsonPreferencesStore>(storePath());
    };
    {
        SettingsState settings(std::move(env));
        settings.loadSettings();
        // Memory holds only defaults at this point, so the whiteboard colour must be kept from the
        // file and not written from the values.
        settings.resetFactoryDefaults();
    }
    // The file is read directly, because stored() would cut eight characters off "other.window" as
    // well.
    const QJsonObject file = QJsonDocument::fromJson(fileBytes()).object();
    // The theme is removed as one of the reset's keys. The whiteboard colour and the key with a
    // foreign prefix are left as they were.
    EXPECT_EQ(file, QJsonObject({{"inkvale.whiteboardColor", 123}, {"other.window", 1}}));
}

} // namespace
} // namespace inkvale
