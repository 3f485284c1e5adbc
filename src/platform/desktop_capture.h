#pragma once

#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace inkvale {

// A still of the desktop taken without the overlay, for privacy regions and the magnifier.
class DesktopCapture {
public:
    virtual ~DesktopCapture() = default;

    // The whole desktop (all displays); none when it cannot be captured.
    virtual QCoro::Task<std::optional<QImage>> captureOverlaySnapshotImage() = 0;

    // The same picture as a PNG file written into folder; when the overlay cannot be left out,
    // an ordinary screenshot of the primary display saved there instead; none when both fail.
    virtual QCoro::Task<std::optional<QString>> captureOverlaySnapshotToFile(QString folder) = 0;
};

} // namespace inkvale
