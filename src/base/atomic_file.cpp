#include "base/atomic_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace inkvale {

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& data) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("cannot create folder %1").arg(info.absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Small writes only fill the buffer, and commit() does not report a failed final flush:
    // flush here so that a full disk cancels the save instead of renaming a short file over the old one.
    if (file.write(data) != data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> removeLinkLeadingNowhere(const QString& path) {
    QFileInfo link(path);
    if (!link.isSymLink())
        return std::nullopt;
    // Followed as the save follows it, link by link, to the first name that is no link.
    QFileInfo end = link;
    for (int depth = 0; end.isSymLink() && depth < 64; ++depth)
        end.setFile(end.symLinkTarget());
    if (!end.isSymLink() && QFileInfo(end.absolutePath()).isDir())
        return std::nullopt;
    const QString target = link.symLinkTarget();
    if (!QFile::remove(path))
        return std::nullopt; // the save reports why it failed
    return target;
}

KeptAside keepUnreadableFileAside(const QString& path) {
    if (!QFileInfo::exists(path))
        return {.ok = true};
    const QString base = path + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    // A plain rename: QFile::rename would fall back to copying, which cannot move a folder.
    if (!QDir().rename(path, aside))
        return {};
    return {.ok = true, .asidePath = aside};
}

} // namespace inkvale
