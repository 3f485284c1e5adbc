#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace inkvale {

// The picture encoded as PNG; none when it cannot be (a null picture, an encoder failure).
// Safe on any thread.
std::optional<QByteArray> encodePng(const QImage& image);

} // namespace inkvale
