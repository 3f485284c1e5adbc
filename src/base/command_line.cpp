/*
 * Judges the command line by its first argument and builds the text for --help. Nothing is printed
 * or thrown here: a command line that makes no sense comes back as kind invalid, with a message
 * that names the offending argument or lists the valid actions. The action ids come from the
 * caller, so the parser and the help text agree only when both are given the same list.
 */
#include "base/command_line.h"

namespace inkvale {

namespace {

// Answered for --toggle without a look at `actions`; only ids given through --action are checked
// against that list.
const QString toggleAction = QStringLiteral("toggle_drawing");

CommandLine invalid(const QString& error) {
    return {.kind = CommandLine::Kind::invalid, .error = error};
}

QString actionList(const QStringList& actions) {
    return actions.join(QStringLiteral(", "));
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments, const QStringList& actions) {
    if (arguments.isEmpty())
        return {};
    const QString& first = arguments.first();
    // Lets an option through only when it is the sole argument: "--help x" becomes invalid with
    // the message --help takes nothing after it (got "x"). Both texts go into one arg() call, so a
    // "%2" typed by the user is not taken for a placeholder.
    const auto alone = [&](CommandLine line) {
        return arguments.size() == 1 ? line
                                     : invalid(QStringLiteral("%1 takes nothing after it (got \"%2\")")
                                                   .arg(first, arguments.at(1)));
    };
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        return alone({.kind = CommandLine::Kind::help});
    if (first == QLatin1String("--version"))
        return alone({.kind = CommandLine::Kind::version});
    if (first == QLatin1String("--toggle"))
        return alone({.kind = CommandLine::Kind::action, .action = toggleAction});
    QString id;
    if (first == QLatin1String("--action")) {
        if (arguments.size() < 2)
            return invalid(QStringLiteral("--action needs an action id. Valid actions: ") + actionList(actions));
        if (arguments.size() > 2)
            return invalid(QStringLiteral("--action takes one action id (got \"%1\" after it)").arg(arguments.at(2)));
        id = arguments.at(1);
    } else if (first.startsWith(QLatin1String("--action="))) {
        if (arguments.size() > 1)
            return invalid(QStringLiteral("--action takes one action id (got \"%1\" after it)").arg(arguments.at(1)));
        // 9 is the length of "--action=", so "--action=toggle_drawing" leaves "toggle_drawing".
        // With nothing after the equals sign the id is empty and goes on to the same check.
        id = first.mid(9);
    } else {
        return invalid(QStringLiteral("Unknown option \"%1\"; see inkvale --help").arg(first));
    }
    // Both spellings of --action meet here. The comparison is exact, so an id in another case is
    // refused.
    if (!actions.contains(id))
        return invalid(QStringLiteral("Unknown action \"%1\". Valid actions: %2").arg(id, actionList(actions)));
    return {.kind = CommandLine::Kind::action, .action = id};
}

QString commandLineHelp(const QStringList& actions) {
    return QStringLiteral(
               "Usage: inkvale [--action ACTION | --toggle | --help | --version]\n"
               "\n"
               "Without options, starts Inkvale (or brings the running one forward).\n"
               "\n"
               "  --action ACTION  has the running Inkvale do ACTION, as its shortcut would;\n"
               "                   starts Inkvale first when it is not running\n"
               "  --toggle         switches between the cursor and the last drawing tool,\n"
               "                   showing the overlay if it is hidden\n"
               "  --help           shows this text\n"
               "  --version        shows the version\n"
               "\n"
               "Bind these to keys in your desktop's keyboard settings where global shortcuts\n"
               "do not reach Inkvale (Wayland sessions).\n"
               "\n"
               "Actions: %1\n")
        .arg(actionList(actions));
}

} // namespace inkvale
