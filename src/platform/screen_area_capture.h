#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QRect>

#include <optional>

namespace inkvale {

// Grabs what the screen shows in a rectangle of the virtual desktop, in device pixels.
class ScreenAreaCapture {
public:
    virtual ~ScreenAreaCapture() = default;

    // The area's pixels (opaque, one image pixel per device pixel), or none when the desktop
    // cannot give them (an area off the screen, a display that refuses). Never throws. Some
    // desktops answer later (a portal asks the compositor), hence a task.
    virtual QCoro::Task<std::optional<QImage>> grabArea(QRect devicePixels) = 0;
};

} // namespace inkvale
