// Starting at log-in through the autostart entry, in a throw-away config folder.
#include "platform/platform_error.h"
#include "platform/xdg/desktop_entry_value.h"
#include "platform/xdg/xdg_autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace inkvale::test {
namespace {

// Exercises the autostart entry on real files: the fixture points XDG_CONFIG_HOME at a temporary
// folder, and the tests register and unregister there, reading or writing the desktop file
// directly to compare it with what isRegistered() says. That answer depends on the file's
// contents, not just on its presence. The last tests put obstacles in the folder and expect a
// PlatformError. The program's path holds a space, which is why its Exec value is expected in
// quotes.
const QString program = QStringLiteral("/opt/ink vale/bin/inkvale");

// Points XDG_CONFIG_HOME at a folder of its own for one test and puts the old value back.
class AutostartFixture : public ::testing::Test {
protected:
    // The old value is saved in the initializer list, before the body overwrites the variable; dir
    // is declared first, so its path exists by then.
    AutostartFixture() : m_oldConfigHome(qgetenv("XDG_CONFIG_HOME")) { setConfigHome(dir.path()); }
    ~AutostartFixture() override { qputenv("XDG_CONFIG_HOME", m_oldConfigHome); }

    static void setConfigHome(const QString& path) { qputenv("XDG_CONFIG_HOME", path.toUtf8()); }
    QString entryPath() const { return dir.filePath(QStringLiteral("autostart/inkvale.desktop")); }

    // A file that is missing or cannot be opened reads as empty, so the comparisons in the tests
    // fail instead of crashing.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns void because the ASSERT macros need that; a failure in here leaves this helper but
    // not the test that called it.
    void writeEntry(const QByteArray& contents) const {
        QDir().mkpath(QFileInfo(entryPath()).absolutePath());
        QFile f(entryPath());
        // Truncate matters when a test writes repeatedly: the entry registered for the previous
        // case would otherwise leave its tail behind shorter contents.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(contents), contents.size());
    }

    QTemporaryDir dir;

private:
    QByteArray m_oldConfigHome;
};

TEST_F(AutostartFixture, RegisteringWritesAnEntryThatRunsThisProgram) {
    XdgAutostartEntry entry(QStringLiteral("Inkvale"), program, QStringLiteral("example.inkvale.Inkvale"));
    // Fatal, because with any other path the calls below would write outside the temporary folder.
    ASSERT_EQ(entry.entryPath(), entryPath());
    EXPECT_FALSE(entry.isRegistered());

    entry.registerAtLogin();

    EXPECT_TRUE(entry.isRegistered());
    // The file is compared as a whole, so the order of the keys and the last line break count too.
    EXPECT_EQ(read(entryPath()), QByteArray("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=Inkvale\n"
                                            "Exec=\"/opt/ink vale/bin/inkvale\"\n"
                                            "Icon=example.inkvale.Inkvale\n"
                                            "Terminal=false\n"
                                            "X-GNOME-Autostart-enabled=true\n"));
}

TEST_F(AutostartFixture, TheIconIsOneLineOfTheEntryOrLeftOut) {
    struct Case {
        const char* name;
        QString icon;
        QByteArray iconLine; // empty: no Icon key at all
    };
    // In the third case the line break must become a backslash and an n, and the final backslash
    // must be doubled, which keeps the whole value on the Icon line.
    const Case cases[] = {
        {"a theme icon's name", QStringLiteral("example.inkvale.Inkvale"), "Icon=example.inkvale.Inkvale"},
        {"a file in a build tree", QStringLiteral("/home/me/ink vale/build/bin/assets/images/app_icon.png"),
         "Icon=/home/me/ink vale/build/bin/assets/images/app_icon.png"},
        {"a path that would add a key", QStringLiteral("/tmp/x\nHidden=true\\"),
         "Icon=/tmp/x\\nHidden=true\\\\"},
        {"no icon known", QString(), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XdgAutostartEntry entry(QStringLiteral("Inkvale"), program, c.icon);
        entry.registerAtLogin();
        const QList<QByteArray> lines = read(entryPath()).split('\n');
        const auto icons = std::count_if(lines.begin(), lines.end(),
                                         [](const QByteArray& l) { return l.startsWith("Icon="); });
        EXPECT_EQ(icons, c.iconLine.isEmpty() ? 0 : 1);
        EXPECT_TRUE(c.iconLine.isEmpty() || lines.contains(c.iconLine));
        // Had the line break come through unescaped, Hidden=true would be a key of its own and
        // switch the entry off.
        EXPECT_TRUE(entry.isRegistered());
    }
}

TEST_F(AutostartFixture, AHostilePathStaysOneLineOfTheEntry) {
    const QString hostile = QStringLiteral("/tmp/x\nHidden=true\n[Other]\nExec=\"$(rm -rf ~)\";%f");
    XdgAutostartEntry entry(QStringLiteral("Inkvale"), hostile);
    entry.registerAtLogin();

    const QList<QByteArray> lines = read(entryPath()).split('\n');
    // No icon is given, so the group header, Type, Name, Exec, Terminal and the GNOME key make six
    // lines, and the split yields 7 pieces. It also guards lines[3], the Exec line.
    ASSERT_EQ(lines.size(), 7); // six keys and the empty rest after the last line break
    // The expected value comes from desktopEntryExecValue itself, so this shows that the value
    // stays whole on its line, not how it is escaped.
    EXPECT_EQ(lines[3], "Exec=" + desktopEntryExecValue(hostile).toUtf8());
    EXPECT_TRUE(entry.isRegistered());
}

TEST_F(AutostartFixture, UnregisteringRemovesTheEntryAndMayBeRepeated) {
    XdgAutostartEntry entry(QStringLiteral("Inkvale"), program);
    entry.registerAtLogin();

    entry.unregisterAtLogin();
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_FALSE(entry.isRegistered());
    // Removing an entry that is already gone counts as success.
    EXPECT_NO_THROW(entry.unregisterAtLogin());
}

TEST_F(AutostartFixture, AnEntrySwitchedOffIsNotRegisteredUntilRegisteredAgain) {
    struct Case {
        const char* contents;
        bool registered;
    };
    // Spaces around the equals sign, CRLF line ends and 1 for true must all be understood. Hidden
    // counts only as a key of the [Desktop Entry] group: in a comment or under [Desktop Action x]
    // it changes nothing.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nHidden=true\n", false},
        {"[Desktop Entry]\nType=Application\nHidden = true\n", false},
        {"[Desktop Entry]\r\nType=Application\r\nHidden=1\r\n", false},
        {"[Desktop Entry]\nType=Application\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nType=Application\nHidden=false\n", true},
        {"# Hidden=true\n[Desktop Entry]\nType=Application\n", true},
        {"[Desktop Entry]\nType=Application\n[Desktop Action x]\nHidden=true\n", true},
    };
    XdgAutostartEntry entry(QStringLiteral("Inkvale"), program);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        writeEntry(c.contents);
        EXPECT_EQ(entry.isRegistered(), c.registered);
        // Registering has to replace whatever the case wrote, including the key that switched the
        // entry off.
        entry.registerAtLogin();
        EXPECT_TRUE(entry.isRegistered());
    }
}

TEST_F(AutostartFixture, TheConfigFolderFallsBackToHomeWhenUnsetOrRelative) {
    const QString fallback = QDir::homePath() + QStringLiteral("/.config/autostart/inkvale.desktop");
    for (const QByteArray& value : {QByteArray(), QByteArray("relative/config")}) {
        SCOPED_TRACE(value.toStdString());
        qputenv("XDG_CONFIG_HOME", value);
        // Only the path is asked for and nothing is registered, so the real home folder stays
        // untouched.
        EXPECT_EQ(XdgAutostartEntry(QStringLiteral("Inkvale"), program).entryPath(), fallback);
    }
}

TEST_F(AutostartFixture, ARefusedChangeThrowsWithTheReason) {
    // A file where the config folder should be: no folder can be made inside it, even as root.
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement.
    ASSERT_TRUE(QFile(blocker).open(QIODevice::WriteOnly));
    setConfigHome(blocker);
    XdgAutostartEntry blocked(QStringLiteral("Inkvale"), program);
    try {
        blocked.registerAtLogin();
        FAIL() << "registering into a file succeeded";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.text().contains(blocked.entryPath())) << e.what();
    }

    // A folder in place of the entry cannot be removed as a file.
    setConfigHome(dir.path());
    XdgAutostartEntry entry(QStringLiteral("Inkvale"), program);
    // This makes a folder at the entry's own path, and one that is not empty, so removing it as an
    // empty folder would fail too.
    ASSERT_TRUE(QDir().mkpath(entryPath() + QStringLiteral("/inside")));
    EXPECT_THROW(entry.unregisterAtLogin(), PlatformError);
}

TEST_F(AutostartFixture, AnUnwritableFolderRefusesRegistering) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    const QString folder = dir.filePath(QStringLiteral("autostart"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // With 0500 the owner can list and enter the folder but cannot create files in it.
    ASSERT_EQ(chmod(folder.toLocal8Bit().constData(), 0500), 0);
    XdgAutostartEntry entry(QStringLiteral("Inkvale"), program);

    // EXPECT rather than ASSERT, so that a failure still reaches the chmod below.
    EXPECT_THROW(entry.registerAtLogin(), PlatformError);
    EXPECT_FALSE(entry.isRegistered());
    chmod(folder.toLocal8Bit().constData(), 0700); // so the temporary folder can be removed
}

} // namespace
} // namespace inkvale::test
