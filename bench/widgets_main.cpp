#include <QApplication>

#include <benchmark/benchmark.h>

// Benchmarks of widgets need the widget application object; the offscreen platform needs no
// display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
