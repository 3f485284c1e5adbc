#include "platform/dbus/portal_screen_capture.h"

#include "base/log.h"
#include "platform/dbus/portal_request.h"

#include <QDBusMessage>
#include <QFile>
#include <QImageReader>
#include <QUrl>

#include <utility>

namespace inkvale {

namespace {

const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");

} // namespace

PortalScreenAreaCapture::PortalScreenAreaCapture(std::function<QSize()> rootSize, QDBusConnection bus,
                                                 QObject* parent)
    : QObject(parent), m_rootSize(std::move(rootSize)), m_bus(std::move(bus)) {}

QCoro::Task<std::optional<QImage>> PortalScreenAreaCapture::grabArea(QRect devicePixels) {
    std::optional<QImage> screen = co_await takeScreenshot();
    if (!screen)
        co_return std::nullopt;
    const QSize root = m_rootSize ? m_rootSize() : QSize();
    QRect area = devicePixels;
    if (root.isValid() && !root.isEmpty() && screen->size() != root) {
        // A scaled output: the portal's picture has the compositor's pixels.
        const double sx = double(screen->width()) / root.width();
        const double sy = double(screen->height()) / root.height();
        area = QRectF(devicePixels.x() * sx, devicePixels.y() * sy, devicePixels.width() * sx,
                      devicePixels.height() * sy)
                   .toAlignedRect();
        // Rounding outwards may reach a pixel past the picture at its right or bottom edge.
        if (QRect(QPoint(), root).contains(devicePixels))
            area &= screen->rect();
    }
    if (!screen->rect().contains(area)) {
        logLine(QStringLiteral("Screen capture failed: the area lies outside the desktop portal's picture"));
        co_return std::nullopt;
    }
    QImage cut = screen->copy(area).convertToFormat(QImage::Format_RGB32);
    if (cut.size() != devicePixels.size())
        cut = cut.scaled(devicePixels.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    co_return cut;
}

QCoro::Task<std::optional<QImage>> PortalScreenAreaCapture::takeScreenshot() {
    if (!m_bus.isConnected()) {
        logLine(QStringLiteral("Screen capture failed: no session bus to reach the desktop portal"));
        co_return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, screenshotInterface,
                                                       QStringLiteral("Screenshot"));
    call << QString();
    const QVariantMap options{{QStringLiteral("interactive"), false}, {QStringLiteral("modal"), false}};
    const PortalReply reply = co_await requestFromPortal(m_bus, call, options, answerTimeoutMs);
    if (reply.outcome != PortalReply::Outcome::answered) {
        logLine(QStringLiteral("Screen capture through the desktop portal failed: ") +
                reply.describe(answerTimeoutMs));
        co_return std::nullopt;
    }
    if (reply.response != 0) {
        // A desktop that asked once and was denied keeps the refusal (response 2) and gives it at
        // once from then on: the log says how to be asked again.
        const QString remembered =
            reply.response == 2 ? QStringLiteral("; if it asked for permission and was denied, it keeps "
                                                 "refusing until the permission is reset (README: "
                                                 "Screenshots in a Wayland session)")
                                : QString();
        logLine(QStringLiteral("The desktop portal refused the screenshot (%1)")
                    .arg(reply.describe(answerTimeoutMs)) +
                remembered);
        co_return std::nullopt;
    }
    const QVariantMap& results = reply.results;
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) {
        logLine(QStringLiteral(
                    "Screen capture through the desktop portal failed: the picture is not a local file (") +
                uri.toString() + QLatin1Char(')'));
        co_return std::nullopt;
    }
    const QString file = uri.toLocalFile();
    QImageReader reader(file);
    QImage picture = reader.read();
    // The portal wrote it for us alone: it goes once read, picture or not.
    QFile::remove(file);
    if (picture.isNull()) {
        logLine(
            QStringLiteral("Screen capture through the desktop portal failed: cannot read its picture: ") +
            reader.errorString());
        co_return std::nullopt;
    }
    co_return picture;
}

} // namespace inkvale
