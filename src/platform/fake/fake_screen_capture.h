#pragma once

#include <optional>

#include "platform/capture_exclusion.h"
#include "platform/file_launcher.h"
#include "platform/image_clipboard.h"
#include "platform/screen_area_capture.h"

#include <QList>
#include <QStringList>

namespace inkvale {

// A screen for tests: grabs copy from `screen` (device pixels from the origin) and record the
// areas asked for; `answersNothing` makes every grab fail.
class FakeScreenAreaCapture : public ScreenAreaCapture {
public:
    QImage screen;
    bool answersNothing = false;
    QList<QRect> requests;
    // What the overlay showed when each grab was made (set by FakeCaptureExclusion).
    const bool* overlayHidden = nullptr;
    QList<bool> hiddenAtGrab;

    QCoro::Task<std::optional<QImage>> grabArea(QRect devicePixels) override;
};

// Records what the capture asked of the window; the exclusion call answers `canExclude`, and
// hiding can be made to throw.
class FakeCaptureExclusion : public CaptureExclusion {
public:
    bool canExclude = false;
    bool hideThrows = false;
    bool hidden = false;   // the window's content is transparent now
    bool excluded = false; // the window is left out of captures now
    QList<bool> excludeCalls;
    int hideCalls = 0;
    int showCalls = 0;
    // What the desktop tells lies beneath the window (none: it cannot tell).
    std::optional<QImage> beneath;

    QCoro::Task<bool> setExcludeFromCapture(bool on) override;
    std::optional<QImage> desktopBeneath(const QRect&) override { return beneath; }
    QCoro::Task<bool> hideWindowContent() override;
    void showWindowContent() override;
};

class FakeImageClipboard : public ImageClipboard {
public:
    bool fails = false;
    QList<QByteArray> pngs;
    void setPng(const QByteArray& png) override;
};

class FakeFileLauncher : public FileLauncher {
public:
    bool fails = false;
    QStringList shownInFolder;
    QStringList opened;
    QCoro::Task<> showInFolder(QString path) override;
    void openFile(const QString& path) override;
};

} // namespace inkvale
