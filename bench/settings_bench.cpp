// Every settings change saves all settings. The store keeps the writes in memory and rewrites
// its file once per turn of the event loop, so a toggle costs one file write, not thirty.
#include "models/settings_state.h"
#include "platform/json_preferences_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace inkvale;

namespace {

struct SettingsFixture {
    QTemporaryDir dir;
    std::shared_ptr<JsonPreferencesStore> store =
        std::make_shared<JsonPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    SettingsState settings{SettingsEnvironment{[this] { return store; }, nullptr}};
    SettingsFixture() { settings.loadSettings(); }
};

// One setter: the full save into the store's memory.
void BM_SettingChangeInMemory(benchmark::State& state) {
    SettingsFixture f;
    bool on = false;
    for (auto _ : state) {
        f.settings.setToolbarHorizontal(on = !on);
        benchmark::DoNotOptimize(f.store->hasPendingWrite());
    }
    f.store->flush();
}
BENCHMARK(BM_SettingChangeInMemory)->Unit(benchmark::kMicrosecond);

// One setter followed by the turn of the loop that writes the file.
void BM_SettingChangeWithFileWrite(benchmark::State& state) {
    SettingsFixture f;
    bool on = false;
    for (auto _ : state) {
        f.settings.setToolbarHorizontal(on = !on);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SettingChangeWithFileWrite)->Unit(benchmark::kMicrosecond);

// What writing the file after every key would cost: one flush per stored key of a save.
void BM_FullSaveFlushingEveryKey(benchmark::State& state) {
    SettingsFixture f;
    f.settings.saveSettings();
    const QStringList keys = f.store->keys();
    state.counters["keys"] = double(keys.size());
    for (auto _ : state) {
        for (const QString& key : keys) {
            f.store->setString(QStringLiteral("probe"), key);
            f.store->flush();
        }
    }
}
BENCHMARK(BM_FullSaveFlushingEveryKey)->Unit(benchmark::kMicrosecond);

} // namespace
