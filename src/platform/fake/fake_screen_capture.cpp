#include "platform/fake/fake_screen_capture.h"

#include "platform/platform_error.h"

namespace inkvale {

QCoro::Task<std::optional<QImage>> FakeScreenAreaCapture::grabArea(QRect devicePixels) {
    requests.append(devicePixels);
    hiddenAtGrab.append(overlayHidden && *overlayHidden);
    if (answersNothing || screen.isNull() || !screen.rect().contains(devicePixels))
        co_return std::nullopt;
    co_return screen.copy(devicePixels);
}

QCoro::Task<bool> FakeCaptureExclusion::setExcludeFromCapture(bool on) {
    excludeCalls.append(on);
    excluded = on && canExclude;
    co_return canExclude;
}

QCoro::Task<bool> FakeCaptureExclusion::hideWindowContent() {
    ++hideCalls;
    // The attempt is already counted and hidden stays unchanged. Thrown inside a coroutine, the
    // error reaches the caller when it awaits the task.
    if (hideThrows)
        throw PlatformError(QStringLiteral("the window refused"));
    hidden = true;
    co_return true;
}

void FakeCaptureExclusion::showWindowContent() {
    ++showCalls;
    hidden = false;
}

void FakeImageClipboard::setPng(const QByteArray& png) {
    if (fails)
        throw PlatformError(QStringLiteral("the clipboard is gone"));
    pngs.append(png);
}

QCoro::Task<> FakeFileLauncher::showInFolder(QString path) {
    if (fails)
        throw PlatformError(QStringLiteral("no file manager"));
    shownInFolder.append(path);
    co_return;
}

void FakeFileLauncher::openFile(const QString& path) {
    if (fails)
        throw PlatformError(QStringLiteral("no viewer"));
    opened.append(path);
}

} // namespace inkvale
