#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace inkvale {

// Hands files to the desktop's own programs. Nothing passes through a shell: a path is always
// one argument of its own.
class FileLauncher {
public:
    virtual ~FileLauncher() = default;

    // Shows the file in the desktop's file manager with the file selected, or opens the folder
    // holding it when no file manager can select it. Throws PlatformError when neither works.
    virtual QCoro::Task<> showInFolder(QString path) = 0;
    // Opens the file with the desktop's default application. Throws PlatformError on failure.
    virtual void openFile(const QString& path) = 0;
};

} // namespace inkvale
