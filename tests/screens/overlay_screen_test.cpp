/*
 * Runs the overlay screen inside its window, with fakes in place of the displays, the global
 * hotkeys and the window control. Tests push state in through the workspace, the controller,
 * window signals or simulated mouse events, then read the result from the widgets, the
 * controller's UI state or the fakes' records. Much of the reaction arrives through the event
 * loop, so many checks wait first; those made straight after a call require the change to be
 * immediate. The paint and blur tests compare counters with a baseline taken once the screen has
 * settled, so the baseline has to stay after the waits.
 */
#include "models/settings_state.h"
#include "platform/fake/fake_display_facility.h"
#include "platform/fake/fake_global_hotkey_facility.h"
#include "platform/fake/fake_window_control.h"
#include "platform/json_preferences_store.h"
#include "screens/overlay_screen.h"
#include "screens/overlay_window.h"
#include "services/multi_monitor_service.h"
#include "services/tray_service.h"
#include "services/websocket_bridge_service.h"
#include "support/qt_printers.h"
#include "support/state_fixture.h"
#include "ui/drawing_canvas.h"
#include "ui/settings/settings_window.h"
#include "ui/toolbar/floating_toolbar.h"
#include "ui/toolbar/toolbar_handle.h"
#include "ui/toolbar/toolbar_items.h"
#include "ui/whiteboard_background.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

// The real screen in a real window, on the offscreen platform.
class OverlayScreenTest : public test::StateFixture {
protected:
    // The settings, display and window size are in place before the screen is built, since it
    // receives them in its environment. The shut-down step merely counts, so a test can see that
    // it ran while the window stays visible.
    OverlayScreenTest() {
        settings = loadedSettings();
        displayFacility.displays = {
            Display{.id = 1, .size = QSizeF(800, 600), .visiblePosition = QPointF(0, 0)}};
        window.resize(800, 600);
        screen = new OverlayScreen(
            OverlayScreenEnvironment{
                .workspace = *workspace,
                .settings = *settings,
                .bridge = bridge,
                .windowControl = control,
                .tray = TrayService::instance(),
                .hotkeys = hotkeyFacility,
                .displays = displays,
                .shutdown = ShutdownSteps{.hideWindow = [this] { ++hides; }},
                .clock = [this] { return nowUs; },
            },
            &window, &window);
        window.setScreen(screen);
    }

    std::unique_ptr<SettingsState> settings;
    FakeDisplayFacility displayFacility;
    // Built on the fake facility, so it has to be declared after it.
    MultiMonitorService displays{displayFacility};
    WebSocketBridgeService bridge{39871};
    FakeWindowControl control;
    FakeGlobalHotkeyFacility hotkeyFacility;
    // Declared after the services, so it is destroyed before them; keep that order when adding
    // members.
    OverlayWindow window;
    // A plain pointer that the fixture does not delete itself. It is set in the constructor body,
    // when the members above exist.
    OverlayScreen* screen = nullptr;
    int hides = 0;
};

TEST_F(OverlayScreenTest, StacksTheWhiteboardBeneathTheCanvasOverTheWholeWindow) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Qt keeps sibling widgets in stacking order in this list, the lowest first, so comparing
    // positions tells which one covers the other.
    const auto children = screen->children();
    EXPECT_LT(children.indexOf(screen->whiteboard()), children.indexOf(screen->canvas()));
    EXPECT_EQ(screen->canvas()->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(screen->whiteboard()->geometry(), QRect(0, 0, 800, 600));

    // No events are processed between the toggle and the check, so the widget has to follow the
    // workspace at once.
    workspace->toggleWhiteboardMode(false);
    EXPECT_TRUE(screen->whiteboard()->isActive());
}

TEST_F(OverlayScreenTest, TheDesktopsCloseRequestGoesToTheControllerNotTheWindow) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // close() returns false when the close event was ignored.
    EXPECT_FALSE(window.close()) << "the window refuses to close by itself";
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(hides, 1) << "the controller's shut-down ran instead";
}

TEST_F(OverlayScreenTest, ShowingTheWindowLetsThePointerThroughFromTheStart) {
    // The setup is a coroutine that runs up to its first wait before returning, so the calls
    // checked next were made before any event was processed. The rest of it needs the event loop,
    // which qWaitFor turns.
    auto setup = window.runSetup(QRect(0, 0, 800, 600), control);
    ASSERT_FALSE(control.ignoreCalls.isEmpty());
    EXPECT_TRUE(control.ignoreCalls.first()) << "click-through before the first frame";
    EXPECT_EQ(control.showCalls, 1);
    EXPECT_EQ(control.focusCalls, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return setup.isReady(); }, 2000));
    EXPECT_TRUE(control.ignoreCalls.last());
}

TEST_F(OverlayScreenTest, TheEndOfSetUpDoesNotOutvoteTheOverlay) {
    // The pointer rests on the toolbar while the window is being set up.
    control.cursor = QPoint(30, 30);
    // Polling by hand makes the overlay notice the cursor now, so it already wants the click
    // before the setup begins.
    screen->controller().clickThrough().pollPointerOverPanels();
    ASSERT_FALSE(control.ignoresMouseEvents());
    auto setup = window.runSetup(QRect(0, 0, 800, 600), control);
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup.isReady(); }, 2000));
    // Gives work still queued when the setup finished a chance to run; a late switch back to
    // click-through would show up here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(control.ignoresMouseEvents()) << "the toolbar under the pointer still takes the click";
}

TEST_F(OverlayScreenTest, AFocusTheDesktopRefusedAtStartIsNotBelieved) {
    // Focus-stealing prevention: the focus asked for stays with another program, and no focus
    // event says so.
    control.active = false;
    auto setup = window.runSetup(QRect(0, 0, 800, 600), control);
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup.isReady(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->controller().ui().isWindowFocused);

    // A drawing tool is picked first, so that the missing focus is the one thing holding the bare
    // keys back; the same keys appear below as soon as the focus arrives.
    workspace->setTool(DrawingTool::freehand);
    EXPECT_EQ(hotkeyFacility.registeredTexts(), QStringList{"Ctrl+Opt+Shift+D"})
        << "keys such as a bare m stay with the focused program; only the presenter's toggle is held";

    emit window.focused(); // the user clicks the overlay
    EXPECT_TRUE(screen->controller().ui().isWindowFocused);
    EXPECT_TRUE(hotkeyFacility.registeredTexts().contains(QStringLiteral("M")));
}

// Counts the paint events of a widget and everything inside it, children made later included,
// and those among them that repaint part of `watched` (in the coordinates of root's parent).
class PaintCounter : public QObject {
public:
    // The root needs a parent, because the painted areas are mapped into the parent's coordinates.
    // Those are the coordinates a sibling's geometry() uses, so the toolbar's rectangle can be
    // passed as it is. Without a watched rectangle, paintsOfWatched stays 0.
    PaintCounter(QWidget* root, QRect watched = {}) : m_root(root), m_watched(watched) { watch(root); }
    int paints = 0;
    int paintsOfWatched = 0;

protected:
    // Observes only: the event is passed on to the base class, which does not swallow it, so
    // painting goes ahead as usual.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // The cast holds because the filter is installed on widgets alone.
            auto* widget = static_cast<QWidget*>(object);
            // The event's region is relative to the widget being painted, so it is moved by that
            // widget's origin. A child at (10, 20) in the root that paints its own corner is
            // counted at (10, 20) plus the root's position.
            const QRegion area = static_cast<QPaintEvent*>(event)->region().translated(
                widget->mapTo(m_root->parentWidget(), QPoint(0, 0)));
            if (area.intersects(m_watched))
                ++paintsOfWatched;
        } else if (event->type() == QEvent::ChildAdded) {
            // The new child gets the filter too, so widgets it creates later announce themselves
            // here in turn. Children that are not widgets are skipped.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                watch(child);
        }
        return QObject::eventFilter(object, event);
    }

private:
    void watch(QWidget* widget) {
        // Installing the same filter twice on an object does not make it run twice, so a widget
        // reached by two routes is still counted once.
        widget->installEventFilter(this);
        // findChildren searches the whole tree below the widget, not just its direct children.
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    QWidget* m_root;
    QRect m_watched;
};

TEST_F(OverlayScreenTest, HoveringAndRebuildingTheToolbarNeverRepaintsTheCanvas) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FloatingToolbar* toolbar = screen->toolbar();
    ASSERT_NE(toolbar, nullptr);
    // Something drawn right under the toolbar, so that a repaint below it would have work to do.
    drawStroke(DrawingTool::freehand, {{10, 60}, {60, 300}, {30, 500}});
    workspace->setTool(DrawingTool::cursor);
    const auto pointAt = [&](QWidget* widget) { return widget->mapTo(&window, widget->rect().center()); };
    // The pointer starts on the handle and the screen gets time to settle, so the first paints and
    // the stroke's own blur fall before the counters begin.
    QTest::mouseMove(&window, pointAt(toolbar->handle()));
    QTest::qWait(100);

    // A menu that opens on hover may repaint the canvas beside the toolbar; under it, nothing may.
    PaintCounter canvas(screen->canvas(), toolbar->geometry());
    PaintCounter board(screen->whiteboard(), toolbar->geometry());
    PaintCounter frame(toolbar);
    // Taken before the hovering and compared at the very end, so it covers both the hovering and
    // the rebuilding.
    const int blurs = toolbar->backdropRenderCount();
    int hovered = 0;
    for (QWidget* item : toolbar->itemWidgets()) {
        if (item->width() < 10)
            continue; // dividers and the spacer
        QTest::mouseMove(&window, pointAt(item));
        QTest::qWait(5);
        ++hovered;
    }
    QTest::qWait(50);
    // Guards the zero counts below: with few or no items hovered they would pass without proving
    // anything.
    EXPECT_GT(hovered, 15);
    EXPECT_GT(frame.paints, 0) << "the buttons did repaint their hover highlight";
    EXPECT_EQ(canvas.paintsOfWatched, 0) << "hovering";
    EXPECT_EQ(board.paintsOfWatched, 0);
    std::printf("hovering %d items: %d paint events of the canvas and its layers, %d of the board, "
                "none under the toolbar (%d of the toolbar itself)\n",
                hovered, canvas.paints, board.paints, frame.paints);
    // The width panel that hovering opened stays until the pointer leaves the panel; the next
    // button the pointer reaches closes it, as this does.
    toolbar->menus().closeAllMenus();
    QTest::mouseMove(&window, pointAt(toolbar->handle()));
    QTest::qWait(100);
    // Fresh baselines, because opening and closing menus may have painted the canvas beside the
    // toolbar. From here on the rule is stricter: no paint of the canvas or the board at all,
    // wherever it lies.
    const int canvasPaintsBefore = canvas.paints;
    const int boardPaintsBefore = board.paints;

    const int framePaintsBefore = frame.paints;
    // The four changes below are spaced by waits so that they are not merged into one refresh; at
    // least four more refreshes are expected.
    const int refreshes = toolbar->refreshCount();
    workspace->setTool(DrawingTool::eraser);
    QTest::qWait(20);
    workspace->setColor(0xFF1F4ED8);
    QTest::qWait(20);
    workspace->setStrokeWidth(20);
    QTest::qWait(20);
    workspace->setTool(DrawingTool::highlighter);
    QTest::qWait(400); // the border's fade included
    EXPECT_GE(toolbar->refreshCount(), refreshes + 4);
    EXPECT_GT(frame.paints, framePaintsBefore);
    EXPECT_EQ(canvas.paints, canvasPaintsBefore) << "rebuilding";
    EXPECT_EQ(board.paints, boardPaintsBefore);
    EXPECT_EQ(toolbar->backdropRenderCount(), blurs) << "nothing beneath changed: no blur again";
}

TEST_F(OverlayScreenTest, AStrokeDrawnBesideTheToolbarBlursWhatLiesBeneathOnceWhenItEnds) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FloatingToolbar* toolbar = screen->toolbar();
    ASSERT_NE(toolbar, nullptr);
    QTest::qWait(50);
    const int blurs = toolbar->backdropRenderCount();

    // Along the toolbar's edge, within the blur's reach, one sample at a time as a hand draws.
    const int x = toolbar->geometry().right() + 10;
    workspace->setTool(DrawingTool::freehand);
    workspace->startStroke(QPointF(x, 40));
    // The 120 samples go from y = 41 to y = 398. The wait after each lets paints happen, so a blur
    // per sample would show in the count.
    for (int y = 41; y < 400; y += 3) {
        workspace->addPointToStroke(QPointF(x, y));
        QTest::qWait(1);
    }
    QTest::qWait(50);
    EXPECT_EQ(toolbar->backdropRenderCount(), blurs) << "the stroke in progress is not beneath the toolbar";
    workspace->endStroke();
    QTest::qWait(50);
    EXPECT_EQ(toolbar->backdropRenderCount(), blurs + 1) << "the finished stroke is, once";
}

TEST_F(OverlayScreenTest, TheTraysSettingsShowsTheWindowAndItsCloseButtonRemovesIt) {
    // The settings window is centred on the primary display, so the fake needs one.
    displayFacility.primary = displayFacility.displays.front();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    OverlayController& c = screen->controller();
    c.handleTrayAction(TrayAction::openSettings);
    ASSERT_NE(screen->settingsWindow(), nullptr);
    // A QPointer turns null when the window is deleted, which is how the test sees the removal
    // without touching a dangling pointer.
    QPointer<SettingsWindow> settingsWindow = screen->settingsWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settingsWindow->isVisible(); }, 1000));
    // The window is 720 x 580, so (800 - 720) / 2 = 40 and (600 - 580) / 2 = 10.
    EXPECT_EQ(settingsWindow->pos(), QPoint(40, 10)) << "centred on the 800 x 600 display";
    EXPECT_EQ(c.ui().settingsWindowPosition, std::optional<QPointF>(QPointF(40, 10)));
    EXPECT_GT(screen->children().indexOf(settingsWindow), screen->children().indexOf(screen->toolbar()))
        << "above the toolbar";

    // The toolbar's About opens the same window on another tab.
    c.openSettingsTab(8);
    EXPECT_EQ(screen->settingsWindow(), settingsWindow.data());

    QTest::mouseClick(settingsWindow->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(c.ui().isSettingsOpen);
    // The state changes with the click, but the widget goes later through the event loop, hence
    // the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return settingsWindow.isNull(); }, 1000));
    EXPECT_EQ(screen->settingsWindow(), nullptr);
}

// Global because a Qt message handler is a plain function pointer, so the lambda that fills it
// cannot capture anything.
QStringList g_qtWarnings;

TEST_F(OverlayScreenTest, ClosingTheSettingsUnderThePointerRemovesItWithoutAWarning) {
    // Hiding the window under the pointer tells it the pointer left, and that rebuilds the
    // screen while the close is still under way.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    OverlayController& c = screen->controller();
    c.handleTrayAction(TrayAction::openSettings);
    QPointer<SettingsWindow> settingsWindow = screen->settingsWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settingsWindow && settingsWindow->isVisible(); }, 1000));
    QAbstractButton* close = settingsWindow->closeButton();
    QTest::mouseMove(close);
    // The close has to start with the pointer registered as over the panel; otherwise the
    // departure described above would not take place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.ui().isPointerOverUi; }, 1000));

    // Cleared after the window is open, so that only messages from the close itself count.
    g_qtWarnings.clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                g_qtWarnings.append(message);
        });
    QTest::mouseClick(close, Qt::LeftButton);
    const bool removed = QTest::qWaitFor([&] { return settingsWindow.isNull(); }, 1000);
    // The previous handler goes back before the checks, which is why the outcome of the wait is
    // kept in a variable.
    qInstallMessageHandler(before);

    EXPECT_TRUE(removed);
    EXPECT_EQ(screen->settingsWindow(), nullptr);
    EXPECT_FALSE(c.ui().isSettingsOpen);
    EXPECT_FALSE(c.ui().isPointerOverUi);
    EXPECT_EQ(g_qtWarnings, QStringList());
}

TEST_F(OverlayScreenTest, TheToolbarReportsToTheControllerAndFollowsItsState) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FloatingToolbar* toolbar = screen->toolbar();
    OverlayController& controller = screen->controller();
    // The size reaches the controller some time after the window is shown, so it is waited for
    // before being read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.ui().toolbarSize.has_value(); }, 1000));
    EXPECT_EQ(*controller.ui().toolbarSize, QSizeF(toolbar->size()));

    auto* draw = toolbar->itemWidget(ToolbarItem::drawGroup);
    QTest::mouseClick(draw, Qt::LeftButton, {}, draw->rect().center()); // opens its menu, pinned
    EXPECT_EQ(controller.ui().openPopupCount, 1);
    EXPECT_EQ(workspace->pen().currentTool(), DrawingTool::freehand);
    // A second click on the same button closes the pinned menu, and the popup count has to return
    // to 0 or the window would go on taking input.
    QTest::mouseClick(draw, Qt::LeftButton, {}, draw->rect().center());
    EXPECT_EQ(controller.ui().openPopupCount, 0);

    // The accent needs both conditions, so losing the focus alone is enough to remove it.
    workspace->setTool(DrawingTool::cursor);
    EXPECT_TRUE(toolbar->isBorderAccented()) << "focused, with the cursor tool";
    emit window.blurred();
    EXPECT_FALSE(toolbar->isBorderAccented());
}

TEST_F(OverlayScreenTest, QuittingWithTheTextBoxOpenLeavesTheRestOfTheScreenAlone) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    screen->canvas()->showTextInputDialog(QPointF(100, 100));
    // Without an open text box the deletion below would not exercise the late close, so this stops
    // the test.
    ASSERT_TRUE(workspace->chrome().isTextEntryActive());
    // The canvas closes the box as it goes, after the whiteboard (made first) is already gone;
    // a screen still listening then touched freed memory (valgrind or a sanitizer shows it).
    delete screen;
    screen = nullptr;
    EXPECT_FALSE(workspace->chrome().isTextEntryActive());
}

} // namespace
} // namespace inkvale
