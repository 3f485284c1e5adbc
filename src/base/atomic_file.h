#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace inkvale {

// Writes the whole file or nothing: a temporary file beside it is renamed over the old one,
// so a crash, power loss or full disk never leaves a truncated file in its place. Creates the
// folder when missing. Answers the reason on failure, none on success.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& data);

// A symbolic link at path is followed by writeFileAtomically() wherever its target's folder
// exists (a user may keep the file elsewhere). One that leads nowhere (its target's folder is
// gone) would make every save fail, so it is removed and the file takes its place. Answers the
// target the link named when it was removed, none otherwise.
std::optional<QString> removeLinkLeadingNowhere(const QString& path);

// What became of a file we could not read, moved aside before a save would replace it.
struct KeptAside {
    bool ok = false;   // moved, or already gone: a save may go ahead
    QString asidePath; // where it went; empty when there was nothing to move
};

// Renames the file at path to "<path>.unreadable-<yyyyMMdd-HHmmss>" (with "-2", "-3", ... when
// that is taken), so the next save cannot destroy what the user may still want to recover.
KeptAside keepUnreadableFileAside(const QString& path);

} // namespace inkvale
