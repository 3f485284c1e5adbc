/*
 * Runs a screenshot from the request to the notification bar and the preview. A full capture goes
 * straight to the shared capture step; a region capture first shows the selection layer and goes
 * on when finishRegionCapture is called. Progress lives in the shared UI state, and after changing
 * it the code asks the hooks to rebuild the screen or to decide click-through again. Every wait
 * can outlive this object, so a weak pointer and the mounted check come before members are used
 * again.
 */
#include "screens/screenshot_flows.h"

#include "base/log.h"
#include "models/settings_state.h"
#include "platform/file_launcher.h"
#include "services/screenshot_operations.h"

#include <QPointer>
#include <QTimer>

namespace inkvale {

namespace {
QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

NotificationBarContent plainBar(const QString& text) {
    return NotificationBarContent{.text = text};
}
} // namespace

ScreenshotFlows::ScreenshotFlows(OverlayUiState& ui, const SettingsState& settings,
                                 ScreenshotOperations* operations, FileLauncher* files,
                                 NotificationBarHost* bars, Hooks hooks, QObject* parent)
    : QObject(parent), m_ui(ui), m_settings(settings), m_operations(operations), m_files(files), m_bars(bars),
      m_hooks(std::move(hooks)) {}

// The flag is set before the click-through update so that the update can take it into account. It
// stays set through the capture and its report, until endCapturing clears it.
QCoro::Task<> ScreenshotFlows::takeScreenshot() {
    QPointer<ScreenshotFlows> self(this);
    m_ui.isCapturingScreenshot = true;
    co_await m_hooks.updateClickThrough();
    if (!self || !mounted())
        co_return;
    co_await captureAndReport(std::nullopt,
                              QStringLiteral("Screenshot failed. Please ensure permissions are granted."));
}

QCoro::Task<> ScreenshotFlows::takeRegionScreenshot() {
    // A second request during a selection is dropped, so the running one keeps its state.
    if (m_ui.isSelectingRegion)
        co_return;
    QPointer<ScreenshotFlows> self(this);
    // The window takes the pointer first, so the drag reaches the selection layer.
    m_ui.isCapturingScreenshot = true;
    co_await m_hooks.updateClickThrough();
    if (!self || !mounted())
        co_return;
    // Set only after the wait, so the layer appears once the click-through update has finished.
    // The flow pauses here until finishRegionCapture gets a rectangle or none.
    m_ui.isSelectingRegion = true;
    m_hooks.rebuild();
}

// No rectangle means that nothing is to be captured: the flags are cleared and no bar is shown. In
// both cases the selection layer is taken down first, so that it does not end up in the picture.
QCoro::Task<> ScreenshotFlows::finishRegionCapture(std::optional<EdgeRect> rect) {
    QPointer<ScreenshotFlows> self(this);
    m_ui.isSelectingRegion = false;
    m_ui.isRegionDragActive = false;
    m_hooks.rebuild();
    if (!rect) {
        co_await endCapturing();
        co_return;
    }
    if (!mounted())
        co_return;
    co_await captureAndReport(rect, QStringLiteral("Screenshot failed."));
}

void ScreenshotFlows::setRegionDragActive(bool active) {
    if (!mounted())
        return;
    m_ui.isRegionDragActive = active;
    m_hooks.rebuild();
}

// Reports a capture in one of three ways: success, a result that is not ok, or an exception, which
// uses the given failure text. All three end in endCapturing unless the object is gone or
// unmounted by then. The arguments are taken by value because the coroutine needs them after its
// waits.
QCoro::Task<> ScreenshotFlows::captureAndReport(std::optional<EdgeRect> rect, QString failure) {
    QPointer<ScreenshotFlows> self(this);
    bool failed = false;
    try {
        // The selection layer just went away, and a menu chosen from may be closing: the
        // picture shows the screen once it shows that.
        if (m_hooks.settleScreen)
            co_await m_hooks.settleScreen();
        if (!self || !mounted())
            co_return;
        const Outcome outcome = co_await capture(rect);
        if (!self || !mounted())
            co_return;
        if (!outcome.ok) {
            co_await showScreenshotSnackBar(plainBar(QStringLiteral("Screenshot failed")));
        } else {
            const Settings& s = m_settings.values();
            const bool toFolder = s.screenshotOutputMode == ScreenshotOutputMode::folder;
            if (s.showScreenshotSnackbar) {
                NotificationBarContent bar =
                    plainBar(toFolder ? QStringLiteral("Screenshot saved!")
                                      : QStringLiteral("Screenshot copied to clipboard!"));
                // Only a file in a folder can be opened, so a clipboard capture gets a bar without
                // a button. The action holds a weak pointer because the bar may be clicked after
                // this object is gone.
                if (toFolder && outcome.path) {
                    bar.actionLabel = QStringLiteral("Open");
                    bar.action = [self, path = *outcome.path] {
                        if (self)
                            self->openFileLocation(path);
                    };
                }
                co_await showScreenshotSnackBar(std::move(bar));
            }
            // Checked again because showing the bar may have waited. Clipboard captures carry no
            // path, so they do not open a preview.
            if (self && mounted() && s.autoOpenScreenshotPreview && outcome.path)
                showScreenshotPreview(*outcome.path);
        }
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[OverlayScreen] Screenshot failed: ") + errorText(e));
        // C++ does not allow co_await inside a catch block, so the failure is only noted here and
        // its bar is shown below.
        failed = true;
    }
    if (failed && self && mounted())
        co_await showScreenshotSnackBar(plainBar(failure));
    if (self)
        co_await endCapturing();
}

QCoro::Task<ScreenshotFlows::Outcome> ScreenshotFlows::capture(std::optional<EdgeRect> rect) {
    if (!m_operations)
        co_return Outcome{};
    const Settings& s = m_settings.values();
    if (s.screenshotOutputMode == ScreenshotOutputMode::clipboard) {
        // One co_await per statement: g++ 12 runs both arms of a conditional that awaits in each.
        bool ok = false;
        if (rect)
            ok = co_await m_operations->captureRegionToClipboard(*rect);
        else
            ok = co_await m_operations->captureToClipboard();
        co_return Outcome{.ok = ok};
    }
    // A missing screenshotPath selects the calls without a directory, and a rectangle selects the
    // region variants. With both a path and a rectangle, for example, captureRegionToDirectory
    // runs.
    std::optional<QString> path;
    if (!s.screenshotPath && rect)
        path = co_await m_operations->captureRegion(*rect);
    else if (!s.screenshotPath)
        path = co_await m_operations->captureScreen();
    else if (rect)
        path = co_await m_operations->captureRegionToDirectory(*s.screenshotPath, *rect);
    else
        path = co_await m_operations->captureToDirectory(*s.screenshotPath);
    // In folder mode a missing path is the sign of failure, even though nothing was thrown.
    co_return Outcome{.ok = path.has_value(), .path = path};
}

QCoro::Task<> ScreenshotFlows::endCapturing() {
    if (!mounted())
        co_return;
    m_ui.isCapturingScreenshot = false;
    co_await m_hooks.updateClickThrough();
}

QCoro::Task<> ScreenshotFlows::showScreenshotSnackBar(NotificationBarContent bar) {
    if (!mounted())
        co_return;
    QPointer<ScreenshotFlows> self(this);
    // Numbers the bars so that late callbacks can tell whose they are. If bar 2 replaces bar 1,
    // the timer and close callback of bar 1 hold 1, find 2 and leave the flags alone.
    const int generation = ++m_ui.snackBarGeneration;
    m_ui.isSnackBarVisible = true;
    // The window takes the pointer before the bar shows, so "Open" can be clicked.
    co_await m_hooks.updateClickThrough();
    if (!self || !mounted() || !m_bars)
        co_return;
    const auto closeIfStillOurs = [self, generation] {
        if (!self || !self->mounted() || self->m_ui.snackBarGeneration != generation)
            return false; // a newer bar owns the flags
        self->m_ui.isSnackBarVisible = false;
        self->m_hooks.updateClickThrough();
        return true;
    };
    // The generation has already moved on, so a close callback fired by the old bar here cannot
    // clear the visible flag of the new one.
    m_bars->hideCurrentBar();
    m_bars->showBar(std::move(bar), closeIfStillOurs);
    // A fallback in case the bar does not report its own closing: if this generation is still
    // marked visible after barGuardMs, it is hidden and its flags are cleared. Otherwise the
    // window would go on acting as if a bar were showing.
    QTimer::singleShot(barGuardMs, this, [self, generation, closeIfStillOurs] {
        if (!self || self->m_ui.snackBarGeneration != generation || !self->m_ui.isSnackBarVisible)
            return;
        self->m_bars->hideCurrentBar();
        closeIfStillOurs();
    });
}

void ScreenshotFlows::showScreenshotPreview(const QString& path) {
    if (!mounted())
        return;
    m_ui.previewImagePath = path;
    m_hooks.rebuild();
    m_hooks.updateClickThrough();
}

// Does nothing without a preview, so dismissing twice causes no extra rebuild.
void ScreenshotFlows::dismissScreenshotPreview() {
    if (!mounted() || !m_ui.previewImagePath)
        return;
    m_ui.previewImagePath.reset();
    m_hooks.rebuild();
    m_hooks.updateClickThrough();
}

// Takes the path by value, since the bar that holds the original may go away during the wait. The
// bar's action does not await the result, so errors are caught and logged here.
QCoro::Task<> ScreenshotFlows::openFileLocation(QString path) {
    if (!m_files)
        co_return;
    try {
        co_await m_files->showInFolder(path);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error opening file location: ") + errorText(e));
    }
}

void ScreenshotFlows::openInViewer(const QString& path) {
    if (!m_files)
        return;
    try {
        m_files->openFile(path);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error opening screenshot preview: ") + errorText(e));
    }
}

} // namespace inkvale
