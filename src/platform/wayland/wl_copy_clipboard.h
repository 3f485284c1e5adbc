#pragma once

#include "platform/image_clipboard.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace inkvale {

// The Wayland clipboard, beside the X11 one, in a Wayland session: the compositor takes an
// XWayland program's clipboard only while one of its windows has the keyboard, which the overlay
// (above the window manager) never has, so a copied screenshot would reach X11 programs alone.
// wl-copy (wl-clipboard) offers the picture to Wayland programs instead: the PNG goes to its
// standard input, no shell between, and it serves the clipboard on its own until something else
// is copied. The X11 clipboard is set first and keeps working without it.
class WlCopyClipboard : public ImageClipboard {
public:
    // x11: the clipboard of XWayland's programs; program: the wl-copy to run ("wl-copy": found
    // on PATH); bufferRoot: where wl-copy keeps the picture it serves (wl-clipboard 2.1 always
    // uses /tmp).
    explicit WlCopyClipboard(ImageClipboard& x11, QString program = QStringLiteral("wl-copy"),
                             QString bufferRoot = QStringLiteral("/tmp"));

    // Throws PlatformError only when the X11 clipboard refuses; a missing or failing wl-copy is
    // logged (once while it stays missing), as Wayland programs then miss the picture alone.
    void setPng(const QByteArray& png) override;

    // How long wl-copy may take to take the picture (it forks to serve it and exits).
    static constexpr int hangTimeoutMs = 5000;

    // wl-copy copies its input to bufferRoot/wl-copy-buffer-XXXXXX/ and removes it when it stops
    // serving, but one that fails (a seat without a keyboard) leaves it there: a full-screen
    // picture in a shared directory. Removes such a copy of `png` made since `since`, and only
    // in a directory of this user's that holds nothing else.
    static void removeLeftBuffer(const QString& bufferRoot, const QByteArray& png, const QDateTime& since);

private:
    ImageClipboard& m_x11;
    QString m_program;
    QString m_bufferRoot;
    bool m_toldMissing = false;
};

} // namespace inkvale
