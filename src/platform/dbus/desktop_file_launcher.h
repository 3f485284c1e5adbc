#pragma once

#include "platform/file_launcher.h"

namespace inkvale {

// Shows a file through the file manager's D-Bus interface (org.freedesktop.FileManager1
// ShowItems), and opens the folder or the file through the desktop's default handler
// (QDesktopServices, which starts xdg-open with the address as its only argument).
class DesktopFileLauncher : public FileLauncher {
public:
    QCoro::Task<> showInFolder(QString path) override;
    void openFile(const QString& path) override;
};

} // namespace inkvale
