// The Exec value of the autostart entry: what is written for each kind of path, and that a
// reader following the desktop-entry rules gets back exactly the one path, as one argument.
#include "platform/xdg/desktop_entry_value.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace inkvale::test {
namespace {

// Undoes the string-value escapes; none for an escape the rules do not define.
std::optional<QString> unescapeStringValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'\\':
            out += u'\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Splits an unescaped Exec value into arguments. Strict: a reserved character outside quotes,
// an undefined backslash escape inside them, an unclosed quote or any field code other than
// "%%" answers none, since a well-written value never holds one.
std::optional<QStringList> splitExecArguments(const QString& command) {
    const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList args;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (c == u'%') {
            if (i + 1 == command.size() || command[i + 1] != u'%')
                return std::nullopt;
            current += u'%';
            inArgument = true;
            ++i;
        } else if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\') {
                if (i + 1 == command.size() || !QStringView(u"\"`$\\").contains(command[i + 1]))
                    return std::nullopt;
                current += command[++i];
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                args.append(current);
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else if (reserved.contains(c)) {
            return std::nullopt;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        args.append(current);
    return args;
}

struct ExecCase {
    const char* name;
    QString program;
    QString written;
};

class ExecValueTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecValueTest, WritesTheProgramAsItsOnlyArgument) {
    const ExecCase& c = GetParam();
    const QString written = desktopEntryExecValue(c.program);
    EXPECT_EQ(written.toStdString(), c.written.toStdString());

    // One line whatever the path: a raw line break would end the key and start another.
    EXPECT_FALSE(written.contains(u'\n') || written.contains(u'\r'));
    const auto unescaped = unescapeStringValue(written);
    ASSERT_TRUE(unescaped.has_value());
    const auto args = splitExecArguments(*unescaped);
    ASSERT_TRUE(args.has_value()) << unescaped->toStdString();
    EXPECT_EQ(*args, QStringList{c.program});
}

// Expected values are the bytes in the file: the quoting backslashes are doubled once more by
// the string-value escape, so a backslash of the path is four of them.
INSTANTIATE_TEST_SUITE_P(
    DesktopEntry, ExecValueTest,
    ::testing::Values(
        ExecCase{"plain_path_stays_bare", "/usr/bin/inkvale", "/usr/bin/inkvale"},
        ExecCase{"space_is_quoted", "/opt/my apps/inkvale", R"("/opt/my apps/inkvale")"},
        ExecCase{"leading_space_is_inside_the_quotes", " /opt/inkvale", R"(" /opt/inkvale")"},
        ExecCase{"double_quote_is_escaped", R"(/opt/say "hi"/inkvale)", R"("/opt/say \\"hi\\"/inkvale")"},
        ExecCase{"single_quote_is_quoted", "/opt/it's/inkvale", R"("/opt/it's/inkvale")"},
        ExecCase{"dollar_cannot_expand", "/opt/$HOME/inkvale", R"("/opt/\\$HOME/inkvale")"},
        ExecCase{"backtick_cannot_run", "/opt/`id`/inkvale", R"("/opt/\\`id\\`/inkvale")"},
        ExecCase{"semicolon_cannot_start_a_command", "/opt/x;rm -rf ~", R"("/opt/x;rm -rf ~")"},
        ExecCase{"shell_operators", "/opt/a&b|c<d>e*f?g#h(i)", R"x("/opt/a&b|c<d>e*f?g#h(i)")x"},
        ExecCase{"backslash_becomes_four", R"(/opt/a\b/inkvale)", R"("/opt/a\\\\b/inkvale")"},
        ExecCase{"percent_is_no_field_code", "/opt/%f/100%/inkvale", R"("/opt/%%f/100%%/inkvale")"},
        ExecCase{"newline_tab_and_return_are_escaped", "/opt/a\nb\tc\rd/inkvale",
                 R"("/opt/a\nb\tc\rd/inkvale")"},
        ExecCase{"unicode_is_kept", QStringLiteral("/opt/Prüfung ✎/inkvale"),
                 QStringLiteral("\"/opt/Prüfung ✎/inkvale\"")},
        ExecCase{"everything_at_once", "/tmp/\"$(rm -rf ~)\"\\`%u\n;x",
                 R"("/tmp/\\"\\$(rm -rf ~)\\"\\\\\\`%%u\n;x")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopEntry, StringValueEscapes) {
    EXPECT_EQ(desktopEntryStringValue(QStringLiteral("Inkvale")), QStringLiteral("Inkvale"));
    EXPECT_EQ(desktopEntryStringValue(QStringLiteral("a\\b\nc\td\re")), QStringLiteral(R"(a\\b\nc\td\re)"));
    // Readers trim the space after "=", so a leading one must be escaped; inner ones need not be.
    EXPECT_EQ(desktopEntryStringValue(QStringLiteral(" a b")), QStringLiteral(R"(\sa b)"));
}

} // namespace
} // namespace inkvale::test
