// What a key or an X event costs on its way through the overlay. Every event of the X
// connection passes the hotkeys' filter, and every key event the hold-to-interact check, so both
// must stay far below what a frame (16 ms) or a key repeat (30 ms) leaves.
#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "platform/json_preferences_store.h"
#include "platform/x11/x11_global_hotkeys.h"
#include "screens/keyboard_controller.h"

#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace inkvale {
namespace {

// Pointer motion, the most common X event: it must leave the filter at the first test.
void BM_HotkeyFilterMotionEvent(benchmark::State& state) {
    X11GlobalHotkeys hotkeys(nullptr, 1);
    xcb_motion_notify_event_t motion{};
    motion.response_type = XCB_MOTION_NOTIFY;
    const QByteArray type("xcb_generic_event_t");
    for (auto _ : state)
        benchmark::DoNotOptimize(hotkeys.nativeEventFilter(type, &motion, nullptr));
}
BENCHMARK(BM_HotkeyFilterMotionEvent);

struct KeyFixture {
    KeyFixture() {
        store = std::make_shared<JsonPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
        settings = std::make_unique<SettingsState>(SettingsEnvironment{[this] { return store; }, nullptr});
        keyboard = std::make_unique<KeyboardController>(
            *workspace, *settings, ui,
            KeyboardController::Hooks{.queryModifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); }});
    }
    QTemporaryDir dir;
    std::shared_ptr<JsonPreferencesStore> store;
    std::unique_ptr<SettingsState> settings;
    std::unique_ptr<MultiWorkspaceState> workspace = std::make_unique<MultiWorkspaceState>();
    OverlayUiState ui;
    std::unique_ptr<KeyboardController> keyboard;
};

// A letter typed with Ctrl down: the default "Ctrl+Alt" is looked up and matched, and stays off.
void BM_HoldToInteractCheck(benchmark::State& state) {
    KeyFixture f;
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    for (auto _ : state)
        f.keyboard->handleHardwareKey(press);
    if (f.ui.isHoldToInteractActive)
        state.SkipWithError("Ctrl alone must not hold");
}
BENCHMARK(BM_HoldToInteractCheck);

} // namespace
} // namespace inkvale
