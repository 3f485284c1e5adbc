#pragma once

#include <QString>
#include <QStringList>

namespace inkvale {

// What the program was asked to do from its command line. With no arguments it runs as always;
// --action and --toggle drive the instance that runs (starting one first when none does), so that
// the desktop's own keyboard settings, scripts and button boxes can reach it on any session.
struct CommandLine {
    enum class Kind { run, action, help, version, invalid };
    Kind kind = Kind::run;
    QString action; // for action: a shortcut action id (--toggle is "toggle_drawing")
    QString error;  // for invalid: what to tell the user
};

// `arguments` without the program's name; `actions`: the ids --action accepts.
CommandLine parseCommandLine(const QStringList& arguments, const QStringList& actions);

// The text --help prints.
QString commandLineHelp(const QStringList& actions);

// The exit status for a command line that makes no sense.
constexpr int invalidCommandLineStatus = 2;

} // namespace inkvale
