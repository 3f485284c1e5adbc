#pragma once

#include <functional>

namespace inkvale {

// Runs work once after the next frame has been drawn. The canvas provides it; the model
// uses it to free an image only when no frame in flight can still be drawing it.
class FrameCallbacks {
public:
    virtual ~FrameCallbacks() = default;
    virtual void afterNextFrame(std::function<void()> callback) = 0;
};

} // namespace inkvale
