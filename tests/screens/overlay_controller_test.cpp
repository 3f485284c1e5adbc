/*
 * Drives an OverlayController from outside, through tray actions, hotkeys, display changes and its
 * public handlers, and checks what reaches the drawing, the settings and the window. Workspace and
 * settings are real, while window, hotkeys and displays are fakes whose recorded state the tests
 * read. Each test prepares settings first where start-up depends on them, then calls `mount`,
 * which builds the controller, sets it up and normally draws the first frame. Quitting runs
 * through lambdas that append to `steps`, so both the choice and the order of the shutdown steps
 * can be compared as a list.
 */
#include "models/settings_state.h"
#include "platform/fake/fake_display_facility.h"
#include "platform/fake/fake_global_hotkey_facility.h"
#include "platform/fake/fake_window_control.h"
#include "platform/json_preferences_store.h"
#include "screens/bridge_actions.h"
#include "screens/overlay_controller.h"
#include "services/multi_monitor_service.h"
#include "services/tray_service.h"
#include "services/websocket_bridge_service.h"
#include "support/qt_printers.h"
#include "support/state_fixture.h"

#include <QCoro/QCoroTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

using test::StateFixture;

// A single 1920 by 1080 display at the origin. The expected toolbar positions and window bounds
// further down are worked out from these numbers.
FakeDisplayFacility oneDisplay() {
    FakeDisplayFacility f;
    f.displays = {Display{.id = 1, .size = QSizeF(1920, 1080), .visiblePosition = QPointF(0, 0)}};
    f.primary = f.displays.front();
    return f;
}

// The controller over a real drawing and real settings, with the window, the quitting steps
// and the clock in the test's hands.
class OverlayControllerTest : public StateFixture {
protected:
    // Loads the settings but builds no controller, so a test can still change them, or replace
    // them altogether, before `mount` takes its reference.
    OverlayControllerTest() { settings = loadedSettings(); }

    // With `drawFirstFrame` false the controller stays set up but before its first frame, the
    // state in which a kept drawing has not been loaded yet. Otherwise the frame is drawn and
    // pending events are processed, so that work queued by the start gets its turn.
    void mount(ClickThroughTiming timing = {}, bool drawFirstFrame = true) {
        controller = std::make_unique<OverlayController>(OverlayEnvironment{
            .workspace = *workspace,
            .settings = *settings,
            .bridge = bridge,
            .window = window,
            .tray = TrayService::instance(),
            .hotkeys = hotkeyFacility,
            .displays = &displays,
            .frames = &frames,
            .rebuild = [this] { ++rebuilds; },
            .shutdown =
                ShutdownSteps{
                    .hideWindow = [this] { steps << QStringLiteral("hide"); },
                    .shouldSaveContent = [this] { return settings->values().rememberContentAfterExit; },
                    .saveContent = [this]() -> QCoro::Task<> {
                        steps << QStringLiteral("save");
                        // A real suspension, so a second close request can arrive while the save
                        // is under way. Logging "saved" after it shows whether the later steps
                        // waited for the end. The body reads `this` from the closure after
                        // resuming, so the closure has to outlive the save.
                        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
                        steps << QStringLiteral("saved");
                    },
                    .releaseLock = [this]() -> QCoro::Task<> {
                        steps << QStringLiteral("release");
                        // Makes the lambda a coroutine; without it the body would have to return a
                        // task object itself.
                        co_return;
                    },
                    .destroyWindow = [this] { steps << QStringLiteral("destroy"); },
                    .exitProcess = [this](int code) { steps << QStringLiteral("exit %1").arg(code); },
                },
            .clock = [this] { return nowUs; },
            .timing = timing,
        });
        controller->setUp();
        if (!drawFirstFrame)
            return;
        // The frame has to come before the event processing, since the work it starts is what the
        // events then carry on.
        frames.drawFrame();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<SettingsState> settings;
    WebSocketBridgeService bridge{39870};
    FakeWindowControl window;
    FakeGlobalHotkeyFacility hotkeyFacility;
    FakeDisplayFacility displayFacility = oneDisplay();
    // Must follow `displayFacility`, which it is constructed from: members are initialised in the
    // order they are declared.
    MultiMonitorService displays{displayFacility};
    // Comes after the services its environment refers to, so it is destroyed before them.
    std::unique_ptr<OverlayController> controller;
    QStringList steps;
    int rebuilds = 0;
};

// Each side listens to the other, so one change could bounce between them. The counter is
// connected after `mount` to leave out whatever the start itself changes, and a single pick must
// then raise it by exactly one.
TEST_F(OverlayControllerTest, ColourFollowsBetweenDrawingAndSettingsWithoutLooping) {
    mount();
    int settingsChanges = 0;
    QObject::connect(settings.get(), &SettingsState::changed, [&] { ++settingsChanges; });

    workspace->setColor(0xFF00AA00);
    EXPECT_EQ(settings->values().defaultColor, 0xFF00AA00u) << "the colour picked becomes the default";
    EXPECT_EQ(workspace->pen().currentColor(), 0xFF00AA00u);
    EXPECT_EQ(settingsChanges, 1) << "stored once, not echoed back and forth";

    settings->setDefaultColor(0xFF0000FFu);
    EXPECT_EQ(workspace->pen().currentColor(), 0xFF0000FFu) << "the settings' default colour is drawn with";
    EXPECT_EQ(settings->values().defaultColor, 0xFF0000FFu);
}

// A pick used to come back from the settings as a second pick: two history entries for a
// selected text, and four announcements of the drawing for one click.
TEST_F(OverlayControllerTest, AColourPickWithATextSelectedIsOneEntryAndOneAnnouncement) {
    mount();
    workspace->addTextElement(QStringLiteral("note"), {50, 50});
    const QString id = state().document().textElements()[0].id();
    const QRgb before = state().document().textElements()[0].color();
    workspace->document().setSelectedTextElement(id);
    // Taken after the text is added and selected, so the difference below is the colour pick
    // alone.
    const auto undoDepth = state().document().undoStack().size();
    int drawingChanges = 0;
    int settingsChanges = 0;
    QObject::connect(workspace.get(), &MultiWorkspaceState::changed, [&] { ++drawingChanges; });
    QObject::connect(settings.get(), &SettingsState::changed, [&] { ++settingsChanges; });

    workspace->setColor(0xFF00AA00);

    EXPECT_EQ(drawingChanges, 1);
    EXPECT_EQ(settingsChanges, 1);
    EXPECT_EQ(state().document().undoStack().size(), undoDepth + 1);
    EXPECT_EQ(state().document().textElements()[0].color(), 0xFF00AA00u);
    workspace->document().undo();
    EXPECT_EQ(state().document().textElements()[0].color(), before) << "one undo restores the old colour";
}

// Sets up a state a stray colour update would disturb: text "a" is selected, and the undo has put
// "b" on the redo stack. If a settings change applied the default colour again as a pick, the
// selected text would gain a history entry, as in the test above.
TEST_F(OverlayControllerTest, AnUnrelatedSettingLeavesTheDrawingAndItsHistoryAlone) {
    mount();
    workspace->addTextElement(QStringLiteral("a"), {50, 50});
    workspace->addTextElement(QStringLiteral("b"), {90, 90});
    workspace->document().undo();
    workspace->document().setSelectedTextElement(state().document().textElements()[0].id());
    // `auto` copies the stacks here, so these are snapshots and not views that would change along
    // with the document.
    const auto undo = state().document().undoStack();
    const auto redo = state().document().redoStack();
    const auto version = workspace->version();

    settings->setToolbarHorizontal(!settings->values().isToolbarHorizontal); // as the tray does
    settings->setCursorIndicatorEnabled(!settings->values().cursorIndicatorEnabled);

    EXPECT_EQ(state().document().undoStack(), undo);
    EXPECT_EQ(state().document().redoStack(), redo);
    EXPECT_EQ(workspace->version(), version);
}

// Guards the table in both directions that matter: its size, and that each id is also a configured
// shortcut. An id missing from the settings could not be bound to a key. A new action changes the
// count of 27 and needs its shortcut entry as well.
TEST_F(OverlayControllerTest, HotkeyActionTable) {
    mount();
    const auto& actions = controller->hotkeyActions();
    EXPECT_EQ(actions.size(), 27);
    for (const QString& id : actions.keys())
        EXPECT_TRUE(std::any_of(settings->values().shortcuts.begin(), settings->values().shortcuts.end(),
                                [&](const ShortcutConfig& s) { return s.action == id; }))
            << id.toStdString() << " is a shortcut action";

    workspace->setTool(DrawingTool::freehand);
    // Starting at 19 shows the upper limit: the first press reaches 20 and the second leaves it
    // there. Going down, 3 becomes 2.
    workspace->setStrokeWidth(19);
    actions.value("stroke_increase")();
    EXPECT_EQ(workspace->pen().currentStrokeWidth(), 20);
    actions.value("stroke_increase")();
    EXPECT_EQ(workspace->pen().currentStrokeWidth(), 20);
    workspace->setStrokeWidth(3);
    actions.value("stroke_decrease")();
    EXPECT_EQ(workspace->pen().currentStrokeWidth(), 2);

    actions.value("tool_laser")();
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::laserPointer);

    // Palette slots count from zero and the action names from one, so slot 0 belongs to `color_1`.
    settings->setQuickPaletteColor(0, 0xFF123456);
    actions.value("color_1")();
    EXPECT_EQ(workspace->pen().currentColor(), 0xFF123456u);
}

// The stored palette has two colours, written as decimal ARGB: 4278190335 is 0xFF0000FF and
// 4294901760 is 0xFFFF0000. `color_3` asks for slot 2, one past the end, and must leave the colour
// as it was instead of reading outside the list.
TEST_F(OverlayControllerTest, QuickColourBeyondThePaletteDoesNothing) {
    auto store = std::make_shared<JsonPreferencesStore>(dir.filePath(QStringLiteral("two/preferences.json")));
    store->setString(QStringLiteral("quick_colors"), QStringLiteral("[4278190335,4294901760]"));
    store->flush();
    // Replaced before `mount`, while no controller holds a reference to the old settings.
    settings = std::make_unique<SettingsState>(SettingsEnvironment{.obtainStore = [store] { return store; }});
    settings->loadSettings();
    mount();
    // Confirms that both colours were read. With a longer default palette in place the check below
    // would prove nothing.
    ASSERT_EQ(settings->values().quickColors.size(), 2);
    const QRgb before = workspace->pen().currentColor();
    controller->hotkeyActions().value("color_3")();
    EXPECT_EQ(workspace->pen().currentColor(), before);
}

TEST_F(OverlayControllerTest, TrayActions) {
    mount();
    workspace->setTool(DrawingTool::freehand);
    // Sent as a signal to show that `mount` connected the tray. The later actions call the handler
    // directly.
    emit TrayService::instance().action(TrayAction::appHidden);
    EXPECT_FALSE(workspace->pen().isDrawingMode()) << "hiding from the tray stops drawing";
    EXPECT_FALSE(controller->ui().isAppVisible);

    // Collapsed while the overlay is hidden, so the one click on the icon has two things to undo.
    workspace->toggleToolbarCollapse();
    ASSERT_TRUE(workspace->chrome().isToolbarCollapsed());
    controller->handleTrayAction(TrayAction::trayIconClick);
    EXPECT_FALSE(workspace->chrome().isToolbarCollapsed()) << "a click on the icon brings the toolbar back";
    EXPECT_TRUE(controller->ui().isAppVisible);
    EXPECT_FALSE(window.ignoresMouseEvents()) << "and primes the window for a pen";

    controller->handleTrayAction(TrayAction::toggleOrientation);
    EXPECT_TRUE(settings->values().isToolbarHorizontal);
    // Copies the current orientation into the tray service, which the menu can then show.
    controller->handleTrayAction(TrayAction::refreshTrayMenu);
    EXPECT_TRUE(TrayService::instance().isToolbarHorizontal());
}

TEST_F(OverlayControllerTest, ShortcutsFollowWhatTheOverlayIsDoing) {
    mount();
    // The presenter's toggle is always there; the rest come and go.
    const auto registered = [this] { return hotkeyFacility.registered.size() > 1; };
    const auto toggleHeld = [this] {
        // The fake lists Alt as "Opt", whereas `press` in the next test is given the same
        // combination spelled with "Alt".
        return hotkeyFacility.registeredTexts().contains(QStringLiteral("Ctrl+Opt+Shift+D"));
    };
    EXPECT_TRUE(toggleHeld());
    EXPECT_FALSE(registered()) << "the cursor tool away from the toolbar";
    workspace->setTool(DrawingTool::freehand);
    EXPECT_TRUE(registered());
    EXPECT_TRUE(hotkeyFacility.press(QStringLiteral("m")));
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::magnifier);

    workspace->setTool(DrawingTool::text);
    // The text tool alone keeps the shortcuts; it is the open text entry that must release them,
    // or single-letter bindings such as "m" would swallow what is being typed.
    workspace->chrome().setTextEntryActive(true);
    EXPECT_FALSE(registered()) << "typing into a text box";
    workspace->chrome().setTextEntryActive(false);
    EXPECT_TRUE(registered());

    controller->clickThrough().onWindowBlur();
    EXPECT_FALSE(registered()) << "another program has the focus";
    controller->clickThrough().onWindowFocus();
    EXPECT_TRUE(registered());

    settings->setShortcut(QStringLiteral("tool_magnifier"), QStringLiteral("F7"));
    EXPECT_TRUE(hotkeyFacility.press(QStringLiteral("F7"))) << "an edited shortcut applies at once";
    EXPECT_FALSE(hotkeyFacility.press(QStringLiteral("m")));

    controller->handleTrayAction(TrayAction::appHidden);
    EXPECT_FALSE(registered());
    EXPECT_TRUE(toggleHeld()) << "hidden, the toggle brings the overlay back";
    controller->handleTrayAction(TrayAction::appShown);
    // Hiding stopped the drawing, so a drawing tool has to be chosen again before the scoped
    // shortcuts return.
    workspace->setTool(DrawingTool::freehand);
    EXPECT_TRUE(registered());
    // Unlike hiding, disposal gives up the toggle too.
    controller->dispose();
    EXPECT_TRUE(hotkeyFacility.registered.isEmpty()) << "the screen going away lets every shortcut go";
}

// With the slides focused no scoped shortcut is held, but the presenter's toggle is: it picks
// up the pen and puts it down again, and brings a hidden overlay back drawing.
TEST_F(OverlayControllerTest, TheToggleWorksFromAnywhereAndBringsAHiddenOverlayBack) {
    mount();
    controller->clickThrough().onWindowBlur(); // another program has the focus
    EXPECT_EQ(hotkeyFacility.registeredTexts(), QStringList{"Ctrl+Opt+Shift+D"});
    EXPECT_TRUE(hotkeyFacility.press(QStringLiteral("Ctrl+Alt+Shift+D")));
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::freehand);
    EXPECT_TRUE(hotkeyFacility.press(QStringLiteral("Ctrl+Alt+Shift+D")));
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::cursor);

    emit TrayService::instance().action(TrayAction::appHidden);
    ASSERT_FALSE(controller->ui().isAppVisible);
    // The overlay has to be shown before drawing can start, and that may finish after the key
    // press returns, hence the wait below.
    EXPECT_TRUE(hotkeyFacility.press(QStringLiteral("Ctrl+Alt+Shift+D")));
    // Shown the tray's way first (no window is attached to the tray here), then drawing.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return workspace->pen().currentTool() == DrawingTool::freehand; }, 1000));
    EXPECT_TRUE(workspace->pen().isDrawingMode());

    // Even the toggle is let go here, because a registered combination would fire instead of
    // reaching the row that wants to record it.
    controller->onShortcutRecordingChanged(true);
    EXPECT_TRUE(hotkeyFacility.registered.isEmpty()) << "a row recording must see every key";
    controller->onShortcutRecordingChanged(false);
    EXPECT_TRUE(hotkeyFacility.registeredTexts().contains(QStringLiteral("Ctrl+Opt+Shift+D")));
}

// Grown past the display's edge, or let go there, the toolbar comes back whole, and the place
// it ends at is kept for the next start. While the hand drags it, the hand decides.
TEST_F(OverlayControllerTest, TheToolbarIsKeptWholeOnADisplayAfterItGrowsOrADragEnds) {
    mount();
    workspace->chrome().setToolbarPosition({1900, 20});
    // The right edge allows 1920 - 560 = 1360 for x. The height of 44 fits below y = 20, so y
    // stays.
    controller->onToolbarSizeChanged({560, 44});
    EXPECT_EQ(workspace->chrome().toolbarPosition(), QPointF(1360, 20));
    EXPECT_EQ(settings->values().toolbarPosition, QPointF(1360, 20));

    workspace->chrome().setDraggingToolbar(true);
    workspace->chrome().setToolbarPosition({1910, 1075});
    // The new size is remembered during the drag although the position is left alone. When the
    // drag ends it gives x = 1920 - 44 = 1876 and y = 1080 - 620 = 460.
    controller->onToolbarSizeChanged({44, 620});
    EXPECT_EQ(workspace->chrome().toolbarPosition(), QPointF(1910, 1075)) << "not while dragged";
    workspace->chrome().setDraggingToolbar(false);
    controller->onToolbarDragEnded();
    EXPECT_EQ(workspace->chrome().toolbarPosition(), QPointF(1876, 460));
    EXPECT_EQ(settings->values().toolbarPosition, QPointF(1876, 460));
}

TEST_F(OverlayControllerTest, TheTraysHideToolbarKeepsTheDrawingWhenTheSettingSaysSo) {
    mount();
    settings->setKeepDrawingsOnCollapse(true);
    controller->handleTrayAction(TrayAction::toggleToolbar);
    EXPECT_TRUE(workspace->chrome().isToolbarCollapsed());
    EXPECT_TRUE(workspace->chrome().areDrawingsVisible());
    // Expands the toolbar again, so the next toggle is once more a collapse, this time with the
    // setting off.
    controller->handleTrayAction(TrayAction::toggleToolbar);
    settings->setKeepDrawingsOnCollapse(false);
    controller->handleTrayAction(TrayAction::toggleToolbar);
    EXPECT_FALSE(workspace->chrome().areDrawingsVisible()) << "off by default, as before";
}

TEST_F(OverlayControllerTest, OpeningSettingsSwitchesToTheCursor) {
    mount();
    workspace->setTool(DrawingTool::arrow);
    controller->handleTrayAction(TrayAction::openSettings);
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::cursor);
    EXPECT_TRUE(controller->ui().isSettingsOpen);
    EXPECT_EQ(controller->ui().settingsInitialTab, 0);
    EXPECT_GT(rebuilds, 0);
}

// Closing the panel has to clear the hover by itself, since no leave event is sent here. A hover
// flag left set would keep the window catching clicks meant for the programs below it.
TEST_F(OverlayControllerTest, ClosingSettingsGivesThePointerBack) {
    mount();
    controller->openSettingsTab(0);
    controller->onSettingsPositionChanged(QPointF(600, 250));
    controller->onSettingsHoverEnter();
    EXPECT_TRUE(controller->ui().isPointerOverUi);
    EXPECT_FALSE(window.ignoresMouseEvents()) << "the window takes the pointer over the panel";
    controller->onSettingsPopupOpened();
    controller->onSettingsPopupClosed();
    // One popup was opened and two closes arrive, so the count has to stop at zero.
    controller->onSettingsPopupClosed();
    EXPECT_EQ(controller->ui().openPopupCount, 0) << "an extra close never counts below nothing";

    const int before = rebuilds;
    controller->onSettingsClosed();
    EXPECT_FALSE(controller->ui().isSettingsOpen);
    EXPECT_FALSE(controller->ui().isPointerOverUi);
    EXPECT_GT(rebuilds, before);
    EXPECT_TRUE(window.ignoresMouseEvents()) << "clicks reach the windows beneath again";
}

// The tool is held back only when the settings are open and showing tab 4. The stored tab alone is
// not enough, because it stays 4 after the window closes.
TEST_F(OverlayControllerTest, WhiteboardKeepsTheToolOnlyWhileItsSettingsTabShows) {
    mount();
    controller->openSettingsTab(4);
    settings->setActiveSettingsTab(4);
    controller->toggleWhiteboard();
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::cursor) << "the user is choosing the board's look";
    // Switches the board off again, so the toggle after closing turns it on just as the first one
    // did.
    controller->toggleWhiteboard();

    controller->onSettingsClosed();
    ASSERT_EQ(settings->values().activeSettingsTab, 4) << "closing keeps the last tab";
    controller->toggleWhiteboard();
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::freehand) << "a closed window holds nothing back";
}

TEST_F(OverlayControllerTest, LocateToolbarCentresAndKeepsThePlace) {
    settings->setToolbarHorizontal(true);
    mount();
    controller->handleTrayAction(TrayAction::locateToolbar);
    // No size has been reported yet, so an assumed one is centred. The result fits 500 by 44:
    // (1920 - 500) / 2 = 710 and (1080 - 44) / 2 = 518.
    EXPECT_EQ(state().chrome().toolbarPosition(), QPointF(710, 518));
    EXPECT_EQ(settings->values().toolbarPosition, QPointF(710, 518));
    EXPECT_TRUE(state().chrome().isLocating());
}

// Needs no controller: the callbacks work on the workspace directly, with one function to open a
// settings tab and one that tells whether the screen still exists. Tool names must match exactly,
// so "Laser" is logged and the tool in hand stays.
TEST_F(OverlayControllerTest, BridgeMessagesDriveTheDrawing) {
    bool mounted = true;
    QList<int> tabs;
    auto callbacks = makeBridgeActions(
        *workspace, [&](int tab) { tabs << tab; }, [&] { return mounted; });
    callbacks.onToolChange(QStringLiteral("laserPointer"));
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::laserPointer);
    callbacks.onToolChange(QStringLiteral("Laser"));
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::laserPointer);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("[OverlayScreen] Unknown tool from extension: Laser")));
    callbacks.onToolChange(QStringLiteral("undo"));
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::laserPointer) << "an action is no tool to hold";
    EXPECT_TRUE(log.lines().contains(QStringLiteral("[OverlayScreen] Unknown tool from extension: undo")));
    callbacks.onToolChange(QStringLiteral("blur"));
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::blur);
    callbacks.onToolChange(QStringLiteral("laserPointer"));
    // The colour arrives as an ARGB number. 4278190335 is 0xFF0000FF, too large for a signed
    // 32-bit integer, hence the wide literal.
    callbacks.onColorChange(4278190335LL);
    EXPECT_EQ(workspace->pen().currentColor(), 0xFF0000FFu);
    callbacks.onOpenSettings();
    EXPECT_EQ(tabs, QList<int>{0});

    // The lambda captured `mounted` by reference, so the callbacks already made see the change at
    // their next call.
    mounted = false;
    callbacks.onToolChange(QStringLiteral("freehand"));
    callbacks.onUndo();
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::laserPointer)
        << "nothing happens once the screen is gone";
}

TEST_F(OverlayControllerTest, CloseRequestSavesFirstAndQuitsOnce) {
    settings->setRememberContentAfterExit(true);
    mount();
    // A QCoro task starts running when called, so this has already reached the wait inside the
    // save by the time the second request comes.
    auto first = controller->onWindowClose();
    auto second = controller->onWindowClose(); // SIGTERM arriving during the save
    EXPECT_TRUE(second.isReady()) << "the second request returns at once";
    // Waiting runs the event loop, which the timer inside the save needs in order to fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isReady(); }, 2000));
    EXPECT_EQ(steps, (QStringList{"hide", "save", "saved", "release", "destroy", "exit 0"}));
}

// Saving is switched on, yet no "save" may appear. Before the first frame the workspace is still
// empty, and writing it out would replace the kept drawing with nothing. The remaining steps run
// as usual.
TEST_F(OverlayControllerTest, QuittingBeforeTheKeptDrawingIsLoadedDoesNotSaveOverIt) {
    settings->setRememberContentAfterExit(true);
    mount({}, false);
    auto done = controller->onWindowClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isReady(); }, 2000));
    EXPECT_EQ(steps, (QStringList{"hide", "release", "destroy", "exit 0"}));
}

// A kept privacy region needs a fresh still of the desktop, which a desktop's portal may hold
// until the user allows it: the drawing is taken in by then, and quitting saves it.
TEST_F(OverlayControllerTest, QuittingWhileTheLoadedRegionsWaitForTheirStillSavesTheDrawing) {
    workspace->document().addBlurRegion(BlurRegion{QStringLiteral("r1"), {5, 5, 60, 45}, {9}});
    auto saved = workspace->saveContent();
    // The file must be complete before `clearAll`, so that the region can come back only by
    // loading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isReady(); }, 2000));
    workspace->clearAll();
    settings->setRememberContentAfterExit(true);
    // Set before `mount`, because loading the kept region is what asks for the still.
    capture.holdCaptures = true;
    mount();
    // Either kind of capture will do; what matters is that loading has got as far as the request
    // and is now held there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.imageCaptures + capture.fileCaptures > 0; }, 2000));
    EXPECT_FALSE(controller->isInitialized());
    drawStroke(DrawingTool::freehand, {{1, 1}, {40, 40}});
    auto done = controller->onWindowClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isReady(); }, 2000));
    EXPECT_TRUE(steps.contains(QStringLiteral("save"))) << steps.join(' ').toStdString();
    // Lets the held capture finish, so it is not left pending when the test ends.
    capture.release();
}

// With saving off in the loaded settings, neither "save" nor "release" is logged. A window close
// does log "release" even when it skips the save, so the two ways out differ in more than the
// saving.
TEST_F(OverlayControllerTest, TrayExitSkipsTheSaveWhenNotWantedAndKeepsTheLock) {
    mount();
    auto done = controller->exitFromTray();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isReady(); }, 2000));
    EXPECT_EQ(steps, (QStringList{"hide", "destroy", "exit 0"}));
}

TEST_F(OverlayControllerTest, FirstFrameAppliesTheSettingsAndLoadsAKeptDrawing) {
    drawStroke(DrawingTool::freehand, {{1, 1}, {40, 40}});
    auto saved = workspace->saveContent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isReady(); }, 2000));
    ASSERT_TRUE(QFile::exists(contentPath()));
    workspace->clearAll();
    // Both settings are made before `mount`, since the first frame is when they are applied. The
    // workspace was cleared above, so the one stroke found afterwards came from the file.
    settings->setRememberContentAfterExit(true);
    settings->setDefaultColor(0xFF112233);
    mount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->isInitialized(); }, 2000));
    EXPECT_EQ(workspace->document().strokes().size(), 1);
    EXPECT_EQ(workspace->pen().currentColor(), 0xFF112233u);
}

TEST_F(OverlayControllerTest, ToolbarMenusKeepTheWindowTakingInputUntilTheLastCloses) {
    mount();
    // With the cursor tool the window lets the mouse through, so a change in that state below
    // comes from the menus.
    workspace->setTool(DrawingTool::cursor);
    ASSERT_TRUE(window.ignoresMouseEvents());
    const int rebuildsBefore = rebuilds;

    controller->onToolbarMenuOpened();
    // Menus are counted, not flagged, because the next one may open before the last has reported
    // its close. After two opens and one close the count is 1 and the window must still take
    // input.
    controller->onToolbarMenuOpened(); // the colour dialog opened from a closing panel
    controller->onToolbarMenuClosed();
    EXPECT_FALSE(window.ignoresMouseEvents()) << "one menu is still open";
    controller->onToolbarMenuClosed();
    controller->onToolbarMenuClosed(); // one close too many must not go below zero
    EXPECT_EQ(controller->ui().openPopupCount, 0);
    EXPECT_TRUE(window.ignoresMouseEvents());
    controller->onToolbarMenuOpened();
    EXPECT_FALSE(window.ignoresMouseEvents()) << "a count stuck below zero would hide this menu";

    controller->onToolbarSizeChanged(QSizeF(640, 46));
    EXPECT_EQ(controller->ui().toolbarSize, QSizeF(640, 46));
    EXPECT_EQ(rebuilds, rebuildsBefore) << "neither a menu nor a size rebuilds the screen";
}

// The window covers the rectangle enclosing all displays. With the projector to the left, x runs
// from -1280 to 1920, which is 3200 wide, and the height is the larger of 1080 and 1024.
TEST_F(OverlayControllerTest, TheOverlayCoversADisplayPluggedInOrTakenAway) {
    mount();
    const Display projector{.id = 2, .size = QSizeF(1280, 1024), .visiblePosition = QPointF(-1280, 0)};
    displayFacility.displays.append(projector);
    // The fake's list is edited first and announced afterwards, so the listeners read the new set
    // of displays.
    displayFacility.notifyChanged();
    EXPECT_EQ(window.bounds, QRect(-1280, 0, 3200, 1080));

    displayFacility.displays.removeLast();
    displayFacility.notifyChanged();
    EXPECT_EQ(window.bounds, QRect(0, 0, 1920, 1080));
}

TEST_F(OverlayControllerTest, ToolbarLeftOnAnUnpluggedDisplayComesBack) {
    // Added before `mount`, so the second display, spanning x from 1920 to 3200, is known when the
    // stored position is checked at start.
    displayFacility.displays.append(
        Display{.id = 2, .size = QSizeF(1280, 1024), .visiblePosition = QPointF(1920, 0)});
    settings->setToolbarPosition(QPointF(2500, 400));
    mount();
    EXPECT_EQ(workspace->chrome().toolbarPosition(), QPointF(2500, 400)) << "its display is there";

    displayFacility.displays.removeLast();
    displayFacility.notifyChanged();

    // Brought back by the smallest move: x becomes 1920 - 44 = 1876, while y = 400 already fits
    // and stays.
    EXPECT_EQ(workspace->chrome().toolbarPosition(), QPointF(1876, 400));
    EXPECT_EQ(settings->values().toolbarPosition, QPointF(1876, 400)) << "and a restart finds it there";

    // Off the display on both axes: x = -900 is raised to 0, and y = 2000 is lowered to 1080 - 44
    // = 1036.
    settings->setToolbarPosition(QPointF(-900, 2000));
    // Destroys the old controller first; otherwise the new one would be constructed while the old
    // was still attached to the same services.
    controller.reset();
    mount();
    EXPECT_EQ(workspace->chrome().toolbarPosition(), QPointF(0, 1036)) << "moved at start too";
}

} // namespace
} // namespace inkvale
