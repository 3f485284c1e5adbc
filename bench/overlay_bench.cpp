// What the 50 ms cursor poll costs while nothing changes. It runs for the whole session, so
// its cost per check, divided by the 50 ms period, is the share of a core it takes at idle.
#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "platform/fake/fake_window_control.h"
#include "platform/json_preferences_store.h"
#include "screens/click_through_controller.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace inkvale {
namespace {

struct PollFixture {
    PollFixture() {
        store = std::make_shared<JsonPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
        settings = std::make_unique<SettingsState>(SettingsEnvironment{[this] { return store; }, nullptr});
        controller = std::make_unique<ClickThroughController>(*workspace, *settings, ui, window,
                                                              ClickThroughController::Hooks{});
        window.cursor = QPoint(900, 600); // over the desktop, far from the toolbar
    }
    QTemporaryDir dir;
    std::shared_ptr<JsonPreferencesStore> store;
    std::unique_ptr<SettingsState> settings;
    std::unique_ptr<MultiWorkspaceState> workspace = std::make_unique<MultiWorkspaceState>();
    OverlayUiState ui;
    FakeWindowControl window;
    std::unique_ptr<ClickThroughController> controller;
};

// The cursor tool with the pointer on the desktop: every check asks for the pointer.
void BM_CursorPollIdle(benchmark::State& state) {
    PollFixture f;
    for (auto _ : state)
        f.controller->pollPointerOverPanels();
    if (!f.window.ignoreCalls.isEmpty())
        state.SkipWithError("an idle poll must not touch the window");
}
BENCHMARK(BM_CursorPollIdle);

// Drawing: the check ends before asking anything.
void BM_CursorPollWhileDrawing(benchmark::State& state) {
    PollFixture f;
    f.workspace->setTool(DrawingTool::freehand);
    for (auto _ : state)
        f.controller->pollPointerOverPanels();
}
BENCHMARK(BM_CursorPollWhileDrawing);

} // namespace
} // namespace inkvale
