#pragma once

#include <QString>

namespace inkvale {

// Leaves a small crash report behind when the program dies of a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) or of an uncaught exception, for the crash reporter to pick up at
// the next start. SIGTERM and SIGINT are not touched: those end the program in order elsewhere.
//
// The report is one JSON object in "<ms since epoch>-crash-<pid>.json", written under a
// ".partial" name and renamed when complete, so a reader never sees half a report:
//   {"kind":"crash","timestamp":<ms>,"release":"<version>","platform":"linux",
//    "reason":"signal","signal":11,"signalName":"SIGSEGV"}
//   {"kind":"crash",...,"reason":"uncaught exception","exception":"<what()>"}
//   ("exception" is left out when the exception is not a std::exception;
//    "reason":"terminate" when std::terminate is called with no exception at all.)
class FatalSignalReport {
public:
    // Prepares everything the handlers need (the folder's path, the release text, a stack of
    // their own for the calling thread, so a stack overflow can still be reported) and
    // installs them. The folder must exist. Calling it again replaces folder and release.
    static void install(const QString& folder, const QString& release);
};

} // namespace inkvale
