#pragma once

#include "models/edge_rect.h"
#include "screens/overlay_ui_state.h"
#include "ui/notification_bar_host.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace inkvale {

class FileLauncher;
class ScreenshotOperations;
class SettingsState;

// The two screenshot flows the user starts from the toolbar or a shortcut: the primary display,
// and a region dragged out on the selection layer. The output setting picks the capture; the
// window takes the pointer while a flow runs; the outcome is told in a notification bar and,
// for a file, optionally in the preview pop-up.
class ScreenshotFlows : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> isMounted;
        std::function<void()> rebuild;
        // Re-evaluates click-through and resolves once the window has it on the server.
        std::function<QCoro::Task<>()> updateClickThrough;
        // Resolves once the screen shows the overlay as it is now (no selection layer left).
        std::function<QCoro::Task<>()> settleScreen;
    };

    // operations, files and bars may be null: then no screenshot is taken, nothing is opened
    // and nothing is shown.
    ScreenshotFlows(OverlayUiState& ui, const SettingsState& settings, ScreenshotOperations* operations,
                    FileLauncher* files, NotificationBarHost* bars, Hooks hooks, QObject* parent = nullptr);

    QCoro::Task<> takeScreenshot();
    QCoro::Task<> takeRegionScreenshot();
    // The selection layer's answer: the rectangle in window coordinates, or none (cancelled).
    QCoro::Task<> finishRegionCapture(std::optional<EdgeRect> rect);
    // The selection layer's drag started (true) or ended (false).
    void setRegionDragActive(bool active);
    QCoro::Task<> showScreenshotSnackBar(NotificationBarContent bar);
    void showScreenshotPreview(const QString& path);
    void dismissScreenshotPreview();
    QCoro::Task<> openFileLocation(QString path);
    // The preview's click: the picture in the desktop's default viewer.
    void openInViewer(const QString& path);

    // A bar with an action stays until this guard hides it.
    static constexpr int barGuardMs = 2100;

private:
    struct Outcome {
        bool ok = false;
        std::optional<QString> path;
    };
    QCoro::Task<Outcome> capture(std::optional<EdgeRect> rect);
    QCoro::Task<> captureAndReport(std::optional<EdgeRect> rect, QString errorText);
    QCoro::Task<> endCapturing();
    bool mounted() const { return m_hooks.isMounted && m_hooks.isMounted(); }

    OverlayUiState& m_ui;
    const SettingsState& m_settings;
    ScreenshotOperations* m_operations;
    FileLauncher* m_files;
    NotificationBarHost* m_bars;
    Hooks m_hooks;
};

} // namespace inkvale
