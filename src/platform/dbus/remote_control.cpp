#include "platform/dbus/remote_control.h"

#include "base/log.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>

#include <utility>

namespace inkvale {

namespace {

const QString actionMethod = QStringLiteral("Action");
constexpr int answerTimeoutMs = 5000;

QString quittingError(const QString& applicationId) {
    return applicationId + QStringLiteral(".Error.Quitting");
}

} // namespace

RemoteControlService::RemoteControlService(QString applicationId, Perform perform, QDBusConnection bus)
    : m_id(std::move(applicationId)), m_perform(std::move(perform)), m_bus(std::move(bus)) {}

RemoteControlService::~RemoteControlService() {
    if (!m_registered)
        return;
    m_bus.unregisterService(m_id);
    m_bus.unregisterObject(objectPath(m_id));
}

QString RemoteControlService::objectPath(const QString& applicationId) {
    QString path = QLatin1Char('/') + applicationId;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

bool RemoteControlService::start() {
    if (!m_bus.isConnected()) {
        logLine(QStringLiteral("No session bus: inkvale --action and --toggle cannot reach this instance"));
        return false;
    }
    if (!m_bus.registerVirtualObject(objectPath(m_id), this)) {
        logLine(QStringLiteral("Could not offer the command line's interface on the session bus: ") +
                m_bus.lastError().message());
        return false;
    }
    // An instance that quits lets go of its lock before its name: queued, the name comes to this
    // one when the other is gone, rather than never.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> name =
        m_bus.interface()->registerService(m_id, QDBusConnectionInterface::QueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!name.isValid()) {
        m_bus.unregisterObject(objectPath(m_id));
        logLine(QStringLiteral("Could not take the name %1 on the session bus: %2")
                    .arg(m_id, name.error().message()));
        return false;
    }
    if (name.value() == QDBusConnectionInterface::ServiceQueued)
        logLine(QStringLiteral("The session bus name %1 is still held, by an instance that is quitting; it "
                               "comes to this one once that one is gone")
                    .arg(m_id));
    m_registered = true;
    return true;
}

QString RemoteControlService::introspect(const QString&) const {
    return QStringLiteral("<interface name=\"%1\"><method name=\"%2\"><arg name=\"id\" type=\"s\" "
                          "direction=\"in\"/></method></interface>")
        .arg(m_id, actionMethod);
}

bool RemoteControlService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != m_id ||
        message.member() != actionMethod)
        return false; // the bus answers "unknown method"
    if (message.signature() != QLatin1String("s")) {
        connection.send(
            message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Action takes one action id")));
        return true;
    }
    const QString action = message.arguments().constFirst().toString();
    switch (m_perform ? m_perform(action) : Result::unknown) {
    case Result::done:
        connection.send(message.createReply());
        break;
    case Result::unknown:
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                 QStringLiteral("Unknown action \"%1\"").arg(action)));
        break;
    case Result::quitting:
        connection.send(message.createErrorReply(quittingError(m_id), QStringLiteral("Inkvale is quitting")));
        break;
    }
    return true;
}

RemoteAnswer askRunningInstance(const QString& applicationId, const QString& action, QDBusConnection bus) {
    if (!bus.isConnected())
        return {.outcome = RemoteAnswer::Outcome::noInstance};
    QDBusMessage call = QDBusMessage::createMethodCall(
        applicationId, RemoteControlService::objectPath(applicationId), applicationId, actionMethod);
    call << action;
    const QDBusMessage reply = bus.call(call, QDBus::Block, answerTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {.outcome = RemoteAnswer::Outcome::done};
    const QString name = reply.errorName();
    if (name == quittingError(applicationId))
        return {.outcome = RemoteAnswer::Outcome::quitting, .message = reply.errorMessage()};
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return {.outcome = RemoteAnswer::Outcome::noInstance};
    return {.outcome = RemoteAnswer::Outcome::refused, .message = reply.errorMessage()};
}

} // namespace inkvale
