/*
 * Offers PNG bytes on the clipboard just as they come, under the type image/png; nothing is
 * decoded or checked, and a missing clipboard object raises PlatformError.
 */
#include "platform/qt/qt_image_clipboard.h"

#include "platform/platform_error.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace inkvale {

void QtImageClipboard::setPng(const QByteArray& png) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw PlatformError(QStringLiteral("there is no clipboard"));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    clipboard->setMimeData(data, QClipboard::Clipboard); // the clipboard owns it from here
}

} // namespace inkvale
