#pragma once

#include "models/frame_callbacks.h"
#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "platform/fake/fake_desktop_capture.h"
#include "platform/json_preferences_store.h"
#include "support/log_capture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace inkvale::test {

// Frames drawn by hand, so a test can tell what is freed before and after a frame.
class ManualFrames : public FrameCallbacks {
public:
    void afterNextFrame(std::function<void()> callback) override { pending.push_back(std::move(callback)); }
    void drawFrame() {
        auto run = std::move(pending);
        pending.clear();
        for (auto& f : run)
            f();
    }
    std::vector<std::function<void()>> pending;
};

// A facade over a drawing state with a hand-moved clock, a fake capture, manual frames and
// its own folder for the content file and temporary files.
class StateFixture : public ::testing::Test {
protected:
    StateFixture() {
        capture.image = QImage(64, 32, QImage::Format_ARGB32_Premultiplied);
        capture.image.fill(0xff336699);
        QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
        workspace = std::make_unique<MultiWorkspaceState>(environment());
    }

    // This fixture's clock, capture, frames and folders, with the content file `contentFile`
    // (in the fixture's folder): a further drawing state, or the next start over the same file.
    DrawingStateEnvironment
    environment(const QString& contentFile = QStringLiteral("app/drawing_content.json")) {
        DrawingStateEnvironment env;
        env.clock = [this] { return nowUs; };
        env.contentFilePath = dir.filePath(contentFile);
        env.temporaryFolder = dir.filePath(QStringLiteral("tmp"));
        env.capture = &capture;
        env.frames = &frames;
        return env;
    }

    const DrawingState& state() const { return workspace->drawingState(); }
    QString contentPath() const { return state().document().contentFilePath(); }

    void advanceMs(qint64 ms) { nowUs += ms * 1000; }

    // Settings over a preferences file of this test's own, loaded as at start-up.
    std::unique_ptr<SettingsState>
    loadedSettings(const QString& file = QStringLiteral("app/preferences.json")) {
        auto store = std::make_shared<JsonPreferencesStore>(dir.filePath(file));
        auto settings =
            std::make_unique<SettingsState>(SettingsEnvironment{.obtainStore = [store] { return store; }});
        settings->loadSettings();
        return settings;
    }

    void drawStroke(DrawingTool tool, std::initializer_list<QPointF> points) {
        if (workspace->pen().currentTool() != tool)
            workspace->setTool(tool);
        auto it = points.begin();
        workspace->startStroke(*it);
        for (++it; it != points.end(); ++it)
            workspace->addPointToStroke(*it);
        workspace->endStroke();
    }

    QTemporaryDir dir;
    qint64 nowUs = 1'700'000'000'000'000LL;
    FakeDesktopCapture capture;
    ManualFrames frames;
    LogCapture log;
    std::unique_ptr<MultiWorkspaceState> workspace;
};

} // namespace inkvale::test
