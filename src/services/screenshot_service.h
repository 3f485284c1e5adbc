#pragma once

#include "base/clock.h"
#include "platform/desktop_capture.h"
#include "services/screenshot_files.h"
#include "services/screenshot_operations.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <optional>

namespace inkvale {

class CaptureExclusion;
class ImageClipboard;
class MultiMonitorService;
class ScreenAreaCapture;

struct ScreenshotServiceEnvironment {
    const MultiMonitorService& displays;
    ScreenAreaCapture& screen;
    CaptureExclusion& exclusion;
    ImageClipboard& clipboard;
    std::function<std::optional<QString>()> downloadsPath = systemDownloadsPath;
    Clock clock = systemClock();
};

// Turns a rectangle of the screen into a PNG and delivers it: a file in the downloads folder or
// a chosen folder, or the clipboard. It also takes the desktop without the overlay in it, for
// the stills behind privacy regions and the magnifier. Keeps no state beyond the one rule that
// pictures of the desktop without the overlay are taken one at a time: two would otherwise
// hide and show the window under each other's feet.
class ScreenshotService : public QObject, public ScreenshotOperations, public DesktopCapture {
    Q_OBJECT
public:
    explicit ScreenshotService(ScreenshotServiceEnvironment env, QObject* parent = nullptr);

    QCoro::Task<std::optional<QString>> captureScreen() override;
    QCoro::Task<std::optional<QString>> captureToDirectory(QString folder) override;
    QCoro::Task<bool> captureToClipboard() override;
    QCoro::Task<std::optional<QString>> captureRegion(EdgeRect rect) override;
    QCoro::Task<std::optional<QString>> captureRegionToDirectory(QString folder, EdgeRect rect) override;
    QCoro::Task<bool> captureRegionToClipboard(EdgeRect rect) override;

    QCoro::Task<std::optional<QImage>> captureOverlaySnapshotImage() override;
    QCoro::Task<std::optional<QString>> captureOverlaySnapshotToFile(QString folder) override;

    // PNG bytes of a rectangle of the virtual desktop (logical pixels); none when it cannot be
    // captured.
    QCoro::Task<std::optional<QByteArray>> captureWindowsRect(EdgeRect desktopRect);
    std::optional<QString> downloadsPath() const;

signals:
    void snapshotFinished();

private:
    // The desktop rectangle in device pixels (the primary display's scale); none, logged, when the
    // displays cannot be asked or it is empty.
    std::optional<QRect> desktopDeviceRect(const EdgeRect& desktopRect) const;
    QCoro::Task<std::optional<QImage>> grabDesktopRect(EdgeRect desktopRect);
    QCoro::Task<std::optional<QByteArray>> captureWindowsFullScreen();
    EdgeRect toDesktop(const EdgeRect& windowRect) const;
    // desktopRect none: the primary display.
    QCoro::Task<std::optional<QByteArray>> capture(std::optional<EdgeRect> desktopRect);
    QCoro::Task<std::optional<QString>> saveInto(std::optional<QString> folder,
                                                 std::optional<EdgeRect> desktopRect);
    QCoro::Task<bool> copyToClipboard(std::optional<EdgeRect> desktopRect);
    QCoro::Task<std::optional<QImage>> captureOverlaySnapshot();
    QString generateFileName() const;

    ScreenshotServiceEnvironment m_env;
    bool m_snapshotRunning = false;
    // When the last still without the overlay came back empty (none: it did not): a file asked
    // for right after it goes straight to the ordinary screenshot, instead of taking the overlay
    // off the screen once more for as long again.
    std::optional<qint64> m_snapshotFailedAt;
};

// Writes bytes to a new file at path; throws PlatformError and leaves no file behind when that
// fails.
void writeNewFile(const QString& path, const QByteArray& bytes);

} // namespace inkvale
