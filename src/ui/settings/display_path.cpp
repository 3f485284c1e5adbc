/*
 * Shortens a folder inside the home folder to its "~" form for display, comparing resolved paths.
 */
#include "ui/settings/display_path.h"

#include <QDir>
#include <QFileInfo>

namespace inkvale {

namespace {

QString resolved(const QString& path) {
    // Qt returns an empty string for a path that does not exist.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

QString getDisplayPath(const QString& folder, const std::optional<QString>& home) {
    if (!home)
        return folder;
    const QString resolvedFolder = resolved(folder);
    QString resolvedHome = resolved(*home);
    if (resolvedHome.endsWith(QLatin1Char('/')) && resolvedHome.size() > 1)
        resolvedHome.chop(1);
    if (resolvedFolder == resolvedHome)
        return QStringLiteral("~");
    // The slash keeps a sibling from matching: "/home/user2" starts with "/home/user" but not with
    // "/home/user/".
    const QString prefix = resolvedHome + QLatin1Char('/');
    if (resolvedFolder.startsWith(prefix))
        return QStringLiteral("~/") + resolvedFolder.mid(prefix.size());
    return folder;
}

QString getDisplayPath(const QString& folder) {
    if (!qEnvironmentVariableIsSet("HOME"))
        return getDisplayPath(folder, std::nullopt);
    // An unset HOME is handled above, so the other overload gets none rather than an empty path.
    return getDisplayPath(folder, qEnvironmentVariable("HOME"));
}

} // namespace inkvale
