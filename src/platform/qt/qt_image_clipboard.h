#pragma once

#include "platform/image_clipboard.h"

namespace inkvale {

// The application's clipboard (on X11 the CLIPBOARD selection, served while the program runs).
class QtImageClipboard : public ImageClipboard {
public:
    void setPng(const QByteArray& png) override;
};

} // namespace inkvale
