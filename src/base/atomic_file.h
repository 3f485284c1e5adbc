#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace inkvale {

// Writes the whole file or nothing: a temporary file beside it is renamed over the old one,
// so a crash, power loss or full disk never leaves a truncated file in its place. Creates the
// folder when missing. Answers the reason on failure, none on success.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& data);

} // namespace inkvale
