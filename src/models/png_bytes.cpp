/*
 * Encodes an image as PNG into a byte array in memory, counting empty output as failure.
 */
#include "models/png_bytes.h"

#include <QBuffer>

namespace inkvale {

std::optional<QByteArray> encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace inkvale
