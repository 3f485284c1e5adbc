// The preview card: its timers, leaving once, opening the picture, and a picture that cannot
// be read.
#include "ui/screenshot_preview_popup.h"

#include <QEnterEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

// Short times keep the tests quick. afterLeaveMs differs from dismissMs so that the check on the
// timer interval can tell the two apart.
constexpr PreviewTiming fast{.animationMs = 40, .dismissMs = 300, .afterLeaveMs = 150};

struct PreviewFixture : ::testing::Test {
    QTemporaryDir dir;
    QString path;
    int dismissals = 0;
    QStringList opened;

    PreviewFixture() {
        // The blanks in the name would show up as extra arguments if the path were split on the
        // way to the viewer.
        path = dir.filePath("shot with blanks.png");
        QImage image(800, 400, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.save(path);
    }
    // The callbacks keep the fixture's this, which outlives the card because each test holds its
    // card as a local.
    std::unique_ptr<ScreenshotPreviewPopup> makeCard(const QString& file) {
        auto card = std::make_unique<ScreenshotPreviewPopup>(
            ScreenshotPreviewPopup::Inputs{
                .imagePath = file,
                .onDismiss = [this] { ++dismissals; },
                .openInViewer = [this](const QString& p) { opened.append(p); },
            },
            nullptr, fast);
        // Away from where the offscreen pointer rests, which would count as hovering.
        card->move(600, 500);
        card->show();
        return card;
    }
};

TEST_F(PreviewFixture, LeavesByItselfOnceItsTimeIsUp) {
    auto card = makeCard(path);
    EXPECT_TRUE(card->hasThumbnail());
    EXPECT_EQ(card->cardRect().height(), 28 + 100); // 800 x 400 fits 200 wide
    // 300 + 40 ms for the timer and the animation, and 150 ms to spare for a slow machine.
    QTest::qWait(fast.dismissMs + fast.animationMs + 150);
    EXPECT_TRUE(card->isAnimatingOut());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PreviewFixture, PointerOnTheCardKeepsItUntilItLeaves) {
    auto card = makeCard(path);
    // The events are sent by hand because no real pointer moves here. The 400 ms wait then goes
    // past dismissMs, so a running timer would have closed the card.
    QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), QPointF(50, 50));
    QCoreApplication::sendEvent(card.get(), &enter);
    QTest::qWait(fast.dismissMs + 100);
    EXPECT_FALSE(card->isAnimatingOut());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card.get(), &leave);
    EXPECT_EQ(card->dismissTimerInterval(), fast.afterLeaveMs);
    QTest::qWait(fast.afterLeaveMs + fast.animationMs + 150);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PreviewFixture, CloseThenClickLeavesOnlyOnceAndStillOpens) {
    auto card = makeCard(path);
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, card->closeButtonRect().center());
    EXPECT_TRUE(card->isAnimatingOut());
    EXPECT_TRUE(opened.isEmpty());
    // The card is still on its way out when this click comes: it has to open the picture without
    // starting a second dismissal.
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, card->cardRect().center());
    EXPECT_EQ(opened, QStringList{path}) << "the path, blanks and all, is one argument";
    QTest::qWait(fast.animationMs + 150);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PreviewFixture, UnreadablePictureShowsTheBrokenImageAreaAndStillWorks) {
    auto card = makeCard(dir.filePath("missing.png"));
    EXPECT_FALSE(card->hasThumbnail());
    EXPECT_EQ(card->cardRect().height(), 28 + ScreenshotPreviewPopup::brokenImageHeight);
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, card->cardRect().center());
    EXPECT_EQ(opened.size(), 1);
    // 190 ms is less than dismissMs, so the dismissal counted here comes from the click and not
    // from the timer.
    QTest::qWait(fast.animationMs + 150);
    EXPECT_EQ(dismissals, 1);
}

} // namespace
} // namespace inkvale::test
