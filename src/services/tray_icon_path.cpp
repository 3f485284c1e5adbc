/*
 * Lists the candidate paths in order of preference and takes the first whose resolved form isFile
 * accepts.
 */
#include "services/tray_icon_path.h"

namespace inkvale {
namespace {

// An empty folder leaves the name relative; "/opt/app" and "/opt/app/" both give
// "/opt/app/app_icon.ico".
QString inFolder(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

TrayIconChoice chooseTrayIconPath(const QString& executableDir, const QString& assetDir,
                                  const std::function<bool(const QString&)>& isFile) {
    const QString iconName = QStringLiteral("app_icon.ico");
    const QString assetIconPath = QStringLiteral("assets/images/app_icon.ico");

    struct Candidate {
        QString shown;
        QString resolved;
    };
    // The two forms can differ only in the last entry, which is logged as relative but checked and
    // loaded from assetDir.
    const Candidate candidates[] = {
        {inFolder(executableDir, iconName), inFolder(executableDir, iconName)},
        {inFolder(assetDir, assetIconPath), inFolder(assetDir, assetIconPath)},
        {assetIconPath, inFolder(assetDir, assetIconPath)},
    };

    TrayIconChoice choice;
    // Filled before the search, so the list is complete whichever candidate wins.
    for (const Candidate& c : candidates)
        choice.candidates.append(c.shown);
    for (const Candidate& c : candidates) {
        if (isFile(c.resolved)) {
            choice.path = c.shown;
            choice.resolvedPath = c.resolved;
            choice.found = true;
            return choice;
        }
    }
    // found stays false, but the paths are set, so the caller can still try the file and log why
    // it cannot be read.
    choice.path = candidates[2].shown;
    choice.resolvedPath = candidates[2].resolved;
    return choice;
}

} // namespace inkvale
