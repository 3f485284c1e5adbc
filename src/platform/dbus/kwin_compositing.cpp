#include "platform/dbus/kwin_compositing.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace inkvale {

namespace {
const QString service = QStringLiteral("org.kde.KWin");
const QString path = QStringLiteral("/Compositor");
const QString interface = QStringLiteral("org.kde.kwin.Compositing");
} // namespace

KWinCompositing::KWinCompositing(std::function<void(bool)> onChange, const QDBusConnection& bus,
                                 QObject* parent)
    : QObject(parent), m_bus(bus), m_onChange(std::move(onChange)) {}

void KWinCompositing::start() {
    if (!m_bus.isConnected())
        return;
    m_bus.connect(service, path, interface, QStringLiteral("compositingToggled"), this,
                  SLOT(onToggled(bool)));
    QDBusMessage ask = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << interface << QStringLiteral("active");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // No KWin on this bus: nothing to say.
        if (!reply.isError())
            onToggled(reply.value().variant().toBool());
    });
}

void KWinCompositing::onToggled(bool active) {
    if (m_onChange)
        m_onChange(active);
}

} // namespace inkvale
