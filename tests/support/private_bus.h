#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace inkvale::test {

// A message bus of a test's own: a dbus-daemon without service activation, so that no real
// desktop service can be started on it, and connections to it under names of their own.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon could not be started (the reason is in error()).
    const QString& address() const { return m_address; }
    const QString& error() const { return m_error; }
    // A new connection to the bus; dropped when the bus goes.
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_names;
};

} // namespace inkvale::test
