#include "services/screenshot_service.h"

#include "models/png_bytes.h"

#include "base/log.h"
#include "platform/capture_exclusion.h"
#include "platform/image_clipboard.h"
#include "platform/platform_error.h"
#include "platform/screen_area_capture.h"
#include "services/multi_monitor_service.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace inkvale {

namespace {
QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

void writeNewFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // NewOnly: a file that appeared meanwhile is never replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw PlatformError(QStringLiteral("cannot create %1: %2").arg(path, file.errorString()));
    // QFile buffers, so a full disk may show up only in flush; a short write counts as a failure
    // as well.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Read before close and remove, which reset the file's error.
        const QString error = file.errorString();
        file.close();
        file.remove();
        throw PlatformError(QStringLiteral("cannot write %1: %2").arg(path, error));
    }
}

ScreenshotService::ScreenshotService(ScreenshotServiceEnvironment env, QObject* parent)
    : QObject(parent), m_env(std::move(env)) {}

std::optional<QString> ScreenshotService::downloadsPath() const {
    try {
        // An unset function and one that throws both count as having no folder, and saveInto then
        // gives up before taking a picture.
        return m_env.downloadsPath ? m_env.downloadsPath() : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString ScreenshotService::generateFileName() const {
    // The clock counts microseconds: 1500000 becomes 1500 ms after the epoch.
    const qint64 ms = m_env.clock() / 1000;
    return screenshotFileName(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime());
}

std::optional<QRect> ScreenshotService::desktopDeviceRect(const EdgeRect& desktopRect) const {
    QRect device;
    try {
        const std::optional<double> reported = m_env.displays.getPrimaryDisplay().scaleFactor;
        const double scale = reported && *reported > 0 ? *reported : 1.0;
        device = deviceRect(desktopRect, scale);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Screen capture failed: ") + errorText(e));
        return std::nullopt;
    }
    if (device.isEmpty())
        return std::nullopt;
    return device;
}

QCoro::Task<std::optional<QImage>> ScreenshotService::grabDesktopRect(EdgeRect desktopRect) {
    const std::optional<QRect> device = desktopDeviceRect(desktopRect);
    if (!device)
        co_return std::nullopt;
    std::optional<QImage> image = co_await m_env.screen.grabArea(*device);
    co_return image;
}

QCoro::Task<std::optional<QByteArray>> ScreenshotService::captureWindowsRect(EdgeRect desktopRect) {
    const std::optional<QImage> image = co_await grabDesktopRect(desktopRect);
    if (!image)
        co_return std::nullopt;
    co_return encodePng(*image);
}

QCoro::Task<std::optional<QByteArray>> ScreenshotService::captureWindowsFullScreen() {
    EdgeRect rect;
    try {
        // The primary display where it lies: on X11 the desktop's origin is the top-left of all
        // displays, which is the primary display's corner only when nothing lies left or above.
        const Display primary = m_env.displays.getPrimaryDisplay();
        const QPointF at = primary.visiblePosition.value_or(QPointF());
        rect = {at.x(), at.y(), at.x() + primary.size.width(), at.y() + primary.size.height()};
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Screen capture failed: ") + errorText(e));
        co_return std::nullopt;
    }
    std::optional<QByteArray> bytes = co_await captureWindowsRect(rect);
    co_return bytes;
}

// Moves all four edges by one offset, so the size stays: with (-1280, 0), {100, 50, 300, 150}
// becomes {-1180, 50, -980, 150}.
EdgeRect ScreenshotService::toDesktop(const EdgeRect& windowRect) const {
    const QPointF offset = m_env.displays.getTotalOffset();
    return {windowRect.left + offset.x(), windowRect.top + offset.y(), windowRect.right + offset.x(),
            windowRect.bottom + offset.y()};
}

QCoro::Task<std::optional<QByteArray>> ScreenshotService::capture(std::optional<EdgeRect> desktopRect) {
    // One co_await per statement: g++ 12 runs both arms of a conditional that awaits in each.
    std::optional<QByteArray> bytes;
    if (desktopRect)
        bytes = co_await captureWindowsRect(*desktopRect);
    else
        bytes = co_await captureWindowsFullScreen();
    co_return bytes;
}

QCoro::Task<std::optional<QString>> ScreenshotService::saveInto(std::optional<QString> folder,
                                                                std::optional<EdgeRect> desktopRect) {
    if (!folder)
        co_return std::nullopt;
    // Named before the picture is taken: the time in the name is the moment asked for.
    const QString name = generateFileName();
    const std::optional<QByteArray> bytes = co_await capture(desktopRect);
    if (!bytes)
        co_return std::nullopt;
    const QString path =
        freeScreenshotPath(*folder, name, [](const QString& p) { return QFileInfo::exists(p); });
    writeNewFile(path, *bytes);
    co_return path;
}

QCoro::Task<bool> ScreenshotService::copyToClipboard(std::optional<EdgeRect> desktopRect) {
    const std::optional<QByteArray> bytes = co_await capture(desktopRect);
    if (!bytes)
        co_return false;
    m_env.clipboard.setPng(*bytes);
    co_return true;
}

QCoro::Task<std::optional<QString>> ScreenshotService::captureScreen() {
    return saveInto(downloadsPath(), std::nullopt);
}

QCoro::Task<std::optional<QString>> ScreenshotService::captureToDirectory(QString folder) {
    return saveInto(std::move(folder), std::nullopt);
}

QCoro::Task<bool> ScreenshotService::captureToClipboard() {
    return copyToClipboard(std::nullopt);
}

// Not a coroutine itself: toDesktop runs before there is a task, so an exception from it leaves
// this call directly.
QCoro::Task<std::optional<QString>> ScreenshotService::captureRegion(EdgeRect rect) {
    return saveInto(downloadsPath(), toDesktop(rect));
}

QCoro::Task<std::optional<QString>> ScreenshotService::captureRegionToDirectory(QString folder,
                                                                                EdgeRect rect) {
    return saveInto(std::move(folder), toDesktop(rect));
}

QCoro::Task<bool> ScreenshotService::captureRegionToClipboard(EdgeRect rect) {
    return copyToClipboard(toDesktop(rect));
}

QCoro::Task<std::optional<QImage>> ScreenshotService::captureOverlaySnapshot() {
    while (m_snapshotRunning)
        co_await qCoro(this, &ScreenshotService::snapshotFinished);
    m_snapshotRunning = true;
    // Where the desktop can tell what lies beneath the overlay, the overlay stays on screen.
    // Still answered in a later turn, as a capture always is: callers such as choosing a tool
    // finish what they started before the still arrives.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    std::optional<QImage> image;
    try {
        if (const std::optional<QRect> device = desktopDeviceRect(m_env.displays.getTotalBounds()))
            image = m_env.exclusion.desktopBeneath(*device);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("ScreenshotService._captureOverlaySnapshotBytes failed: ") + errorText(e));
    }
    if (image) {
        m_snapshotRunning = false;
        emit snapshotFinished();
        co_return image;
    }
    const bool excluded = co_await m_env.exclusion.setExcludeFromCapture(true);
    try {
        if (excluded)
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        else
            co_await m_env.exclusion.hideWindowContent();
        image = co_await grabDesktopRect(m_env.displays.getTotalBounds());
    } catch (const std::exception& e) {
        logLine(QStringLiteral("ScreenshotService._captureOverlaySnapshotBytes failed: ") + errorText(e));
    }
    // Also after a failure: the overlay must never stay invisible.
    if (excluded)
        co_await m_env.exclusion.setExcludeFromCapture(false);
    else
        m_env.exclusion.showWindowContent();
    m_snapshotFailedAt = image ? std::nullopt : std::optional<qint64>(m_env.clock());
    m_snapshotRunning = false;
    emit snapshotFinished();
    co_return image;
}

QCoro::Task<std::optional<QImage>> ScreenshotService::captureOverlaySnapshotImage() {
    // Kept as an image: encoding it as PNG only to decode it again would cost most of the time.
    std::optional<QImage> image = co_await captureOverlaySnapshot();
    co_return image;
}

QCoro::Task<std::optional<QString>> ScreenshotService::captureOverlaySnapshotToFile(QString folder) {
    try {
        // A still that just failed fails again (a portal that does not answer keeps the overlay
        // off the screen until it gives up): then the ordinary screenshot at once.
        constexpr qint64 sameMomentUs = 1'000'000;
        std::optional<QImage> image;
        if (!m_snapshotFailedAt || m_env.clock() - *m_snapshotFailedAt > sameMomentUs)
            image = co_await captureOverlaySnapshot();
        std::optional<QByteArray> bytes;
        if (image) {
            // Encoded on a worker thread: a photo-like desktop takes a good part of a second.
            // A named future: g++ 12 destroys a lambda in an awaited call's arguments twice.
            const QImage still = *image;
            QFuture<std::optional<QByteArray>> encoding = QtConcurrent::run([still] { return encodePng(still); });
            bytes = co_await encoding;
        }
        if (!bytes) {
            std::optional<QString> fallback = co_await captureToDirectory(folder);
            co_return fallback;
        }
        // A name of its own: another still of the same millisecond (the magnifier's picture) may
        // have it already, and is in use.
        const qint64 nowMs = m_env.clock() / 1000;
        QString path;
        for (int attempt = 0; attempt < 10 && (path.isEmpty() || QFileInfo::exists(path)); ++attempt)
            path = QDir(folder).filePath(QStringLiteral("inkvale_overlay_%1.png").arg(nowMs + attempt));
        writeNewFile(path, *bytes);
        co_return path;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("ScreenshotService.captureOverlaySnapshotToFile failed: ") + errorText(e));
        co_return std::nullopt;
    }
}

} // namespace inkvale
