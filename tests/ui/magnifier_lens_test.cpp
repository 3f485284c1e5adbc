// The magnifier's lens: where its picture sits, what it shows with and without a picture, that
// it keeps the previous picture while a new one is read, and that it follows the pointer only
// while the magnifier is the tool.
#include "ui/magnifier_lens.h"

#include "models/settings_state.h"
#include "platform/fake/fake_login_registration.h"
#include "platform/json_preferences_store.h"
#include "support/state_fixture.h"
#include "ui/drawing_canvas.h"

#include <QApplication>
#include <QTest>

namespace inkvale::test {
namespace {

TEST(MagnifierLensLayout, ThePictureIsTwiceTheScreenWithThePointerAtTheCentre) {
    const MagnifierLensLayout layout = magnifierLensLayout({500, 300}, {1920, 1080});
    EXPECT_EQ(layout.lens, QRectF(400, 200, 200, 200));
    EXPECT_EQ(layout.picture, QRectF(-900, -500, 3840, 2160));
    // The desktop point under the pointer lands on the lens centre.
    EXPECT_EQ(layout.picture.topLeft() + 2 * QPointF(500, 300), QPointF(100, 100));
}

// A picture of four quadrants, so the colour at the lens centre tells where it was read.
QString writeQuadrants(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool right = x >= size.width() / 2, lower = y >= size.height() / 2;
            image.setPixel(x, y,
                           right ? (lower ? 0xFF0000FF : 0xFF00FF00) : (lower ? 0xFFFFFF00 : 0xFFFF0000));
        }
    image.save(path, "PNG");
    return path;
}

class MagnifierLensTest : public StateFixture {
protected:
    MagnifierLensTest() {
        parent.resize(400, 300);
        lens = new MagnifierLens(&parent);
        lens->setScreenSize({400, 300});
        parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    // The lens centre on screen (the parent rendered with its children).
    QRgb centreAt(QPoint pointer) {
        lens->setPosition(QPointF(pointer));
        return parent.grab().toImage().pixel(pointer);
    }

    QWidget parent;
    MagnifierLens* lens;
};

TEST_F(MagnifierLensTest, ShowsTheDarkFillUntilAPictureIsReadThenThePointUnderThePointer) {
    EXPECT_TRUE(lens->isHidden()) << "no pointer, no lens";
    EXPECT_EQ(centreAt({100, 75}), MagnifierLens::emptyFill);
    EXPECT_TRUE(lens->isVisible());

    // A picture with twice the screen's pixels: still stretched to twice the screen.
    lens->setImagePath(writeQuadrants(dir.filePath(QStringLiteral("a.png")), {800, 600}));
    EXPECT_TRUE(lens->isLoading());
    EXPECT_EQ(centreAt({100, 75}), MagnifierLens::emptyFill) << "read in a later turn, off this thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lens->isLoading(); }, 5000));
    EXPECT_EQ(centreAt({100, 75}), 0xFFFF0000u);
    EXPECT_EQ(centreAt({300, 75}), 0xFF00FF00u);
    EXPECT_EQ(centreAt({300, 225}), 0xFF0000FFu);
    // Magnified twice: 15 pixels left of the centre lie 7.5 desktop pixels left of the pointer,
    // still right of the middle line at 200; 60 pixels left lie 30 left, beyond it.
    EXPECT_EQ(centreAt({210, 225}), 0xFF0000FFu);
    const QImage shown = parent.grab().toImage();
    EXPECT_EQ(shown.pixel(210 - 15, 225), 0xFF0000FFu);
    EXPECT_EQ(shown.pixel(210 - 60, 225), 0xFFFFFF00u);

    lens->setRimColor(0xFF00FF00);
    lens->setPosition(QPointF(200, 150));
    const QImage rimmed = parent.grab().toImage();
    EXPECT_EQ(rimmed.pixel(200, 150 - 99), 0xFF00FF00u) << "the rim at the lens edge";
}

TEST_F(MagnifierLensTest, KeepsThePreviousPictureWhileTheNextLoadsAndDropsItWithThePath) {
    lens->setImagePath(writeQuadrants(dir.filePath(QStringLiteral("first.png")), {400, 300}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lens->isLoading(); }, 5000));
    QImage second(400, 300, QImage::Format_RGB32);
    second.fill(0xFF808080);
    second.save(dir.filePath(QStringLiteral("second.png")), "PNG");
    lens->setImagePath(dir.filePath(QStringLiteral("second.png")));
    EXPECT_EQ(centreAt({100, 75}), 0xFFFF0000u) << "no gap while the new picture loads";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lens->isLoading(); }, 5000));
    EXPECT_EQ(centreAt({100, 75}), 0xFF808080u);

    // A picture that cannot be read keeps the one shown, with a line in the log.
    lens->setImagePath(dir.filePath(QStringLiteral("missing.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lens->isLoading(); }, 5000));
    EXPECT_EQ(centreAt({100, 75}), 0xFF808080u);
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to load magnifier picture: ")));

    lens->setImagePath(std::nullopt);
    EXPECT_TRUE(lens->picture().isNull());
    EXPECT_EQ(centreAt({100, 75}), MagnifierLens::emptyFill);
}

TEST_F(MagnifierLensTest, OnTheCanvasTheLensFollowsThePointerOnlyWithTheMagnifier) {
    SettingsEnvironment env;
    auto store = std::make_shared<JsonPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    env.obtainStore = [store] { return store; };
    env.loginRegistration = std::make_shared<FakeLoginRegistration>();
    SettingsState settings(std::move(env));
    DrawingCanvas canvas(*workspace, settings, nullptr, [this] { return nowUs; });
    canvas.resize(400, 300);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));

    workspace->setTool(DrawingTool::magnifier);
    // the picture is captured and composed
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->stills().magnifierBackgroundImagePath().has_value(); }));
    QTest::mouseMove(canvas.windowHandle(), {120, 90});
    QCoreApplication::processEvents();
    MagnifierLens* canvasLens = canvas.magnifierLens();
    ASSERT_TRUE(canvasLens->isVisible());
    EXPECT_FALSE(canvasLens->picture().isNull()) << "handed over with its file, not read back";
    EXPECT_EQ(canvasLens->geometry().center(), QPoint(120, 90));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !canvasLens->picture().isNull(); }, 5000));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&canvas, &leave);
    EXPECT_FALSE(canvasLens->isVisible()) << "leaving the window hides the lens";

    QTest::mouseMove(canvas.windowHandle(), {130, 90});
    workspace->setTool(DrawingTool::cursor);
    QCoreApplication::processEvents();
    EXPECT_FALSE(canvasLens->isVisible());
    EXPECT_TRUE(canvasLens->picture().isNull()) << "the picture goes with its file";
}

} // namespace
} // namespace inkvale::test
