#pragma once

#include "models/edge_rect.h"

#include <QDateTime>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace inkvale {

// "Inkvale Screenshot 2026-03-05 at 2.07.09 PM.png" for a picture taken at that local time.
QString screenshotFileName(const QDateTime& localTime);

// The name a screenshot is finally written under in `folder`: `name` itself, or, when a file
// of that name is there already (two pictures within the same second), the first free
// "<name> (2).png", "(3)" and so on; a picture never replaces another.
QString freeScreenshotPath(const QString& folder, const QString& name,
                           const std::function<bool(const QString&)>& exists);

// Where screenshots go by default.
struct DownloadsInputs {
    std::optional<QString> platformFolder; // what the desktop names as the downloads folder
    std::optional<QString> home;           // HOME
    std::optional<QString> userProfile;    // USERPROFILE
    std::function<bool(const QString&)> isFolder;
};
// The desktop's downloads folder when it exists; otherwise "Downloads" in HOME (USERPROFILE
// when HOME is not set) when that exists, else the home folder itself; none without either.
std::optional<QString> chooseDownloadsPath(const DownloadsInputs& in);
// The same, asked of this desktop and environment.
std::optional<QString> systemDownloadsPath();

// A rectangle of the virtual desktop (logical pixels) as the device pixels the screen is
// grabbed in: each of x, y, width and height scaled and truncated toward zero.
QRect deviceRect(const EdgeRect& logical, double scaleFactor);

} // namespace inkvale
