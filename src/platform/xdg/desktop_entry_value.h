#pragma once

#include <QString>

namespace inkvale {

// Writes text as the value of a desktop-entry string key: backslash, newline, tab and carriage
// return become "\\", "\n", "\t" and "\r", and a leading space "\s" (readers trim it otherwise).
QString desktopEntryStringValue(const QString& text);

// The value of an Exec key that runs program with no arguments, whatever characters its path
// holds. The path is quoted when it holds anything beyond plain path characters, so that no
// character of it can split it into several arguments or reach a shell; inside the quotes
// '"', '`', '$' and '\' are escaped, every '%' is doubled so none reads as a field code, and
// the result is escaped once more as a string value. A backslash in the path therefore ends
// up as four in the file.
QString desktopEntryExecValue(const QString& program);

} // namespace inkvale
