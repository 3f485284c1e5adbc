#pragma once

#include <QString>

namespace inkvale {

// The reverse-DNS id the desktop knows the program by: the installed desktop entry, AppStream
// metadata and theme icon are named after it. The build sets it, in one place.
QString applicationId();

// Where the program's own files are. Installed (`cmake --install`, the Debian package), the
// executable lies in bin/ and its data in share/inkvale/ beside it, at any prefix. Run from the
// build tree, the build copies the assets beside the executable.
struct AppFiles {
    bool installed = false;
    QString assetDir; // the folder holding assets/images/
    // What a desktop entry names as its icon: installed, the icon theme's name (applicationId());
    // in the build tree, the icon file itself, which no theme knows.
    QString iconName;
};

// Worked out from the folder of the running executable: installed when the data folder lies
// where the install puts it relative to bin/.
AppFiles findAppFiles(const QString& executableDir);

} // namespace inkvale
