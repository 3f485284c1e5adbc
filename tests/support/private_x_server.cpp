/*
 * Looks for a free display from :140 to :199, starts Xvfb on it and keeps the first server that
 * reports itself ready. Without Xvfb, or when no display works, the display name stays empty and
 * the destructor has nothing to stop.
 */
#include "support/private_x_server.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringList>

namespace inkvale::test {

PrivateXServer::PrivateXServer(QSize screen) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return;
    for (int n = 140; n < 200 && !m_server; ++n) {
        // A socket or a lock file marks the display as in use.
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
            QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        auto xvfb = std::make_unique<QProcess>();
        xvfb->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -displayfd: Xvfb writes the display number once it accepts connections.
        xvfb->start(QStringLiteral("Xvfb"),
                    {QStringLiteral(":%1").arg(n), QStringLiteral("-displayfd"), QStringLiteral("1"),
                     QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (xvfb->waitForReadyRead(10000)) {
            m_display = QStringLiteral(":%1").arg(n).toStdString();
            // Holding a server also ends the loop.
            m_server = std::move(xvfb);
        } else {
            xvfb->kill(); // the display was taken meanwhile: try the next
            // The process must have ended before its QProcess is destroyed at the end of this
            // turn.
            xvfb->waitForFinished();
        }
    }
}

PrivateXServer::~PrivateXServer() {
    if (!m_server)
        return;
    m_server->terminate();
    m_server->waitForFinished(5000);
}

} // namespace inkvale::test
