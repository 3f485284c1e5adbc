#include "ui/toolbar/popup_menu.h"

#include "ui/toolbar/menu_coordinator.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace inkvale {
namespace {

// Stands for the drawing canvas: counts the presses that reach it.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    int paints = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// A window with a canvas filling it, a toolbar strip on top and one button in the strip that
// owns a menu whose content is a block of a known height.
class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        canvas = new PressCounter(&window);
        canvas->setGeometry(0, 0, 800, 600);
        toolbar = new QWidget(&window);
        toolbar->setGeometry(20, 20, 300, 44);
        button = new QWidget(toolbar);
        button->setGeometry(100, 5, 36, 34);
        popup = std::make_unique<PopupMenu>(button, PopupMenuMetrics{160, 150, 8, -4});
        popup->setBuilder([this](std::function<void()> close) {
            closeFromRow = std::move(close);
            auto* body = new QWidget;
            body->setFixedHeight(contentHeight);
            return body;
        });
        popup->setCallbacks([this] { ++opened; }, [this] { ++closed; });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    static void enter(QWidget* widget) {
        QEnterEvent event(QPointF(1, 1), widget->mapTo(widget->window(), QPointF(1, 1)),
                          widget->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget* widget) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }

    QWidget window;
    PressCounter* canvas = nullptr;
    QWidget* toolbar = nullptr;
    QWidget* button = nullptr;
    std::unique_ptr<PopupMenu> popup;
    std::function<void()> closeFromRow;
    int contentHeight = 60;
    int opened = 0;
    int closed = 0;
};

TEST_F(PopupMenuTest, OpensAtItsContentsSizeBesideTheButtonAboveEverything) {
    ASSERT_TRUE(popup->open(false));
    EXPECT_FALSE(popup->open(true)) << "showing twice does nothing";
    QWidget* panel = popup->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), &window);
    EXPECT_EQ(panel->geometry(), QRect(120 + (36 - 160) / 2, 20 + 5 + 34 + 8, 160, contentHeight + 16));
    QWidget* atCentre = window.childAt(panel->geometry().center());
    EXPECT_TRUE(atCentre == panel || panel->isAncestorOf(atCentre))
        << "raised above the canvas and the toolbar";
    EXPECT_EQ(popup->side(), MenuSide::below);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 0);
}

TEST_F(PopupMenuTest, RepaintingThePanelsInsideLeavesTheCanvasAlone) {
    QWidget* body = nullptr;
    popup->setBuilder([&body](auto) {
        // A row is opaque (it paints the panel's colour under its highlight); Qt repaints whatever
        // lies below a widget that is not, the canvas included.
        body = new QWidget;
        body->setAttribute(Qt::WA_OpaquePaintEvent);
        body->setFixedHeight(40);
        return body;
    });
    popup->open(false);
    QTest::qWait(50);
    const int canvasPaints = canvas->paints;
    for (int i = 0; i < 5; ++i) {
        body->update(); // as a row's hover animation does
        QTest::qWait(20);
    }
    EXPECT_EQ(canvas->paints, canvasPaints);
}

TEST_F(PopupMenuTest, FollowsTheButtonWhenTheToolbarMovesAndFlipsAboveNearTheBottom) {
    popup->open(false);
    QWidget* panel = popup->panel();
    const QPoint before = panel->pos();
    toolbar->move(toolbar->pos() + QPoint(50, 30));
    EXPECT_EQ(panel->pos(), before + QPoint(50, 30));

    toolbar->move(20, 540);
    EXPECT_EQ(popup->side(), MenuSide::above);
    EXPECT_EQ(panel->geometry().bottom() + 1, 540 + 5 - 8);
}

TEST_F(PopupMenuTest, PressOutsideClosesAndStillReachesWhatLiesBelow) {
    popup->open(true);
    const QRect panelRect = popup->panel()->geometry();

    // On the panel: stays open, nothing below hears of it.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, panelRect.center());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, panelRect.center());
    EXPECT_TRUE(popup->isOpen());
    EXPECT_EQ(canvas->presses, 0);

    // Just beside the panel, where its shadow lies: closes, and the canvas gets the press.
    const QPoint beside = panelRect.bottomRight() + QPoint(2, 2);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, beside);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, beside);
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(canvas->presses, 1);
    EXPECT_EQ(closed, 1);

    // Closed, a press changes nothing here.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, beside);
    EXPECT_EQ(canvas->presses, 2);
    EXPECT_EQ(closed, 1);
}

TEST_F(PopupMenuTest, PressOnTheButtonIsLeftToItsOwner) {
    popup->open(true);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(125, 30));
    EXPECT_TRUE(popup->isOpen());
}

TEST_F(PopupMenuTest, LeavingClosesAfter300msUnlessThePointerIsBack) {
    popup->setAnchorHovered(true);
    popup->open(false);

    // Button to panel within the delay: stays.
    popup->setAnchorHovered(false);
    popup->scheduleLeaveCheck();
    enter(popup->panel());
    QTest::qWait(menuLeaveDelayMs + 80);
    EXPECT_TRUE(popup->isOpen());
    EXPECT_TRUE(popup->isOverMenu());

    // Panel back to the button: stays.
    leave(popup->panel());
    popup->setAnchorHovered(true);
    QTest::qWait(menuLeaveDelayMs + 80);
    EXPECT_TRUE(popup->isOpen());

    // Into empty space: closes, but not before the delay.
    popup->setAnchorHovered(false);
    popup->scheduleLeaveCheck();
    QTest::qWait(menuLeaveDelayMs - 150);
    EXPECT_TRUE(popup->isOpen());
    QTest::qWait(250);
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(closed, 1);
}

TEST_F(PopupMenuTest, LeaveCheckOfAnEarlierOpeningDoesNothingAndDiesWithTheOwner) {
    popup->open(false);
    popup->scheduleLeaveCheck();
    popup->close();
    popup->open(true); // a click opened it again, pointer elsewhere
    QTest::qWait(menuLeaveDelayMs + 80);
    EXPECT_TRUE(popup->isOpen());

    popup->scheduleLeaveCheck();
    popup.reset();
    QTest::qWait(menuLeaveDelayMs + 80); // must not touch the destroyed menu
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(closed, 2);
}

TEST_F(PopupMenuTest, CoordinatorClosesItOnAnotherIdOnly) {
    MenuCoordinator coordinator;
    popup->setCoordinator(&coordinator, QStringLiteral("draw"));
    popup->open(false);
    EXPECT_EQ(coordinator.activeMenuId(), QStringLiteral("draw"));
    coordinator.openMenu(QStringLiteral("draw"));
    EXPECT_TRUE(popup->isOpen());
    coordinator.openMenu(QStringLiteral("shapes"));
    EXPECT_FALSE(popup->isOpen());

    // Without an id the coordinator is not heard.
    popup->setCoordinator(&coordinator, std::nullopt);
    popup->open(false);
    coordinator.closeAllMenus();
    EXPECT_TRUE(popup->isOpen());

    // Given another coordinator, it listens to that one only.
    MenuCoordinator other;
    popup->setCoordinator(&other, QStringLiteral("draw"));
    coordinator.openMenu(QStringLiteral("x"));
    EXPECT_TRUE(popup->isOpen());
    other.openMenu(QStringLiteral("x"));
    EXPECT_FALSE(popup->isOpen());
}

TEST_F(PopupMenuTest, RowCloseAndRebuildAndHiddenButton) {
    popup->open(false);
    auto staleClose = closeFromRow;
    contentHeight = 100;
    popup->rebuild();
    EXPECT_EQ(popup->panel()->height(), 116);
    staleClose(); // a row of the content before the rebuild, same panel: still this menu
    EXPECT_FALSE(popup->isOpen());

    popup->open(false);
    staleClose(); // a row of a panel that has closed since
    EXPECT_TRUE(popup->isOpen());

    toolbar->hide();
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(closed, 2);
}

} // namespace
} // namespace inkvale
