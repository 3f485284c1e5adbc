// The eraser runs on every pointer move while it is current, so its cost on a large drawing
// with nothing under the pointer is what a user feels.
#include "bench_drawings.h"

#include "base/log.h"
#include "models/content_file.h"
#include "models/drawing_state.h"
#include "models/hit_testing.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace inkvale;

namespace {

// A drawing state holding n strokes, loaded through the content file as at start-up.
std::unique_ptr<DrawingState> stateWith(const QList<Stroke>& strokes, const QTemporaryDir& dir) {
    DrawingStateEnvironment env;
    env.contentFilePath = dir.filePath(QStringLiteral("drawing_content.json"));
    QFile f(env.contentFilePath);
    f.open(QIODevice::WriteOnly);
    f.write(ContentFile::encode(strokes, {}, {}, false));
    f.close();
    auto state = std::make_unique<DrawingState>(std::move(env));
    QCoro::waitFor(state->loadContent());
    state->setTool(DrawingTool::eraser);
    return state;
}

// A point inside the drawing's area but in a gap between the grid's strokes.
const QPointF miss(1910.0, 1075.0);

void BM_EraseMiss(benchmark::State& st) {
    QTemporaryDir dir;
    const auto state = stateWith(bench::makeFreehandStrokes(int(st.range(0)), 100), dir);
    for (auto _ : st)
        state->document().eraseAt(miss);
    if (state->document().strokes().size() != st.range(0))
        st.SkipWithError("the eraser removed a stroke");
    st.counters["strokes"] = double(st.range(0));
}
BENCHMARK(BM_EraseMiss)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// What the same miss costs without the box test: every segment of every stroke.
void BM_SegmentScanMiss(benchmark::State& st) {
    const auto strokes = bench::makeFreehandStrokes(int(st.range(0)), 100);
    for (auto _ : st) {
        bool hit = false;
        for (const auto& s : strokes) {
            const auto& p = s.points();
            for (qsizetype i = 0; i + 1 < p.size() && !hit; ++i)
                hit = distToSegment(miss, p[i].position, p[i + 1].position) < strokeHitTolerance;
        }
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_SegmentScanMiss)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The eraser dragged across a large drawing takes a stroke on each move: each hit replaces the
// stroke list and the layer must follow. Measured as a hit and its undo, which brings the same
// drawing back for the next round.
void BM_EraseHitAndUndo(benchmark::State& st) {
    QTemporaryDir dir;
    const QList<Stroke> strokes = bench::makeFreehandStrokes(int(st.range(0)), 100);
    const auto state = stateWith(strokes, dir);
    const QPointF onAStroke = strokes[strokes.size() / 2].points()[50].position;
    for (auto _ : st) {
        state->document().eraseAt(onAStroke);
        state->document().undo();
    }
    if (state->document().strokes().size() != st.range(0))
        st.SkipWithError("the drawing did not come back");
    st.counters["strokes"] = double(st.range(0));
}
BENCHMARK(BM_EraseHitAndUndo)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A Clear All's redo and undo over a large drawing: the redo takes away what the clear took,
// by identity, and the undo brings it back.
void BM_ClearAllRedoAndUndo(benchmark::State& st) {
    QTemporaryDir dir;
    const QList<Stroke> strokes = bench::makeFreehandStrokes(int(st.range(0)), 100);
    const auto state = stateWith(strokes, dir);
    state->clearAll();
    state->document().undo();
    for (auto _ : st) {
        state->document().redo();
        state->document().undo();
    }
    if (state->document().strokes().size() != st.range(0))
        st.SkipWithError("the drawing did not come back");
}
BENCHMARK(BM_ClearAllRedoAndUndo)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
