#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

#include <functional>

namespace inkvale {

// The running program's door on the session bus, for its own command line (inkvale --action ID,
// inkvale --toggle) and for anything else of the user's session: the service and the interface
// are named after the application id, the object after the id with its dots as slashes, and it
// has one method, Action(s id). The session bus is the user's own: no web page can reach it, as
// it could a port on localhost.
class RemoteControlService : public QDBusVirtualObject {
public:
    // Does what an action id names; false when there is no such action.
    using Perform = std::function<bool(const QString& action)>;

    RemoteControlService(QString applicationId, Perform perform,
                         QDBusConnection bus = QDBusConnection::sessionBus());
    ~RemoteControlService() override;

    // Registers the object and takes the name; logs why when either fails.
    bool start();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    static QString objectPath(const QString& applicationId);

private:
    QString m_id;
    Perform m_perform;
    QDBusConnection m_bus;
    bool m_registered = false;
};

// What became of an action handed to a running instance.
struct RemoteAnswer {
    enum class Outcome { done, noInstance, refused };
    Outcome outcome = Outcome::noInstance;
    QString message; // for refused: the running instance's (or the bus's) word
};

// Hands `action` to the instance that owns the application id's name on the bus, and waits for
// its answer (a few seconds at most).
RemoteAnswer askRunningInstance(const QString& applicationId, const QString& action,
                                QDBusConnection bus = QDBusConnection::sessionBus());

} // namespace inkvale
