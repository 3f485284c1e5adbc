/*
 * Follows whether KWin is compositing and passes each answer to a callback, with nullopt once KWin
 * leaves the bus. News comes from the toggle signal and from replies to ask(), and m_generation
 * decides between them: it advances with each piece of news, so a reply to an older question is
 * dropped.
 */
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

KWinCompositing::KWinCompositing(std::function<void(std::optional<bool>)> onChange, const QDBusConnection& bus,
                                 QObject* parent)
    : QObject(parent), m_bus(bus), m_onChange(std::move(onChange)) {}

void KWinCompositing::start() {
    if (!m_bus.isConnected())
        return;
    // Subscribed before the first question, so a toggle that happens while it is pending is not
    // missed. The slot is looked up by its text, so renaming onToggled must be matched here.
    m_bus.connect(service, path, interface, QStringLiteral("compositingToggled"), this,
                  SLOT(onToggled(bool)));
    m_owner = new QDBusServiceWatcher(service, m_bus,
                                      QDBusServiceWatcher::WatchForRegistration |
                                          QDBusServiceWatcher::WatchForUnregistration,
                                      this);
    // A KWin that has just started may be in another state than the last one, so it is asked
    // afresh.
    connect(m_owner, &QDBusServiceWatcher::serviceRegistered, this, &KWinCompositing::ask);
    connect(m_owner, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        // Makes a reply still under way from the KWin that left count as outdated.
        ++m_generation;
        if (m_onChange)
            m_onChange(std::nullopt);
    });
    ask();
}

void KWinCompositing::ask() {
    QDBusMessage question = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << interface << QStringLiteral("active");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(question), this);
    // The generation is copied when asking: if it was 3 and a toggle makes it 4, the reply is
    // ignored.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, asked = m_generation](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // No KWin on this bus: nothing to say. KWin said more since: that holds.
                if (!reply.isError() && asked == m_generation)
                    onToggled(reply.value().variant().toBool());
            });
}

void KWinCompositing::onToggled(bool active) {
    // Replies pass through here too, so of two questions asked at the same generation only the
    // first answer counts.
    ++m_generation;
    if (m_onChange)
        m_onChange(active);
}

} // namespace inkvale
