#pragma once

#include "platform/login_registration.h"

#include <QString>

namespace inkvale {

// Starting at log-in through an autostart entry, "inkvale.desktop" in the user's autostart
// folder ($XDG_CONFIG_HOME/autostart, ~/.config/autostart by default). The entry runs the
// executable given here, so the caller passes the one that is running, and names the icon given:
// a theme icon's name or an icon file's path, no Icon key when empty.
class XdgAutostartEntry : public LoginRegistration {
public:
    XdgAutostartEntry(QString applicationName, QString executablePath, QString iconName = {});

    // The folder is worked out at construction, from the environment of that moment.
    QString entryPath() const { return m_entryPath; }

    // Registered when the entry exists and the desktop has not been told to skip it.
    bool isRegistered() const override;
    void registerAtLogin() override;
    void unregisterAtLogin() override;

private:
    QString m_applicationName;
    QString m_executablePath;
    QString m_iconName;
    QString m_entryPath;
};

} // namespace inkvale
