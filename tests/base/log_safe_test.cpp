/*
 * Checks that logSafe turns line breaks, control characters and the Unicode line separator into
 * visible escapes, leaves other non-ASCII text as it is, and shortens long text.
 */
#include "base/log.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

TEST(LogSafe, EscapesWhatCouldBreakALineAndCutsLongText) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("plain text, ünïcode ✓"), QStringLiteral("plain text, ünïcode ✓")},
        {QStringLiteral("a\nb\rc\td"), QStringLiteral("a\\nb\\rc\\td")},
        {QStringLiteral("esc\x1b[31m"), QStringLiteral("esc\\u001b[31m")},
        {QString(QChar(0x2028)), QStringLiteral("\\u2028")},
        {QStringLiteral("C1 ") + QChar(0x85) + QChar(0x9b), QStringLiteral("C1 \\u0085\\u009b")},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(logSafe(in), out);
    // 300 characters become the first 200 plus an ellipsis, 201 in all; exactly 200 pass
    // unchanged.
    EXPECT_EQ(logSafe(QString(300, QLatin1Char('x'))), QString(200, QLatin1Char('x')) + QChar(0x2026));
    EXPECT_EQ(logSafe(QString(200, QLatin1Char('x'))), QString(200, QLatin1Char('x')));
}

} // namespace
} // namespace inkvale
