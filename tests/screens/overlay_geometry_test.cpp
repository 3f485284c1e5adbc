/*
 * Checks the plain arithmetic and logic behind the overlay: whether the pointer is over a panel,
 * where the toolbar goes, and whether the window takes the mouse. The functions are called
 * directly with values and no window is made. The hover cases go from a table through a
 * parameterised test, while the others are checked inside single tests. Several expected points
 * sit exactly on an edge, so a changed toolbar size or margin means working them out again.
 */
#include "screens/click_through_rule.h"
#include "screens/overlay_geometry.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <cctype>

namespace inkvale {

inline void PrintTo(QPointF p, std::ostream* os) {
    *os << '(' << p.x() << ", " << p.y() << ')';
}

namespace {

// One layout, one pointer position and the expected answer. The name also becomes part of the
// test's name, so it must stay unique once its punctuation has turned into underscores.
struct HoverCase {
    const char* name;
    PanelLayout layout;
    QPointF pointer;
    bool over;

    // GoogleTest finds this through argument-dependent lookup and prints the sentence instead of
    // the bytes of the struct.
    friend void PrintTo(const HoverCase& c, std::ostream* os) { *os << c.name; }
};

class PanelHover : public ::testing::TestWithParam<HoverCase> {};

TEST_P(PanelHover, PointerOverPanels) {
    const auto& c = GetParam();
    EXPECT_EQ(isPointerOverPanels(c.pointer, c.layout), c.over);
}

// With no size reported the length falls back to 500. With 44 across and a margin of 5, the hit
// area runs from 15 up to 20 + 44 + 5 = 69 in x and up to 525 in y, the far edges excluded.
const PanelLayout verticalUnmeasured{.toolbarPosition = {20, 20}};
// Here x runs from 100 - 5 = 95 up to 100 + 300 + 5 = 405, and 405 itself is outside.
const PanelLayout horizontalMeasured{
    .toolbarPosition = {100, 200}, .toolbarHorizontal = true, .toolbarSize = QSizeF(300, 44)};
// The measured 300 x 44 is still set, yet the collapsed flag wins: the area is 44 + 2 * 5 = 54
// square, from (95, 195) up to (149, 249).
const PanelLayout collapsed{.toolbarPosition = {100, 200},
                            .toolbarHorizontal = true,
                            .toolbarCollapsed = true,
                            .toolbarSize = QSizeF(300, 44)};
// The settings window gets no margin: 720 x 580 from (400, 300) ends just before (1120, 880).
const PanelLayout withSettings{.toolbarPosition = {0, 0}, .settingsWindowPosition = QPointF(400, 300)};

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelHover,
    ::testing::Values(
        HoverCase{"an unmeasured toolbar counts as a 500-long strip", verticalUnmeasured, {40, 520}, true},
        HoverCase{"the strip ends 5 past its 500 pixels", verticalUnmeasured, {40, 525}, false},
        HoverCase{"the margin's top-left corner is inside", verticalUnmeasured, {15, 15}, true},
        HoverCase{"the right edge of the margin is outside", verticalUnmeasured, {69, 40}, false},
        HoverCase{"just inside the right edge", verticalUnmeasured, {68.9, 40}, true},
        HoverCase{"a measured horizontal toolbar uses its width", horizontalMeasured, {404, 220}, true},
        HoverCase{"and nothing beyond it", horizontalMeasured, {405, 220}, false},
        HoverCase{"a collapsed toolbar is a 54 square", collapsed, {148.5, 248.5}, true},
        HoverCase{"the rest of its length no longer counts", collapsed, {150, 220}, false},
        HoverCase{"the settings window counts while open", withSettings, {1119, 879}, true},
        HoverCase{"its right edge does not", withSettings, {1120, 500}, false}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest wants letters, digits and underscores in a parameter name. The cast is needed
        // because std::isalnum is undefined for the negative values a plain char can hold.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(LocateToolbar, CentresTheToolbarInTheFreeArea) {
    // The unmeasured 500 x 44 is centred: (1920 - 500) / 2 = 710 and (1080 - 44) / 2 = 518. The
    // vertical toolbar swaps the two lengths.
    EXPECT_EQ(locateToolbarPosition({1920, 1080}, {}, true), QPointF(710, 518));
    EXPECT_EQ(locateToolbarPosition({1920, 1080}, {}, false), QPointF(938, 290));
    // A 40-pixel panel at the bottom moves the centre up by 20.
    EXPECT_EQ(locateToolbarPosition({1920, 1080}, QMargins(0, 0, 0, 40), true), QPointF(710, 498));
    // A panel on the left shifts the free area as well as shrinking it: 60 + (1860 - 500) / 2 =
    // 740.
    EXPECT_EQ(locateToolbarPosition({1920, 1080}, QMargins(60, 0, 0, 0), true), QPointF(740, 518));
}

TEST(KeepToolbarOnDisplay, TheWholeToolbarEndsOnOneDisplayMovedTheLeastDistance) {
    const QList<QRectF> two{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024)};
    const QList<QRectF> one{QRectF(0, 0, 1920, 1080)};
    const QSizeF horizontal(560, 44), vertical(44, 620), collapsed(44, 44);
    // Where two displays compete, the shorter move wins. From x = 1700 a 560 wide toolbar needs
    // 340 to the left to fit the first display but 220 to the right to fit the second, so it lands
    // on 1920.
    struct Case {
        const char* name;
        QList<QRectF> displays;
        QRectF toolbar;
        // Empty means the toolbar stays where it is.
        std::optional<QPointF> moved;
    } cases[] = {
        {"on the first display it stays", two, {{20, 20}, horizontal}, std::nullopt},
        {"on the second display it stays", two, {{3000, 900}, collapsed}, std::nullopt},
        {"edge to edge it stays", one, {{1360, 1036}, horizontal}, std::nullopt},
        {"dragged into the corner, it comes back whole",
         one,
         {{1910, 1075}, horizontal},
         QPointF(1360, 1036)},
        {"switched to vertical near the bottom, it moves up", one, {{20, 900}, vertical}, QPointF(20, 460)},
        {"expanded at the right edge, it moves left", one, {{1900, 20}, horizontal}, QPointF(1360, 20)},
        {"across two displays, onto the nearer", two, {{1700, 100}, horizontal}, QPointF(1920, 100)},
        {"its display unplugged, onto the one left", one, {{3000, 900}, collapsed}, QPointF(1876, 900)},
        {"far below every display it comes up", one, {{500, 5000}, collapsed}, QPointF(500, 1036)},
        {"left of and above the desktop", one, {{-300, -40}, horizontal}, QPointF(0, 0)},
        {"below the shorter display, onto the nearer one",
         two,
         {{2500, 1000}, collapsed},
         QPointF(2500, 980)},
        {"longer than the display, it keeps the display's start",
         {QRectF(0, 0, 400, 300)},
         {{100, 100}, vertical},
         QPointF(100, 0)},
        {"no display at all: nowhere better to go", {}, {{5000, 5000}, collapsed}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keepToolbarOnDisplay(c.toolbar, c.displays), c.moved);
    }
}

TEST(ClickThroughRule, TakesInputOnlyWhenSomethingOfItsOwnNeedsIt) {
    const ClickThroughInputs idle{};
    EXPECT_FALSE(windowTakesInput(idle));

    ClickThroughInputs drawing{.isDrawingMode = true, .currentTool = DrawingTool::freehand};
    EXPECT_TRUE(windowTakesInput(drawing));
    drawing.isHoldToInteractActive = true;
    EXPECT_FALSE(windowTakesInput(drawing)) << "the hold-to-interact keys let clicks through";
    EXPECT_FALSE(windowTakesInput({.isDrawingMode = true, .currentTool = DrawingTool::cursor}));

    // Each entry sets a single field and leaves drawing mode off, so each reason has to be enough
    // without help from another.
    const std::pair<const char*, ClickThroughInputs> alone[] = {
        {"primed", {.isPrimed = true}},
        {"pop-up open", {.openPopupCount = 1}},
        {"screenshot", {.isCapturingScreenshot = true}},
        {"preview", {.isPreviewShown = true}},
        {"snack bar", {.isSnackBarVisible = true}},
        {"over a panel", {.isPointerOverUi = true}},
    };
    for (const auto& [name, in] : alone) {
        EXPECT_TRUE(windowTakesInput(in)) << name;
        ClickThroughInputs held = in;
        held.isHoldToInteractActive = true;
        EXPECT_TRUE(windowTakesInput(held)) << name << " is not affected by the hold keys";
    }
}

} // namespace
} // namespace inkvale
