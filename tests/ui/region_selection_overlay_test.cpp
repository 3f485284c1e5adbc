// Dragging out a region: the rectangle whatever the direction, the minimum size, tap and
// Escape cancelling, and the dimmed picture with the cut-out.
#include "ui/region_selection_overlay.h"

#include <QTest>

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

// Collects what the callbacks report. They hold a reference to it, so it has to outlive the layer:
// the tests declare it first.
struct Reports {
    int cancels = 0;
    QList<EdgeRect> regions;
    QList<bool> selecting;
};

std::unique_ptr<RegionSelectionOverlay> makeLayer(Reports& r) {
    auto layer = std::make_unique<RegionSelectionOverlay>(RegionSelectionOverlay::Inputs{
        .onCancel = [&r] { ++r.cancels; },
        .onRegionSelected = [&r](EdgeRect rect) { r.regions.append(rect); },
        .onSelectingChanged = [&r](bool on) { r.selecting.append(on); },
    });
    layer->resize(400, 300);
    layer->show();
    return layer;
}

void drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    // A stop halfway puts the drag through an intermediate rectangle, which must leave no trace in
    // the reported region.
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

TEST(RegionSelectionOverlay, DragFinishesTheRectangleOnlyWhenLargeEnough) {
    // No value in selected means the drag is too small. Six by six passes while 5 x 200 fails, so
    // a single short side is enough to reject it.
    struct Case {
        const char* name;
        QPoint from, to;
        std::optional<EdgeRect> selected;
    } cases[] = {
        {"forwards", {50, 60}, {250, 160}, EdgeRect{50, 60, 250, 160}},
        {"backwards", {250, 160}, {50, 60}, EdgeRect{50, 60, 250, 160}},
        {"six by six", {10, 10}, {16, 16}, EdgeRect{10, 10, 16, 16}},
        {"five wide", {10, 10}, {15, 210}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reports r;
        auto layer = makeLayer(r);
        drag(layer.get(), c.from, c.to);
        // Selecting goes on and off again for a rejected drag as well.
        EXPECT_EQ(r.selecting, (QList<bool>{true, false}));
        EXPECT_EQ(r.cancels, 0);
        if (c.selected) {
            // Dragging from (250, 160) to (50, 60) must come out as left 50, top 60, right 250,
            // bottom 160.
            EXPECT_EQ(r.regions, QList<EdgeRect>{*c.selected});
        } else {
            EXPECT_TRUE(r.regions.isEmpty());
            EXPECT_FALSE(layer->selection()) << "too small: dimmed all over again, ready for a new drag";
        }
    }
}

TEST(RegionSelectionOverlay, TapAndEscapeCancel) {
    Reports r;
    auto layer = makeLayer(r);
    // Press and release at one point, with no move between: it counts as a cancel and does not
    // turn selecting on.
    QTest::mouseClick(layer.get(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(r.cancels, 1);
    QTest::keyClick(layer.get(), Qt::Key_A);
    EXPECT_EQ(r.cancels, 1);
    QTest::keyClick(layer.get(), Qt::Key_Escape);
    EXPECT_EQ(r.cancels, 2);
    EXPECT_TRUE(r.regions.isEmpty());
    EXPECT_TRUE(r.selecting.isEmpty());
}

TEST(RegionSelectionOverlay, LabelTruncatesTheSize) {
    EXPECT_EQ(RegionSelectionOverlay::sizeLabel({0, 0, 300.7, 200.2}), "300 x 200");
}

TEST(RegionSelectionOverlay, DimsAllButTheSelection) {
    Reports r;
    auto layer = makeLayer(r);
    QImage before(layer->size(), QImage::Format_ARGB32_Premultiplied);
    before.fill(Qt::transparent);
    layer->render(&before);
    EXPECT_EQ(qAlpha(before.pixel(200, 150)), 128);

    QTest::mousePress(layer.get(), Qt::LeftButton, {}, QPoint(100, 100));
    // The button stays down, so the picture is taken with the drag still going on. (200, 180) lies
    // inside 100 to 300 by 100 to 250, (350, 280) outside, and (200, 100) on the top edge.
    QTest::mouseMove(layer.get(), QPoint(300, 250));
    QImage during(layer->size(), QImage::Format_ARGB32_Premultiplied);
    during.fill(Qt::transparent);
    layer->render(&during);
    EXPECT_EQ(qAlpha(during.pixel(200, 180)), 0) << "the selection shows the desktop undimmed";
    EXPECT_EQ(qAlpha(during.pixel(350, 280)), 128);
    EXPECT_EQ(during.pixel(200, 100), 0xFF448AFFu) << "the border";
}

} // namespace
} // namespace inkvale::test
