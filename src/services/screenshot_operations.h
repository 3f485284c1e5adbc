#pragma once

#include "models/edge_rect.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace inkvale {

// The screenshots the user asks for: the primary display or a rectangle of the overlay window
// (logical pixels of the window), into a file or onto the clipboard. A save answers the file
// written, or none when nothing could be captured; a clipboard capture answers whether the
// picture is on the clipboard. Writing the file and the clipboard throw PlatformError.
class ScreenshotOperations {
public:
    virtual ~ScreenshotOperations() = default;

    // Into the downloads folder.
    virtual QCoro::Task<std::optional<QString>> captureScreen() = 0;
    virtual QCoro::Task<std::optional<QString>> captureToDirectory(QString folder) = 0;
    virtual QCoro::Task<bool> captureToClipboard() = 0;
    // Into the downloads folder.
    virtual QCoro::Task<std::optional<QString>> captureRegion(EdgeRect rect) = 0;
    virtual QCoro::Task<std::optional<QString>> captureRegionToDirectory(QString folder, EdgeRect rect) = 0;
    virtual QCoro::Task<bool> captureRegionToClipboard(EdgeRect rect) = 0;
};

} // namespace inkvale
