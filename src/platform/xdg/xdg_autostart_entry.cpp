#include "platform/xdg/xdg_autostart_entry.h"

#include "base/atomic_file.h"
#include "platform/platform_error.h"
#include "platform/xdg/desktop_entry_value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace inkvale {
namespace {

// A relative XDG_CONFIG_HOME is invalid and must be ignored, but Qt hands it back as it is; the
// default then applies, as for an unset one.
QString configFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (QDir::isAbsolutePath(folder))
        return folder;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Reads just enough of the entry to see whether it is switched off. Only the [Desktop Entry]
// group counts: other groups (actions) may hold keys of the same name that mean something else.
bool isSwitchedOff(const QByteArray& contents) {
    bool inMainGroup = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inMainGroup || line.startsWith('#') || eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        // Readers take "1" and "0" for true and false as well.
        if ((key == "Hidden" && (value == "true" || value == "1")) ||
            (key == "X-GNOME-Autostart-enabled" && (value == "false" || value == "0")))
            return true;
    }
    return false;
}

} // namespace

XdgAutostartEntry::XdgAutostartEntry(QString applicationName, QString executablePath, QString iconName)
    : m_applicationName(std::move(applicationName)), m_executablePath(std::move(executablePath)),
      m_iconName(std::move(iconName)),
      m_entryPath(configFolder() + QStringLiteral("/autostart/inkvale.desktop")) {}

bool XdgAutostartEntry::isRegistered() const {
    QFile file(m_entryPath);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("cannot read %1: %2").arg(m_entryPath, file.errorString()));
    return !isSwitchedOff(file.readAll());
}

void XdgAutostartEntry::registerAtLogin() {
    // Written whole each time, so an entry the user switched off (Hidden=true) is switched on.
    QString entry =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=%1\n"
                       "Exec=%2\n")
            .arg(desktopEntryStringValue(m_applicationName), desktopEntryExecValue(m_executablePath));
    if (!m_iconName.isEmpty())
        entry += QStringLiteral("Icon=") + desktopEntryStringValue(m_iconName) + u'\n';
    entry += QStringLiteral("Terminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n");
    if (const auto failure = writeFileAtomically(m_entryPath, entry.toUtf8()))
        throw PlatformError(QStringLiteral("cannot write %1: %2").arg(m_entryPath, *failure));
}

void XdgAutostartEntry::unregisterAtLogin() {
    QFile file(m_entryPath);
    if (file.remove())
        return;
    // No entry to remove is what was asked for (a dangling link is an entry, and removed above).
    const QFileInfo info(m_entryPath);
    if (!info.exists() && !info.isSymLink())
        return;
    throw PlatformError(QStringLiteral("cannot remove %1: %2").arg(m_entryPath, file.errorString()));
}

} // namespace inkvale
