// Saving happens at exit and loading at start; both must stay well below a second for a
// drawing far larger than a lecture's.
#include "bench_drawings.h"

#include "base/log.h"
#include "models/content_file.h"
#include "models/drawing_state.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace inkvale;

namespace {

// Together with pointsPerStroke this makes 2000 x 200 = 400,000 samples in the file.
constexpr int strokeCount = 2000;
constexpr int pointsPerStroke = 200;

// Writes the drawing to a temporary content file and loads it through DrawingState, so the
// measured loops start with the strokes in memory. dir is declared before state, so state is
// destroyed first, while the directory still exists.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DrawingState> state;
    qint64 fileBytes = 0;

    Fixture() {
        DrawingStateEnvironment env;
        env.contentFilePath = dir.filePath(QStringLiteral("drawing_content.json"));
        QFile f(env.contentFilePath);
        f.open(QIODevice::WriteOnly);
        f.write(ContentFile::encode(bench::makeFreehandStrokes(strokeCount, pointsPerStroke), {}, {}, false));
        // Closing flushes the buffered bytes, so the load below reads the whole file.
        f.close();
        state = std::make_unique<DrawingState>(std::move(env));
        QCoro::waitFor(state->loadContent());
        // env was moved from above, so the path is read back from the document.
        fileBytes = QFile(state->document().contentFilePath()).size();
    }
};

void BM_SaveContent(benchmark::State& st) {
    Fixture fx;
    // waitFor blocks until the coroutine finishes, so an iteration times the whole task, not just
    // its start.
    for (auto _ : st)
        QCoro::waitFor(fx.state->saveContent());
    st.SetBytesProcessed(st.iterations() * fx.fileBytes);
    st.counters["MB"] = double(fx.fileBytes) / 1e6;
}
BENCHMARK(BM_SaveContent)->Unit(benchmark::kMillisecond);

void BM_LoadContent(benchmark::State& st) {
    Fixture fx;
    for (auto _ : st)
        QCoro::waitFor(fx.state->loadContent());
    // Checked once, outside the timing; loads that added to the drawing instead of replacing it
    // would fail here too.
    if (fx.state->document().strokes().size() != strokeCount)
        st.SkipWithError("the drawing did not load");
    st.SetBytesProcessed(st.iterations() * fx.fileBytes);
    st.counters["MB"] = double(fx.fileBytes) / 1e6;
}
BENCHMARK(BM_LoadContent)->Unit(benchmark::kMillisecond);

// A drawing of 10,000 short strokes, as a long session leaves it: what start-up reads.
void BM_LoadTenThousandStrokes(benchmark::State& st) {
    QTemporaryDir dir;
    DrawingStateEnvironment env;
    env.contentFilePath = dir.filePath(QStringLiteral("drawing_content.json"));
    QFile f(env.contentFilePath);
    f.open(QIODevice::WriteOnly);
    // 10,000 x 30 = 300,000 samples: fewer than the fixture's, but in five times as many strokes,
    // so per-stroke costs weigh more.
    f.write(ContentFile::encode(bench::makeFreehandStrokes(10000, 30), {}, {}, false));
    f.close();
    // Taken before env is moved into the state, which leaves its path unspecified.
    const qint64 bytes = QFile(env.contentFilePath).size();
    DrawingState state(std::move(env));
    for (auto _ : st)
        QCoro::waitFor(state.loadContent());
    if (state.document().strokes().size() != 10000)
        st.SkipWithError("the drawing did not load");
    st.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_LoadTenThousandStrokes)->Unit(benchmark::kMillisecond);

} // namespace
