/*
 * Shows a file in the file manager or opens it with its default program. showInFolder asks the
 * file manager over the session bus and, without a bus or a good reply, opens the containing
 * folder instead. That fallback and openFile share openUrl, which turns a failure into a
 * PlatformError.
 */
#include "platform/dbus/desktop_file_launcher.h"

#include "base/log.h"
#include "platform/platform_error.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <qcoro/qcorodbuspendingcall.h>

namespace inkvale {

namespace {
void openUrl(const QUrl& url) {
    if (!QDesktopServices::openUrl(url))
        throw PlatformError(QStringLiteral("no program opened ") + url.toDisplayString());
}
} // namespace

// The path is taken by value because it is needed again after the co_await, when a caller's string
// may be gone.
QCoro::Task<> DesktopFileLauncher::showInFolder(QString path) {
    const QUrl file = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems expects a list of URIs and a startup id; the second argument must be sent even
        // when there is none.
        call << QStringList{file.toString()} << QString();
        // A file manager started on demand may take a few seconds to answer.
        const QDBusMessage reply = co_await bus.asyncCall(call, 10000);
        // A timeout also arrives as an error message and so leads to the fallback.
        if (reply.type() == QDBusMessage::ReplyMessage)
            co_return;
        logLine(QStringLiteral("No file manager could show the file, opening its folder: ") +
                reply.errorMessage());
    }
    openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void DesktopFileLauncher::openFile(const QString& path) {
    openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace inkvale
