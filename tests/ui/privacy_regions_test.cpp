// Privacy regions on the canvas: dragging one out with its preview, the blurred still or the
// dark mask, selecting, moving and resizing with one history entry per drag, deleting, and
// regions that let drawing tools through.
#include "ui/drawing_canvas.h"

#include "models/settings_state.h"
#include "platform/fake/fake_login_registration.h"
#include "platform/json_preferences_store.h"
#include "support/state_fixture.h"
#include "support/test_pictures.h"
#include "ui/blur_region_delete_button.h"
#include "ui/interactive_blur_widget.h"
#include "ui/privacy_regions_layer.h"

#include <QApplication>
#include <QTest>

namespace inkvale::test {
namespace {

using T = DrawingTool;

// A shown canvas whose input goes through its window, so presses reach the widget under the
// pointer as they do on screen.
class PrivacyRegionsTest : public StateFixture {
protected:
    PrivacyRegionsTest() {
        // A checkerboard has strong contrast that blurring levels out, so the tests can recognise
        // blur by a small grey spread. The picture must be in place before a tool is chosen,
        // because choosing blur captures it.
        capture.image = checkerboard({400, 300}, 4);
        SettingsEnvironment env;
        auto store = std::make_shared<JsonPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
        // The lambda holds its own shared pointer, so the store outlives this constructor.
        env.obtainStore = [store] { return store; };
        env.loginRegistration = std::make_shared<FakeLoginRegistration>();
        settings = std::make_unique<SettingsState>(std::move(env));
        canvas = std::make_unique<DrawingCanvas>(*workspace, *settings, nullptr, [this] { return nowUs; });
        canvas->resize(400, 300);
        canvas->show();
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
        QCoreApplication::processEvents();
    }

    // The canvas refers to the settings and to the fixture's workspace, so it goes first. The
    // events still queued then run while both of those exist.
    ~PrivacyRegionsTest() override {
        canvas.reset();
        QCoreApplication::processEvents();
    }

    // Null until the canvas has a native window, so the input helpers rely on the constructor
    // having shown it.
    QWindow* window() const { return canvas->windowHandle(); }
    void press(QPoint p) { QTest::mousePress(window(), Qt::LeftButton, {}, p); }
    void release(QPoint p) { QTest::mouseRelease(window(), Qt::LeftButton, {}, p); }
    void moveTo(QPoint p) { QTest::mouseMove(window(), p); }
    // Passes through the midpoint, so one drag delivers two moves: from (150, 130) to (180, 150)
    // it stops at (165, 140). The tests that expect a single undo step depend on there being more
    // than one.
    void drag(QPoint from, QPoint to) {
        press(from);
        moveTo(from + (to - from) / 2);
        moveTo(to);
        release(to);
        QCoreApplication::processEvents();
    }
    // There is no move between press and release, so this can select but not drag.
    void tap(QPoint p) {
        press(p);
        release(p);
        QCoreApplication::processEvents();
    }

    // A region made with the blur tool, with the still captured when the tool was chosen.
    QString makeRegion(QPoint from, QPoint to) {
        // When blur is already the tool it is not chosen again, and the drag uses the still that
        // is there.
        if (workspace->pen().currentTool() != T::blur)
            workspace->setTool(T::blur);
        QCoreApplication::processEvents(); // the capture completes
        drag(from, to);
        // The last region in the list is taken as the new one. An empty id means the document has
        // no region, which callers can assert on.
        return workspace->document().blurRegions().isEmpty() ? QString()
                                                             : workspace->document().blurRegions().last().id;
    }

    // Reads the document afresh on each call, so it also sees the effect of an undo. An unknown id
    // gives a default rectangle, which makes the comparison fail instead of stopping the test.
    EdgeRect rectOf(const QString& id) const {
        for (const BlurRegion& r : workspace->document().blurRegions())
            if (r.id == id)
                return r.rect;
        return {};
    }

    QImage frame() const { return canvas->grab().toImage(); }

    // Declared before the canvas, which keeps a reference to it; members are destroyed in reverse
    // order.
    std::unique_ptr<SettingsState> settings;
    std::unique_ptr<DrawingCanvas> canvas;
};

TEST_F(PrivacyRegionsTest, DraggingOutARegionPreviewsItAndLeavesABlurredRegion) {
    workspace->setTool(T::blur);
    QCoreApplication::processEvents();
    ASSERT_FALSE(workspace->stills().frozenBackground().isNull());

    // Sent step by step instead of with drag(), because the preview has to be looked at before the
    // release.
    press({100, 80});
    moveTo({200, 140});
    moveTo({260, 200});
    QTest::qWait(50); // the preview follows the pointer once per display frame
    const QImage preview = frame();
    // The sampled area lies 10 pixels inside the dragged rectangle, so its border cannot add to
    // the spread.
    EXPECT_LT(greySpread(preview, QRect(110, 90, 140, 100)), 30) << "the preview shows the blurred still";
    EXPECT_EQ(preview.pixelColor(110, 90).alpha(), 255);
    EXPECT_EQ(preview.pixelColor(300, 230).alpha(), 0) << "nothing around it";
    // Until the release the region exists only as a preview; the document is unchanged.
    EXPECT_TRUE(workspace->document().blurRegions().isEmpty());
    release({260, 200});
    QCoreApplication::processEvents();

    ASSERT_EQ(workspace->document().blurRegions().size(), 1);
    EXPECT_EQ(workspace->document().blurRegions()[0].rect, (EdgeRect{100, 80, 260, 200}));
    InteractiveBlurWidget* widget =
        canvas->privacyRegions()->regionWidget(workspace->document().blurRegions()[0].id);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_LT(greySpread(frame(), QRect(110, 90, 140, 100)), 30) << "the region shows the blurred still";
}

TEST_F(PrivacyRegionsTest, WithoutAStillRegionsAndThePreviewShowTheDarkMask) {
    // Must come before setTool, which is what starts the capture.
    capture.image = QImage(); // the capture fails
    workspace->setTool(T::blur);
    QCoreApplication::processEvents();
    press({50, 50});
    moveTo({150, 150});
    QTest::qWait(50); // the preview follows the pointer once per display frame
    // Compares the colour only; the mask's opacity is checked on the finished region below.
    EXPECT_EQ(qGray(frame().pixelColor(100, 100).rgb()), qGray(PrivacyMaskLook::darkMask));
    release({150, 150});
    QCoreApplication::processEvents();
    ASSERT_EQ(workspace->document().blurRegions().size(), 1);
    const QColor shown = frame().pixelColor(100, 100);
    EXPECT_EQ(shown.alpha(), std::lround(255 * PrivacyMaskLook::darkMaskOpacity));
}

TEST_F(PrivacyRegionsTest, AnUnselectedRegionNeedsATapBeforeItMoves) {
    const QString id = makeRegion({100, 100}, {200, 160});
    ASSERT_FALSE(id.isEmpty());
    EXPECT_FALSE(workspace->document().selectedBlurRegionId());

    // Had the region followed, it would have moved by (100, 70) to (200, 170, 300, 230).
    drag({150, 130}, {250, 200});
    EXPECT_EQ(rectOf(id), (EdgeRect{100, 100, 200, 160})) << "an unselected region does not move";
    EXPECT_EQ(workspace->document().blurRegions().size(), 1) << "and no region begins inside it";

    tap({150, 130});
    EXPECT_EQ(workspace->document().selectedBlurRegionId(), id);
    // Counted after the tap, so that only the drag can add to it.
    const qsizetype entries = workspace->document().undoStack().size();
    drag({150, 130}, {180, 150});
    // The pointer's travel of (30, 20) is added to all four edges, so the size stays 100 by 60.
    EXPECT_EQ(rectOf(id), (EdgeRect{130, 120, 230, 180}));
    EXPECT_EQ(workspace->document().undoStack().size(), entries + 1) << "one history entry for the drag";
    workspace->document().undo();
    EXPECT_EQ(rectOf(id), (EdgeRect{100, 100, 200, 160})) << "undo puts it back where the drag began";

    // A press outside every region clears the selection.
    tap({350, 280});
    EXPECT_FALSE(workspace->document().selectedBlurRegionId());
}

TEST_F(PrivacyRegionsTest, TheRightHandleResizesDownToTheMinimumWidth) {
    const QString id = makeRegion({100, 100}, {200, 160});
    tap({150, 130});
    ASSERT_EQ(workspace->document().selectedBlurRegionId(), id);
    // The pointer's shape tells what a press would do.
    InteractiveBlurWidget* widget = canvas->privacyRegions()->regionWidget(id);
    // The touch squares are 28 wide inside a frame from 94 to 206 across and 94 to 166 down. (150,
    // 158) falls in the bottom-centre square, which starts at y 138. (140, 125) is just below the
    // top-centre square, which ends at y 122, so it hits the body and shows the move cursor.
    const struct {
        QPoint at;
        Qt::CursorShape shape;
    } shapes[] = {{{192, 130}, Qt::SizeHorCursor},
                  {{100, 100}, Qt::SizeFDiagCursor},
                  {{150, 158}, Qt::SizeVerCursor},
                  {{140, 125}, Qt::SizeAllCursor}};
    for (const auto& s : shapes) {
        moveTo(s.at);
        EXPECT_EQ(widget->cursor().shape(), s.shape) << s.at.x() << "," << s.at.y();
    }
    // The centre-right handle's touch square is 28 wide, inside the frame 6 beyond the edge.
    drag({192, 130}, {97, 130});
    // The pointer travels 95 left, which would put the right edge at 105 and leave a width of 5.
    // The minimum width of 20 holds it at 120, and the left edge stays.
    EXPECT_EQ(rectOf(id), (EdgeRect{100, 100, 120, 160}));
    workspace->document().undo();
    EXPECT_EQ(rectOf(id), (EdgeRect{100, 100, 200, 160}));
}

TEST_F(PrivacyRegionsTest, DrawingToolsDrawOverRegionsWhichDoNotReact) {
    const QString id = makeRegion({100, 100}, {200, 160});
    workspace->setTool(T::freehand);
    // Lets the tool change take effect before the pointer goes down.
    QCoreApplication::processEvents();
    // Both ends lie inside the region, so a stroke can only appear if the press passes through to
    // the canvas.
    drag({120, 120}, {180, 140});
    EXPECT_EQ(workspace->document().strokes().size(), 1);
    EXPECT_FALSE(workspace->document().selectedBlurRegionId());
    EXPECT_EQ(rectOf(id), (EdgeRect{100, 100, 200, 160}));
}

TEST_F(PrivacyRegionsTest, TheDeleteButtonRemovesTheSelectedRegion) {
    const QString id = makeRegion({100, 100}, {200, 160});
    EXPECT_EQ(canvas->privacyRegions()->deleteButton(), nullptr);
    tap({150, 130});
    BlurRegionDeleteButton* button = canvas->privacyRegions()->deleteButton();
    ASSERT_NE(button, nullptr);
    // Centred on the region's middle at x 150, so the left side is 150 - 14 = 136. The lower edge
    // is 10 above the region's top at 100, so the top is 90 - 28 = 62.
    EXPECT_EQ(button->circle(), QRectF(136, 62, 28, 28));
    EXPECT_EQ(frame().pixel(140, 76), BlurRegionDeleteButton::fill) << "red beside the bin icon";

    // With a drawing tool the button goes; with the cursor tool it is back.
    workspace->setTool(T::cursor);
    // Selected through the document, so this part does not depend on a tap or on the earlier
    // selection surviving the tool change.
    workspace->document().setSelectedBlurRegion(id);
    QCoreApplication::processEvents();
    ASSERT_NE(canvas->privacyRegions()->deleteButton(), nullptr);
    // The centre of the button's circle, above the region itself.
    tap({150, 76});
    EXPECT_TRUE(workspace->document().blurRegions().isEmpty());
    EXPECT_FALSE(workspace->document().selectedBlurRegionId());
    EXPECT_EQ(canvas->privacyRegions()->deleteButton(), nullptr);
}

TEST_F(PrivacyRegionsTest, ASolidRegionHidesEverything) {
    // Set before the region is made, so that the region is created with this style.
    workspace->pen().setPrivacyEffect({15, PrivacyStyle::solid});
    makeRegion({100, 100}, {200, 160});
    const QImage shown = frame();
    EXPECT_EQ(shown.pixel(150, 130), PrivacyMaskLook::solid);
    // Blur is allowed a spread below 30, but a solid fill must be exactly even: no trace of the
    // checkerboard may show.
    EXPECT_EQ(greySpread(shown, QRect(105, 105, 90, 50)), 0);
}

} // namespace
} // namespace inkvale::test
