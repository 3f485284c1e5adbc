#pragma once

#include "platform/desktop_capture.h"

#include <QObject>

namespace inkvale {

// A desktop capture for tests: answers with a set image (or none), writes it as a PNG for
// the file capture, and can hold every capture until release() to show what overlaps.
class FakeDesktopCapture : public QObject, public DesktopCapture {
    Q_OBJECT
public:
    QImage image; // null: the capture fails
    bool failImageCapture = false; // the image capture answers none; the file capture still works
    bool failFileCapture = false;
    bool writeUndecodableFile = false; // the file capture succeeds but holds no image
    bool holdCaptures = false;
    int imageCaptures = 0;
    int fileCaptures = 0;
    QStringList writtenFiles;

    QCoro::Task<std::optional<QImage>> captureOverlaySnapshotImage() override;
    QCoro::Task<std::optional<QString>> captureOverlaySnapshotToFile(QString folder) override;

    void release() { emit released(); }

signals:
    void released();

private:
    QCoro::Task<> waitIfHeld();
};

} // namespace inkvale
