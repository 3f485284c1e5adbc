#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace inkvale {

// Where the tray's picture was looked for and which file was taken.
struct TrayIconChoice {
    QStringList candidates; // in the order they were tried, as written in the log
    QString path;           // the chosen candidate, as written in the log
    QString resolvedPath;   // the file to load: a relative candidate joined to the asset folder
    bool found = false;     // false: nothing existed and the last candidate was taken anyway
};

// Picks the tray's icon file: "app_icon.ico" beside the program, then
// "assets/images/app_icon.ico" in the asset folder (the program's own folder in the build tree,
// its data folder once installed: AppFiles), then the relative "assets/images/app_icon.ico",
// which is read against the asset folder too (against the working folder only when there is no
// asset folder), so the file checked is always the file loaded. isFile is asked about resolved
// paths.
TrayIconChoice chooseTrayIconPath(const QString& executableDir, const QString& assetDir,
                                  const std::function<bool(const QString&)>& isFile);

} // namespace inkvale
