// The desktop stills behind privacy regions and in the magnifier, with a fake capture.
#include "models/magnifier_picture.h"
#include "support/state_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>

#include <qcoro/qcorotask.h>

namespace inkvale::test {
namespace {

using T = DrawingTool;

// The picture and its file are finished after setTool() returns, so tests that look at either go
// through these helpers rather than checking straight away.
class FrozenBackgroundTest : public StateFixture {
protected:
    // The picture is composed partly on worker threads; this waits for it to be ready.
    void chooseMagnifier() {
        // Choosing the magnifier starts the preparation, even when it is already the current tool.
        // Tests rely on that to ask for a second picture.
        workspace->setTool(T::magnifier);
        waitForMagnifierPicture();
    }
    // qWaitFor() runs the event loop, which the results of the worker threads need to get back to
    // this thread. An ASSERT in a helper returns only from the helper, so after a timeout the
    // calling test goes on and reports its own failures as well.
    void waitForMagnifierPicture() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace->stills().isPreparingMagnifier(); }));
    }
};

TEST_F(FrozenBackgroundTest, ChoosingBlurRenewsTheStillButNeverRunsTwoCaptures) {
    // Holding the capture keeps the first one unfinished, so the second choice of blur arrives
    // while it is still running.
    capture.holdCaptures = true;
    workspace->setTool(T::blur);
    EXPECT_TRUE(workspace->stills().isFreezing());
    workspace->setTool(T::blur);
    EXPECT_EQ(capture.imageCaptures, 1) << "a capture is already running";
    capture.release();
    // The released capture is taken in by way of the event loop, so the events are processed
    // before the state is looked at.
    QCoreApplication::processEvents();
    EXPECT_FALSE(workspace->stills().isFreezing());
    EXPECT_FALSE(state().stills().frozenBackground().isNull());

    // No region has been drawn, so the still already held gives no reason to skip the capture: the
    // third choice makes the count 2.
    capture.holdCaptures = false;
    workspace->setTool(T::blur);
    EXPECT_EQ(capture.imageCaptures, 2) << "every later choice captures anew";
}

TEST_F(FrozenBackgroundTest, ChoosingBlurAgainKeepsTheRegionsOnScreen) {
    // A capture takes the overlay off the screen, regions included: what they hide would show.
    drawStroke(T::blur, {{10, 10}, {100, 100}});
    ASSERT_EQ(capture.imageCaptures, 1);
    // Going to the cursor and back is what would normally drop the still and capture anew. The
    // region that was drawn prevents both.
    workspace->setTool(T::cursor);
    workspace->setTool(T::blur);
    EXPECT_EQ(capture.imageCaptures, 1) << "the still the regions show is kept";
    EXPECT_FALSE(state().stills().frozenBackground().isNull());

    // The first region is also the only one, so removing it leaves nothing on screen that a new
    // capture could uncover.
    workspace->document().removeBlurRegion(state().document().blurRegions().first().id);
    workspace->setTool(T::cursor);
    workspace->setTool(T::blur);
    EXPECT_EQ(capture.imageCaptures, 2) << "with no region on screen, a fresh still";
}

TEST_F(FrozenBackgroundTest, TheStillLivesWhileRegionsNeedItAndIsFreedAfterTheNextFrame) {
    drawStroke(T::blur, {{10, 10}, {100, 100}});
    ASSERT_FALSE(state().stills().frozenBackground().isNull());
    workspace->setTool(T::freehand);
    EXPECT_FALSE(state().stills().frozenBackground().isNull()) << "a region still shows it";

    // Copies of a QImage share their pixels, and isDetached() is true only when no other copy is
    // left. This copy therefore shows when the state has really let go, which a null
    // frozenBackground() alone does not.
    const QImage still = state().stills().frozenBackground();
    capture.image = QImage(); // only the state and this test share the pixels now
    workspace->setTool(T::eraser);
    // The point lies inside the region from (10, 10) to (100, 100), so the eraser removes it, and
    // with it the last need for the still.
    workspace->document().eraseAt({50, 50});
    EXPECT_TRUE(state().document().blurRegions().isEmpty());
    EXPECT_TRUE(state().stills().frozenBackground().isNull());
    ASSERT_EQ(frames.pending.size(), 1u) << "held until a frame in flight has finished with it";
    EXPECT_FALSE(still.isDetached()) << "the pending release still shares the pixels";
    // Drawing the frame runs the pending release, which drops the last other reference to the
    // pixels.
    frames.drawFrame();
    EXPECT_TRUE(still.isDetached());
}

TEST_F(FrozenBackgroundTest, LeavingBlurWithoutRegionsDropsTheStill) {
    workspace->setTool(T::blur);
    ASSERT_FALSE(state().stills().frozenBackground().isNull());
    workspace->setTool(T::cursor);
    EXPECT_TRUE(state().stills().frozenBackground().isNull());
}

TEST_F(FrozenBackgroundTest, ReplacingTheStillReleasesTheOldOneOnlyAfterAFrame) {
    workspace->setTool(T::blur);
    const QImage first = state().stills().frozenBackground();
    capture.image = QImage();
    // The count is compared with this earlier value and not with a fixed number, as only the
    // growth caused by the replacement matters.
    const auto pendingBefore = frames.pending.size();
    workspace->setTool(T::blur); // a new capture: a new image from the fake
    capture.image = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
    capture.image.fill(Qt::green);
    workspace->setTool(T::blur);
    // The size of 8 by 8 proves that the still comes from the green image and was not carried over
    // from the first capture.
    EXPECT_EQ(state().stills().frozenBackground().size(), QSize(8, 8));
    EXPECT_GT(frames.pending.size(), pendingBefore);
    frames.drawFrame();
    EXPECT_TRUE(first.isDetached());
}

// A state built by hand, with nothing but a frame source, lets the test call setFrozenBackground()
// without a capture in between.
TEST_F(FrozenBackgroundTest, SettingTheSameStillOnlyNotifies) {
    DrawingStateEnvironment env;
    env.frames = &frames;
    DrawingState s(env);
    s.setTool(T::blur);
    s.stills().setFrozenBackground(capture.image);
    // The version is read after the first still is set, so the difference of one belongs to the
    // second call alone. No release may be queued for it: the image that would be let go is the
    // one still in use.
    const auto v = s.version();
    s.stills().setFrozenBackground(capture.image);
    EXPECT_EQ(s.version(), v + 1);
    EXPECT_TRUE(frames.pending.empty());
}

TEST_F(FrozenBackgroundTest, WithoutAFrameSourceTheStillIsReleasedOnTheNextTurn) {
    // With no frame to wait for, the release is left to the event loop. The still is therefore
    // shared right after the tool changes and free once the events have been processed.
    workspace->stills().setFrameCallbacks(nullptr);
    workspace->setTool(T::blur);
    const QImage still = state().stills().frozenBackground();
    capture.image = QImage();
    workspace->setTool(T::cursor);
    EXPECT_FALSE(still.isDetached());
    QCoreApplication::processEvents();
    EXPECT_TRUE(still.isDetached());
}

TEST_F(FrozenBackgroundTest, AFailedCaptureLeavesNoStillAndTheToolWorks) {
    // A null image is how the fake reports a capture that gave nothing. The freezing state must
    // end all the same, and a region can still be drawn without a still behind it.
    capture.image = QImage();
    workspace->setTool(T::blur);
    EXPECT_TRUE(state().stills().frozenBackground().isNull());
    EXPECT_FALSE(workspace->stills().isFreezing());
    drawStroke(T::blur, {{10, 10}, {100, 100}});
    EXPECT_EQ(state().document().blurRegions().size(), 1);
}

TEST_F(FrozenBackgroundTest, LoadingRegionsCapturesAStillWhenThereIsNone) {
    // QFile creates the file but not the folders above it, so these have to exist before open().
    QDir().mkpath(QFileInfo(contentPath()).absolutePath());
    QFile f(contentPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"blurRegions":[{"id":"1","left":0,"top":0,"right":50,"bottom":50,"effect":{"sigma":9}}]})");
    f.close();
    QCoro::waitFor(workspace->loadContent());
    EXPECT_EQ(state().document().blurRegions().size(), 1);
    EXPECT_EQ(capture.imageCaptures, 0) << "taken in first: the still may wait for the desktop's portal";
    // Loading and freezing are separate steps in this order: the regions must be in the document
    // before the second step can find that they need a still.
    QCoro::waitFor(workspace->freezeLoadedRegions());
    EXPECT_EQ(capture.imageCaptures, 1);
    EXPECT_FALSE(state().stills().frozenBackground().isNull());
}

TEST_F(FrozenBackgroundTest, TheMagnifierPictureIsATemporaryFileDeletedWithTheTool) {
    chooseMagnifier();
    // The path is copied while the tool is active, because the state forgets it with the tool and
    // the last check still needs it.
    const auto path = workspace->stills().magnifierBackgroundImagePath();
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->startsWith(dir.filePath(QStringLiteral("tmp"))));
    EXPECT_EQ(QImage(*path).size(), capture.image.size());
    EXPECT_EQ(workspace->stills().magnifierPicture().size(), capture.image.size()) << "kept for the lens";
    // A picture of the desktop is readable by its user alone.
    EXPECT_EQ(QFile::permissions(*path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    workspace->setTool(T::cursor);
    EXPECT_FALSE(workspace->stills().magnifierBackgroundImagePath());
    EXPECT_TRUE(workspace->stills().magnifierPicture().isNull());
    EXPECT_FALSE(QFile::exists(*path));
}

TEST_F(FrozenBackgroundTest, AMagnifierCaptureThatEndsAfterTheToolChangedLeavesNoFile) {
    capture.holdCaptures = true;
    workspace->setTool(T::magnifier);
    workspace->setTool(T::freehand);
    capture.release();
    // The wait matters although nothing is expected: without it the folder could be looked at
    // before a late file had been written.
    waitForMagnifierPicture();
    EXPECT_FALSE(workspace->stills().magnifierBackgroundImagePath());
    EXPECT_TRUE(workspace->stills().magnifierPicture().isNull());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("tmp"))).entryList(QDir::Files).isEmpty());

    // The tool ends after the picture showed, while its file is being written.
    capture.holdCaptures = false;
    chooseMagnifier();
    ASSERT_TRUE(workspace->stills().magnifierBackgroundImagePath());
    workspace->setTool(T::freehand);
    // The earlier picture was dropped with the tool, so this choice begins a new one, and the
    // checks below look at it before the event loop has run.
    workspace->setTool(T::magnifier);
    EXPECT_FALSE(workspace->stills().magnifierPicture().isNull()) << "shown before its file is written";
    EXPECT_FALSE(workspace->stills().magnifierBackgroundImagePath()) << "the file follows";
    // Leaving now, with the file outstanding, means that the file has to be discarded when the
    // writing ends.
    workspace->setTool(T::freehand);
    waitForMagnifierPicture();
    EXPECT_FALSE(workspace->stills().magnifierBackgroundImagePath());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("tmp"))).entryList(QDir::Files).isEmpty());
}

// A picture still being written when the program quit is never taken in: the next start
// removes it, and nothing else in the folder.
TEST_F(FrozenBackgroundTest, ThePicturesLeftByTheLastRunAreRemovedAtStart) {
    const QDir folder(dir.filePath(QStringLiteral("tmp")));
    for (const char* name : {"inkvale_overlay_1798000000000.png", "someone_elses.png"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    // Constructing the state is enough to clear the folder: the check follows without loading
    // anything or running the event loop.
    MultiWorkspaceState next(environment(QStringLiteral("other/drawing_content.json")));
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{"someone_elses.png"});
    next.dispose();
}

// The annotations are taken when the picture is asked for, and drawn onto it on a worker: a
// large drawing takes seconds to paint afresh, which the pointer must not wait for.
TEST_F(FrozenBackgroundTest, TheMagnifiersPictureIsDrawnOnAWorkerFromWhatWasDrawnWhenAsked) {
    DrawingStateEnvironment env = environment(QStringLiteral("other/drawing_content.json"));
    // Written on the worker and read on the test's thread, hence atomic.
    std::atomic<QThread*> drewOn = nullptr;
    // The compositor has to be in the environment before the state it reads exists, so it goes
    // through this pointer, which is set just after construction and before any tool is chosen.
    MultiWorkspaceState* other = nullptr;
    // The outer function runs when the picture is asked for and reads the document there. The
    // inner one runs on the worker and gets only the number of strokes, by value, so it never
    // touches the document from another thread.
    env.compositor = [&]() -> AnnotationComposer {
        const qsizetype strokes = other->document().strokes().size();
        return [&drewOn, strokes](const QImage& desktop) {
            drewOn = QThread::currentThread();
            QImage picture = desktop.convertToFormat(QImage::Format_ARGB32);
            // Exactly one stroke at the time of asking gives a red corner, any other number a
            // black one.
            picture.setPixel(0, 0, strokes == 1 ? 0xFFFF0000u : 0xFF000000u);
            return picture;
        };
    };
    // This local hides the fixture's member of the same name, so the calls below reach the state
    // that has the compositor.
    MultiWorkspaceState workspace(std::move(env));
    other = &workspace;
    workspace.setTool(T::freehand);
    workspace.startStroke({1, 1});
    workspace.addPointToStroke({20, 20});
    workspace.endStroke();
    workspace.setTool(T::magnifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.stills().magnifierPicture().isNull(); }));
    EXPECT_NE(drewOn.load(), QThread::currentThread());
    EXPECT_EQ(workspace.stills().magnifierPicture().pixel(0, 0), 0xFFFF0000u) << "the stroke drawn before";
    // The picture is there before its file, so the test waits for the rest of the preparation
    // before it disposes of the state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.stills().isPreparingMagnifier(); }));
    workspace.dispose();
}

TEST_F(FrozenBackgroundTest, MagnifierFailuresKeepThePreviousPicture) {
    chooseMagnifier();
    const auto first = workspace->stills().magnifierBackgroundImagePath();
    // Both ways of capturing have to fail, since the file capture is used when the image capture
    // gives nothing.
    capture.failImageCapture = true;
    capture.failFileCapture = true;
    chooseMagnifier();
    EXPECT_EQ(workspace->stills().magnifierBackgroundImagePath(), first);
    EXPECT_TRUE(log.lines().isEmpty()) << "no picture is not an error worth a line";
}

TEST_F(FrozenBackgroundTest, AnUndecodableCaptureIsLoggedAndDeleted) {
    chooseMagnifier();
    const auto first = workspace->stills().magnifierBackgroundImagePath();
    // Only the file capture works (it may be an ordinary screenshot), and its file is no picture.
    capture.failImageCapture = true;
    capture.writeUndecodableFile = true;
    chooseMagnifier();
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to capture magnifier background: ")));
    EXPECT_EQ(workspace->stills().magnifierBackgroundImagePath(), first);
    ASSERT_EQ(capture.writtenFiles.size(), 1);
    EXPECT_FALSE(QFile::exists(capture.writtenFiles.last()));
}

TEST(MagnifierPicture, DrawsTheAnnotationsIntoTheCapturedFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("desktop.png"));
    QImage desktop(40, 20, QImage::Format_RGB32);
    desktop.fill(Qt::white);
    ASSERT_TRUE(desktop.save(path));
    // The function under test both returns the finished picture and writes it back to the path it
    // was read from, so the same red pixel is looked for in each.
    const QImage made = QCoro::waitFor(composeMagnifierPicture(path, [](const QImage& in) {
        QImage out = in.convertToFormat(QImage::Format_ARGB32);
        out.setPixel(3, 4, 0xFFFF0000);
        return out;
    }));
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made.pixel(3, 4), 0xFFFF0000u) << "the picture as written";
    const QImage written(path);
    EXPECT_EQ(written.size(), desktop.size());
    EXPECT_EQ(written.pixel(3, 4), 0xFFFF0000u);
    // A pixel the annotations left alone is still white, so the desktop itself was written and not
    // just the drawing.
    EXPECT_EQ(written.pixel(0, 0), 0xFFFFFFFFu);
}

TEST_F(FrozenBackgroundTest, DisposeDeletesTheMagnifierPicture) {
    chooseMagnifier();
    const auto path = workspace->stills().magnifierBackgroundImagePath();
    ASSERT_TRUE(path.has_value());
    workspace->dispose();
    EXPECT_FALSE(QFile::exists(*path));
}

TEST_F(FrozenBackgroundTest, DisposeFreesTheStillAtOnce) {
    workspace->setTool(T::blur);
    const QImage still = state().stills().frozenBackground();
    capture.image = QImage();
    // No frame is drawn and no event processed after this call: on disposal the still is not held
    // back for a frame in flight.
    workspace->dispose();
    EXPECT_TRUE(state().stills().frozenBackground().isNull());
    EXPECT_TRUE(still.isDetached());
}

} // namespace
} // namespace inkvale::test
