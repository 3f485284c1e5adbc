// The log file: what a flood of alike lines leaves in it, that it stays small while running,
// and that nothing but a plain file is ever opened for it.
#include "base/log.h"
#include "base/log_file.h"
#include "base/log_folding.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace inkvale {
namespace {

// The limit is three lines of a kind per window of 1000, with the time passed in so nothing waits.
// Headers 0 to 2 pass and 3 to 9 are left out, which gives the 7 reported at 1100. Header 10, a
// and b then fill the new window, so c is the one line that finish reports.
TEST(LogFolding, AFloodOfOneKindIsCountedAndOtherKindsStillGetThrough) {
    LogFolding folding(3, 1000);
    QStringList written;
    for (int i = 0; i < 10; ++i)
        written += folding.admit(QStringLiteral("[Bridge] Upgrade failed: header %1").arg(i), 10 * i);
    written += folding.admit(QStringLiteral("Error saving drawing content: disk full"), 100);
    EXPECT_EQ(written,
              QStringList({"[Bridge] Upgrade failed: header 0", "[Bridge] Upgrade failed: header 1",
                           "[Bridge] Upgrade failed: header 2", "Error saving drawing content: disk full"}));
    // The next window starts with the count of what the last one left out.
    EXPECT_EQ(folding.admit(QStringLiteral("[Bridge] Upgrade failed: header 10"), 1100),
              QStringList({"Log lines left out, too many alike: 7 beginning \"[Bridge] Upgrade failed: \"",
                           "[Bridge] Upgrade failed: header 10"}));
    folding.admit(QStringLiteral("[Bridge] Upgrade failed: a"), 1101);
    folding.admit(QStringLiteral("[Bridge] Upgrade failed: b"), 1102);
    folding.admit(QStringLiteral("[Bridge] Upgrade failed: c"), 1103);
    EXPECT_EQ(folding.finish(),
              QStringList({"Log lines left out, too many alike: 1 beginning \"[Bridge] Upgrade failed: \""}));
    // This line has no colon, and its whole text is its kind.
    EXPECT_EQ(LogFolding::kindOf(QStringLiteral("Overlay shown")), "Overlay shown");
}

class LogFileTest : public ::testing::Test {
protected:
    // The switch is static, so the destructor turns it back on for the tests that follow, even
    // after a failed assertion.
    LogFileTest() { LogSinks::setStderrEnabled(false); }
    ~LogFileTest() override { LogSinks::setStderrEnabled(true); }
    // The data folder does not exist at first: tests that skip mkpath need LogFile to create it.
    QString path() const { return dir.filePath(QStringLiteral("data/inkvale.log")); }
    QByteArray contents() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// A client of the bridge that makes the program log without end must not push the program's
// own errors out of the file, nor fill the disk.
TEST_F(LogFileTest, AFloodLeavesRoomForTheProgramsOwnErrorsAndTheFileStaysSmall) {
    {
        // The inner block closes the file before it is read, so anything written on closing is
        // there for the checks.
        LogFile file(path(), 64 * 1024);
        // A thousand such lines are about 15 MB, against a limit of 64 KiB.
        const QString header(15 * 1024, QLatin1Char('h'));
        for (int i = 0; i < 1000; ++i)
            logLine(QStringLiteral("[WebSocketBridge] Upgrade failed: unsupported WebSocket version ") +
                    header + QChar(0x85));
        logLine(QStringLiteral("Error saving drawing content: No space left on device"));
    }
    const QByteArray text = contents();
    EXPECT_TRUE(text.contains("Error saving drawing content: No space left on device\n"));
    EXPECT_TRUE(text.contains("Log lines left out, too many alike: 980 beginning"));
    EXPECT_LE(text.size() + QFileInfo(path() + ".1").size(), 3 * 64 * 1024);
    EXPECT_FALSE(text.contains("\xc2\x85")) << "control bytes from outside are escaped";
    for (const QByteArray& line : text.split('\n'))
        EXPECT_LE(line.size(), maxLogLineLength + 8);
}

TEST_F(LogFileTest, TheFileMovesAsideWhenItGrowsPastItsLimitWhileRunning) {
    LogFile file(path(), 1000);
    // Thirty lines of some 50 characters come to about 1500, past the limit of 1000 while the file
    // is open.
    for (int i = 0; i < 30; ++i)
        logLine(QStringLiteral("line %1 of a long session with many different kinds").arg(i));
    EXPECT_TRUE(QFileInfo::exists(path() + ".1"));
    EXPECT_LE(QFileInfo(path()).size(), 1100);
    logLine(QStringLiteral("the newest"));
    // Read while the LogFile still lives, so the line must not wait in a buffer for closing.
    EXPECT_TRUE(contents().endsWith("the newest\n"));
}

TEST_F(LogFileTest, APipeOrADeviceInItsPlaceIsNeverOpened) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    const QByteArray native = QFile::encodeName(path());
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"a named pipe", [&] { return ::mkfifo(native.constData(), 0600) == 0; }},
        {"a link to /dev/null", [&] { return QFile::link(QStringLiteral("/dev/null"), path()); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        QFile::remove(path());
        // Without the special file LogFile could open a plain one, and the checks below would mean
        // nothing.
        ASSERT_TRUE(make());
        QElapsedTimer clock;
        clock.start();
        LogFile file(path());
        // Opening a pipe for writing normally waits for a reader; the constructor must return
        // without that.
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_FALSE(file.isOpen());
        // No check follows: logging with no file open just has to return.
        logLine(QStringLiteral("still running"));
    }
}

} // namespace
} // namespace inkvale
