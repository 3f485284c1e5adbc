/*
 * Tests the command-line parser with a table of argument lists, each with the kind, action and
 * error text it must give, and then checks that the help names the options and actions. Both tests
 * pass in the same action ids, so the valid ones come from the caller.
 */
#include "base/command_line.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

// The order matters: the expected error and help texts list the ids in this order.
const QStringList actions{QStringLiteral("tool_freehand"), QStringLiteral("clear"), QStringLiteral("toggle_drawing")};

TEST(CommandLine, ReadsEveryFormAndRefusesWhatMakesNoSense) {
    using K = CommandLine::Kind;
    struct Case {
        QStringList arguments;
        K kind;
        QString action;
        // Only a part of the message; rows with {} accept any error text.
        QString errorHas;
    };
    const Case cases[] = {
        {{}, K::run, {}, {}},
        {{"--help"}, K::help, {}, {}},
        {{"-h"}, K::help, {}, {}},
        {{"--version"}, K::version, {}, {}},
        {{"--toggle"}, K::action, "toggle_drawing", {}},
        {{"--action", "clear"}, K::action, "clear", {}},
        {{"--action=tool_freehand"}, K::action, "tool_freehand", {}},
        {{"--action", "explode"}, K::invalid, {}, "Unknown action \"explode\". Valid actions: tool_freehand, clear"},
        {{"--action=explode"}, K::invalid, {}, "Valid actions: tool_freehand, clear, toggle_drawing"},
        {{"--action"}, K::invalid, {}, "needs an action id. Valid actions: tool_freehand"},
        {{"--action", "clear", "undo"}, K::invalid, {}, "takes one action id"},
        {{"--toggle", "now"}, K::invalid, {}, "--toggle takes nothing after it"},
        {{"--frobnicate"}, K::invalid, {}, "Unknown option \"--frobnicate\""},
        {{"clear"}, K::invalid, {}, "Unknown option \"clear\""},
    };
    for (const Case& c : cases) {
        // Names the failing row, as every case runs through the same checks.
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = parseCommandLine(c.arguments, actions);
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(line.action, c.action);
        EXPECT_TRUE(line.error.contains(c.errorHas)) << line.error.toStdString();
    }
}

TEST(CommandLine, HelpNamesTheOptionsAndEveryAction) {
    const QString help = commandLineHelp(actions);
    // The ids are looked for as one piece, so their order and separators count too.
    for (const char* part : {"--action ACTION", "--toggle", "--help", "--version", "tool_freehand, clear, toggle_drawing"})
        EXPECT_TRUE(help.contains(QLatin1String(part))) << part;
}

} // namespace
} // namespace inkvale
