#pragma once

#include <QByteArray>

namespace inkvale {

// The desktop's clipboard, for pictures.
class ImageClipboard {
public:
    virtual ~ImageClipboard() = default;

    // Offers the PNG-encoded picture as "image/png". Throws PlatformError when the clipboard
    // cannot take it.
    virtual void setPng(const QByteArray& png) = 0;
};

} // namespace inkvale
