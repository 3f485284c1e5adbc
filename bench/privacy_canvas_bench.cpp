// A privacy region dragged on the canvas over a 4K still of a 1920x1080 desktop, per frame: the
// live update of the drawing, the canvas's rebuild and the repaint of what changed, against a
// frame that repaints the same area with nothing changed.
#include "bench_drawings.h"
#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "platform/fake/fake_desktop_capture.h"
#include "platform/json_preferences_store.h"
#include "ui/drawing_canvas.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace inkvale {
namespace {

const QSize desktop(1920, 1080);
const QSizeF regionSize(400, 250);
constexpr double stepPerFrame = 8;

struct CanvasFixture {
    // Sets up a canvas over a still with one blur region, drawn through the workspace's own stroke
    // calls. The order matters: the blur tool is chosen and events are processed before the stroke
    // begins, and the region's id can be read only once the stroke has ended.
    CanvasFixture() {
        capture.image = bench::noisyStill4k();
        DrawingStateEnvironment env;
        env.contentFilePath = dir.filePath(QStringLiteral("drawing_content.json"));
        env.temporaryFolder = dir.path();
        env.capture = &capture;
        workspace = std::make_unique<MultiWorkspaceState>(std::move(env));
        store = std::make_shared<JsonPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
        // The lambda captures this to reach the store, so the fixture must stay where it was
        // built.
        settings = std::make_unique<SettingsState>(SettingsEnvironment{[this] { return store; }, nullptr});
        canvas = std::make_unique<DrawingCanvas>(*workspace, *settings);
        canvas->resize(desktop);
        workspace->setTool(DrawingTool::blur);
        QCoreApplication::processEvents(); // the still arrives
        workspace->startStroke({0, 400});
        workspace->addPointToStroke(QPointF(regionSize.width(), 400 + regionSize.height()));
        workspace->endStroke();
        id = workspace->document().blurRegions().first().id;
        target = QImage(3840, 2160, QImage::Format_ARGB32_Premultiplied);
        // With a ratio of 2, the 3840x2160 image is painted in the canvas's 1920x1080 coordinates.
        target.setDevicePixelRatio(2);
        target.fill(Qt::transparent);
    }

    QRectF regionAt(int frame) const {
        // The region travels 1520 pixels, so at 8 per frame it wraps to the left edge at frame
        // 190.
        const double travel = desktop.width() - regionSize.width();
        return QRectF(QPointF(std::fmod(frame * stepPerFrame, travel), 400), regionSize);
    }

    // Repaints an area of the canvas and its layers, as a frame of the window would.
    void repaint(const QRect& area) {
        QPainter painter(&target);
        // The target offset equals the area's corner, so pixels land at their canvas position.
        canvas->render(&painter, area.topLeft(), QRegion(area), QWidget::DrawChildren);
    }

    // Members are destroyed in reverse: the canvas goes before the settings and workspace it was
    // built on, and the workspace before the capture it was given.
    QTemporaryDir dir;
    FakeDesktopCapture capture;
    std::unique_ptr<MultiWorkspaceState> workspace;
    std::shared_ptr<JsonPreferencesStore> store;
    std::unique_ptr<SettingsState> settings;
    std::unique_ptr<DrawingCanvas> canvas;
    QString id;
    QImage target;
};

void BM_CanvasPrivacyRegionIdleFrame(benchmark::State& st) {
    CanvasFixture f;
    if (f.workspace->stills().frozenBackground().isNull())
        st.SkipWithError("no still: the regions would show the dark mask");
    // The extra step on the left makes this 424x266, the size a drag frame repaints.
    const QRect area = f.regionAt(0).toAlignedRect().adjusted(-int(stepPerFrame) - 8, -8, 8, 8);
    f.repaint(area);
    for (auto _ : st)
        f.repaint(area);
}
BENCHMARK(BM_CanvasPrivacyRegionIdleFrame)->Unit(benchmark::kMicrosecond);

void BM_CanvasPrivacyRegionDragFrame(benchmark::State& st) {
    CanvasFixture f;
    if (f.workspace->stills().frozenBackground().isNull())
        st.SkipWithError("no still: the regions would show the dark mask");
    int frame = 0;
    for (auto _ : st) {
        // The union covers the old and new places. In the frame that wraps, from x = 1512 to 0, it
        // spans nearly the full width.
        const QRectF was = f.regionAt(frame);
        const QRectF now = f.regionAt(++frame);
        f.workspace->document().updateBlurRegionLive(f.id, EdgeRect::fromRectF(now));
        f.repaint((was | now).toAlignedRect().adjusted(-8, -8, 8, 8));
    }
}
BENCHMARK(BM_CanvasPrivacyRegionDragFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
} // namespace inkvale
