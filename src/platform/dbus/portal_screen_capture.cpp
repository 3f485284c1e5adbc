#include "platform/dbus/portal_screen_capture.h"

#include "base/log.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroDBusPendingReply>
#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QFile>
#include <QElapsedTimer>
#include <QImageReader>
#include <QUrl>

#include <chrono>
#include <utility>

namespace inkvale {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Where the portal puts the request's object: its answer can come before the call's reply, so
// the answer is listened for there before asking.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

} // namespace

// The answer to one request: the portal's Response signal on the request's object.
class PortalAnswer : public QObject {
    Q_OBJECT
public:
    bool arrived = false;
    uint response = 2;
    QVariantMap results;

signals:
    void done();

public slots:
    void onResponse(uint code, const QVariantMap& values) {
        if (arrived)
            return;
        arrived = true;
        response = code;
        results = values;
        emit done();
    }
};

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
    const QString token = QStringLiteral("inkvale%1").arg(++m_requests);
    QString path = requestPath(m_bus, token);
    PortalAnswer answer;
    const auto listen = [&](const QString& at, bool on) {
        if (on)
            m_bus.connect(portalService, at, requestInterface, QStringLiteral("Response"), &answer,
                          SLOT(onResponse(uint, QVariantMap)));
        else
            m_bus.disconnect(portalService, at, requestInterface, QStringLiteral("Response"), &answer,
                             SLOT(onResponse(uint, QVariantMap)));
    };
    listen(path, true);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, screenshotInterface,
                                                       QStringLiteral("Screenshot"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token},
                                     {QStringLiteral("interactive"), false},
                                     {QStringLiteral("modal"), false}};
    const QDBusPendingReply<QDBusObjectPath> reply = m_bus.asyncCall(call, answerTimeoutMs);
    co_await reply;
    if (reply.isError()) {
        listen(path, false);
        logLine(QStringLiteral("Screen capture through the desktop portal failed: ") + reply.error().message());
        co_return std::nullopt;
    }
    if (reply.value().path() != path) {
        // An older portal that names the request itself.
        listen(path, false);
        path = reply.value().path();
        listen(path, true);
    }
    if (!answer.arrived)
        co_await qCoro(&answer, &PortalAnswer::done, std::chrono::milliseconds(answerTimeoutMs));
    listen(path, false);
    const uint response = answer.response;
    const QVariantMap results = answer.results;
    if (!answer.arrived) {
        logLine(QStringLiteral("Screen capture through the desktop portal failed: no answer within %1 s")
                    .arg(answerTimeoutMs / 1000));
        co_return std::nullopt;
    }
    if (response != 0) {
        logLine(QStringLiteral("The desktop portal refused the screenshot (%1)")
                    .arg(response == 1 ? QStringLiteral("cancelled") : QStringLiteral("response %1").arg(response)));
        co_return std::nullopt;
    }
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) {
        logLine(QStringLiteral("Screen capture through the desktop portal failed: the picture is not a local file (") +
                uri.toString() + QLatin1Char(')'));
        co_return std::nullopt;
    }
    const QString file = uri.toLocalFile();
    QImageReader reader(file);
    QImage picture = reader.read();
    // The portal wrote it for us alone: it goes once read, picture or not.
    QFile::remove(file);
    if (picture.isNull()) {
        logLine(QStringLiteral("Screen capture through the desktop portal failed: cannot read its picture: ") +
                reader.errorString());
        co_return std::nullopt;
    }
    co_return picture;
}

} // namespace inkvale

#include "portal_screen_capture.moc"
