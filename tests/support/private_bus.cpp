/*
 * Writes a bus configuration into a temporary folder, starts dbus-daemon on it and takes the bus
 * address from the first line it prints. A failure on the way sets the error text and leaves the
 * address empty. Connections are opened by name, and the names are kept so that the destructor can
 * drop them before it stops the daemon.
 */
#include "support/private_bus.h"

#include <QFile>

namespace inkvale::test {

namespace {
constexpr int waitMs = 5000;
}

PrivateBus::PrivateBus() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = config.errorString();
        return;
    }
    config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                     .arg(m_dir.path())
                     .toUtf8());
    // Closing flushes the text, so the daemon finds the whole file.
    config.close();
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(waitMs) || !m_daemon.waitForReadyRead(waitMs)) {
        m_error = QStringLiteral("dbus-daemon is missing: run scripts/install-deps");
        return;
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    // Qt keeps a named connection registered until it is disconnected by that name.
    for (const QString& name : m_names)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    m_daemon.waitForFinished(waitMs);
}

QDBusConnection PrivateBus::connect(const QString& name) {
    m_names.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace inkvale::test
