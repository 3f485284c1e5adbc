#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace inkvale {

// Writes the whole file or nothing: a temporary file beside it is renamed over the old one,
// so a crash, power loss or full disk never leaves a truncated file in its place. Creates the
// folder when missing. Answers the reason on failure, none on success.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& data);

// What became of a file we could not read, moved aside before a save would replace it.
struct KeptAside {
    bool ok = false;   // moved, or already gone: a save may go ahead
    QString asidePath; // where it went; empty when there was nothing to move
};

// Renames the file at path to "<path>.unreadable-<yyyyMMdd-HHmmss>" (with "-2", "-3", ... when
// that is taken), so the next save cannot destroy what the user may still want to recover.
KeptAside keepUnreadableFileAside(const QString& path);

} // namespace inkvale
