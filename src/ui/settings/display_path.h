#pragma once

#include <QString>

#include <optional>

namespace inkvale {

// How a folder is shown to the user: "~" for the home folder itself, "~/..." for a folder inside
// it, otherwise the folder as stored. Symbolic links are resolved on both sides first (a value
// that cannot be resolved is compared as it is). `home` is the HOME variable; none when unset.
QString getDisplayPath(const QString& folder, const std::optional<QString>& home);

// The same with the process's HOME.
QString getDisplayPath(const QString& folder);

} // namespace inkvale
