// The screenshot layers follow the controller's state: a fresh selection layer per region flow,
// and a fresh preview card for each new picture, placed 20 and 40 pixels from the corner.
#include "screens/screenshot_layers.h"

#include <QPointer>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

struct LayersFixture : ::testing::Test {
    QWidget screen;
    ScreenshotLayers layers{&screen};
    OverlayUiState ui;

    LayersFixture() {
        screen.resize(1000, 700);
        screen.show();
    }
};

TEST_F(LayersFixture, EachRegionFlowStartsWithNothingSelected) {
    ui.isSelectingRegion = true;
    layers.sync(ui);
    QPointer<RegionSelectionOverlay> first = layers.selection();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->geometry(), screen.rect());
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(first, QPoint(200, 200));
    EXPECT_TRUE(first->selection());

    ui.isSelectingRegion = false;
    layers.sync(ui);
    EXPECT_FALSE(layers.selection());
    ui.isSelectingRegion = true;
    layers.sync(ui);
    ASSERT_TRUE(layers.selection());
    EXPECT_NE(layers.selection(), first.data());
    EXPECT_FALSE(layers.selection()->selection());
}

TEST_F(LayersFixture, NewPictureGetsAFreshCardWithAFreshTimer) {
    ui.previewImagePath = QStringLiteral("/shots/a.png");
    layers.sync(ui);
    QPointer<ScreenshotPreviewPopup> first = layers.preview();
    ASSERT_TRUE(first);
    const QRect card = first->cardRect().translated(first->pos());
    EXPECT_EQ(screen.width() - card.right() - 1, 20);
    EXPECT_EQ(screen.height() - card.bottom() - 1, 40);

    layers.sync(ui); // a rebuild for something else keeps the card
    EXPECT_EQ(layers.preview(), first.data());

    ui.previewImagePath = QStringLiteral("/shots/b.png");
    layers.sync(ui);
    ASSERT_TRUE(layers.preview());
    EXPECT_NE(layers.preview(), first.data());
    EXPECT_EQ(layers.preview()->imagePath(), "/shots/b.png");
    EXPECT_TRUE(layers.preview()->isDismissTimerActive());
    EXPECT_EQ(layers.preview()->dismissTimerInterval(), 5000);

    ui.previewImagePath.reset();
    layers.sync(ui);
    EXPECT_FALSE(layers.preview());
}

// Hiding a layer under the pointer reports an Enter to what lies beneath (the settings window),
// which rebuilds the screen and syncs the layers again before hide() has returned.
class RebuildOnHide : public QObject {
public:
    explicit RebuildOnHide(std::function<void()> rebuild) : m_rebuild(std::move(rebuild)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            m_rebuild();
        return false;
    }

private:
    std::function<void()> m_rebuild;
};

QStringList g_qtWarnings;

TEST_F(LayersFixture, ALayerGoesOnceWhenItsHideRebuildsTheScreen) {
    ui.isSelectingRegion = true;
    ui.previewImagePath = QStringLiteral("/shots/a.png");
    layers.sync(ui);
    QPointer<RegionSelectionOverlay> selection = layers.selection();
    QPointer<ScreenshotPreviewPopup> preview = layers.preview();
    ASSERT_TRUE(selection && preview);
    RebuildOnHide rebuild([this] { layers.sync(ui); });
    selection->installEventFilter(&rebuild);
    preview->installEventFilter(&rebuild);

    g_qtWarnings.clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                g_qtWarnings.append(message);
        });
    ui.isSelectingRegion = false;
    ui.previewImagePath.reset();
    layers.sync(ui);
    const bool gone = QTest::qWaitFor([&] { return selection.isNull() && preview.isNull(); }, 1000);
    qInstallMessageHandler(before);

    EXPECT_TRUE(gone);
    EXPECT_FALSE(layers.selection());
    EXPECT_FALSE(layers.preview());
    EXPECT_EQ(g_qtWarnings, QStringList());
}

} // namespace
} // namespace inkvale::test
