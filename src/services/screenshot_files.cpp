/*
 * Works out names, paths and pixel rectangles for screenshots. The choices are kept apart from the
 * system: freeScreenshotPath and chooseDownloadsPath ask the disk only through the functions they
 * are given, while systemDownloadsPath supplies the real environment and folder test.
 */
#include "services/screenshot_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace inkvale {

QString screenshotFileName(const QDateTime& localTime) {
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 becomes 1.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("Inkvale Screenshot %1-%2-%3 at %4.%5.%6 %7.png")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(hour12)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString freeScreenshotPath(const QString& folder, const QString& name,
                           const std::function<bool(const QString&)>& exists) {
    const QDir dir(folder);
    QString path = dir.filePath(name);
    const QString stem = name.endsWith(QStringLiteral(".png")) ? name.chopped(4) : name;
    // Each try starts from the original stem, so a taken "a.png" leads to "a (2).png", then "a
    // (3).png". The loop ends only when exists answers false.
    for (int n = 2; exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).png").arg(stem).arg(n));
    return path;
}

std::optional<QString> chooseDownloadsPath(const DownloadsInputs& in) {
    if (in.platformFolder && !in.platformFolder->isEmpty() && in.isFolder(*in.platformFolder))
        return in.platformFolder;
    // The profile folder counts only when home is unset; a home that is set but empty gives no
    // path.
    const std::optional<QString> home = in.home ? in.home : in.userProfile;
    if (!home || home->isEmpty())
        return std::nullopt;
    const QString downloads = QDir(*home).filePath(QStringLiteral("Downloads"));
    return in.isFolder(downloads) ? downloads : *home;
}

std::optional<QString> systemDownloadsPath() {
    const auto env = [](const char* name) -> std::optional<QString> {
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qEnvironmentVariable(name);
    };
    // Qt names "~/Downloads" even where the folder does not exist; that answer only counts
    // when it is really there.
    const QString platform = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return chooseDownloadsPath({
        .platformFolder = platform.isEmpty() ? std::nullopt : std::optional<QString>(platform),
        .home = env("HOME"),
        .userProfile = env("USERPROFILE"),
        .isFolder = [](const QString& path) { return QFileInfo(path).isDir(); },
    });
}

QRect deviceRect(const EdgeRect& logical, double scaleFactor) {
    // The cast drops the fraction towards zero: 10.5 at scale 1.5 is 15.75 and becomes 15. Width
    // and height are scaled on their own, not taken from the rounded edges.
    const auto scaled = [scaleFactor](double v) { return int(v * scaleFactor); };
    return QRect(scaled(logical.left), scaled(logical.top), scaled(logical.width()),
                 scaled(logical.height()));
}

} // namespace inkvale
