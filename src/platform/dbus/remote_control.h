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
    // What became of an action: done, no such action, or not done because this instance is
    // quitting (a new start then takes over and does it).
    enum class Result { done, unknown, quitting };
    using Perform = std::function<Result(const QString& action)>;

    RemoteControlService(QString applicationId, Perform perform,
                         QDBusConnection bus = QDBusConnection::sessionBus());
    ~RemoteControlService() override;

    // Registers the object and takes the name, or waits in the bus's queue for it while an
    // instance that is quitting still holds it; logs why when either fails.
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
    // quitting: the instance that answered is going away and did not do it.
    enum class Outcome { done, noInstance, refused, quitting };
    Outcome outcome = Outcome::noInstance;
    QString message; // for refused: the running instance's (or the bus's) word
};

// Hands `action` to the instance that owns the application id's name on the bus, and waits for
// its answer (a few seconds at most).
RemoteAnswer askRunningInstance(const QString& applicationId, const QString& action,
                                QDBusConnection bus = QDBusConnection::sessionBus());

} // namespace inkvale
