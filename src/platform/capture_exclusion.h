#pragma once

#include <QImage>
#include <QRect>

#include <qcoro/qcorotask.h>

#include <optional>

namespace inkvale {

// Keeping the overlay window itself out of a picture of the desktop.
class CaptureExclusion {
public:
    virtual ~CaptureExclusion() = default;

    // Asks the desktop to leave the window out of screen captures; answers true only when it
    // does so. Never throws.
    virtual QCoro::Task<bool> setExcludeFromCapture(bool on) = 0;

    // Makes the window fully transparent and resolves once the screen no longer shows it (or
    // after a bounded wait); answers whether the window was made transparent. Throws
    // PlatformError when the desktop refuses.
    virtual QCoro::Task<bool> hideWindowContent() = 0;
    // Makes the window opaque again. Never throws.
    virtual void showWindowContent() = 0;

    // The desktop beneath the window, in device pixels, told without the window leaving the
    // screen (composed from the other windows' own pictures); none where the desktop cannot
    // tell it so, and the window has to leave the screen for the picture. Never throws.
    virtual std::optional<QImage> desktopBeneath(const QRect&) { return std::nullopt; }
};

} // namespace inkvale
