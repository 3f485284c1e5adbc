#include "platform/fake/fake_desktop_capture.h"

#include <QDir>
#include <QFile>

#include <qcoro/qcorosignal.h>

namespace inkvale {

QCoro::Task<> FakeDesktopCapture::waitIfHeld() {
    // Checked once per capture: clearing holdCaptures does not free a capture already waiting,
    // only released() does.
    if (holdCaptures)
        co_await qCoro(this, &FakeDesktopCapture::released);
}

QCoro::Task<std::optional<QImage>> FakeDesktopCapture::captureOverlaySnapshotImage() {
    ++imageCaptures;
    co_await waitIfHeld();
    if (image.isNull() || failImageCapture)
        co_return std::nullopt;
    // A copy of its own: QCoro moves from an lvalue of another type than the task's.
    std::optional<QImage> still = image;
    co_return still;
}

QCoro::Task<std::optional<QString>> FakeDesktopCapture::captureOverlaySnapshotToFile(QString folder) {
    // Taken before the wait, so overlapping captures keep separate file names,
    // inkvale_desktop_1.png and inkvale_desktop_2.png.
    const int n = ++fileCaptures;
    co_await waitIfHeld();
    if (failFileCapture || image.isNull())
        co_return std::nullopt;
    const QString path = QDir(folder).filePath(QStringLiteral("inkvale_desktop_%1.png").arg(n));
    if (writeUndecodableFile) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("not an image") < 0)
            co_return std::nullopt;
    } else if (!image.save(path, "PNG")) {
        co_return std::nullopt;
    }
    writtenFiles.append(path);
    co_return path;
}

} // namespace inkvale
