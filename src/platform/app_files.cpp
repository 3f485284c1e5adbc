#include "platform/app_files.h"

#include <QDir>
#include <QFileInfo>

namespace inkvale {

QString applicationId() {
    return QStringLiteral(INKVALE_APP_ID);
}

AppFiles findAppFiles(const QString& executableDir) {
    if (executableDir.isEmpty())
        return {};
    // Relative, so an install moved to another prefix (or unpacked under DESTDIR) still finds
    // its data; the build works it out from the install folders it was configured with.
    const QString installedData = QDir::cleanPath(executableDir + QStringLiteral("/" INKVALE_DATA_FROM_BIN));
    AppFiles files;
    files.installed = QFileInfo(installedData).isDir();
    if (files.installed) {
        files.assetDir = installedData;
        files.iconName = applicationId();
    } else {
        files.assetDir = executableDir;
        files.iconName = QDir::cleanPath(executableDir + QStringLiteral("/assets/images/app_icon.png"));
    }
    return files;
}

} // namespace inkvale
