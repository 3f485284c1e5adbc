/*
 * Runs the preferences store against real files in a temporary folder, to pin down when changes
 * reach the disk and what happens to a file the store cannot use. A change is held in memory
 * first; a turn of the event loop, a flush or the store's destruction then saves it, so each test
 * goes through one of these before it reads the file back. Keys carry the prefix "inkvale." on
 * disk but not in the store's interface. Content that cannot be read stays in place until the
 * first save, which moves it aside under a name containing ".unreadable-".
 */
#include "platform/json_preferences_store.h"
#include "platform/platform_error.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <malloc.h>
#include <sys/stat.h>

namespace inkvale {
namespace {

class JsonPreferencesStoreTest : public ::testing::Test {
protected:
    // The "app" folder does not exist at first, so a test that saves without writeRaw also shows
    // that the store creates it.
    QString path() const { return dir.filePath(QStringLiteral("app/preferences.json")); }

    // An ASSERT that fails here leaves just this helper, not the calling test. The bytes are
    // complete on return because the QFile closes as it goes out of scope.
    void writeRaw(const QByteArray& bytes) {
        QDir().mkpath(dir.filePath(QStringLiteral("app")));
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file and an empty one both give an empty array, so a test that cares about the
    // difference has to check existence itself.
    QByteArray readRaw(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QJsonObject fileObject() const { return QJsonDocument::fromJson(readRaw(path())).object(); }
    // Dirs and System are needed because what gets moved aside may be a folder, a pipe or a link
    // to a device, which a listing of plain files would leave out.
    QStringList filesBesideStore() const {
        return QDir(dir.filePath(QStringLiteral("app")))
            .entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    test::LogCapture log;
};

TEST_F(JsonPreferencesStoreTest, WritesAreReadableAtOnceAndReachTheFileOnceInTheNextTurn) {
    JsonPreferencesStore store(path());
    store.reload();
    for (int i = 0; i < 35; ++i)
        store.setInt(QStringLiteral("key_%1").arg(i), i);
    store.setBool(QStringLiteral("flag"), true);
    store.setDouble(QStringLiteral("x"), 20.5);
    store.setString(QStringLiteral("text"), QStringLiteral("a \"quoted\" ü"));
    store.setStringList(QStringLiteral("ids"), {QStringLiteral("1"), QStringLiteral("0")});
    // 32-bit colours do not fit a signed int; they must come back whole.
    store.setInt(QStringLiteral("color"), 0xFFDC2626);

    // No event has been processed yet, so this value can only come from memory.
    EXPECT_EQ(store.value(QStringLiteral("key_34"))->toInteger(), 34);
    EXPECT_FALSE(QFile::exists(path())) << "every write of a save would rewrite the file";
    EXPECT_TRUE(store.hasPendingWrite());

    QCoreApplication::processEvents();
    EXPECT_FALSE(store.hasPendingWrite());
    const QJsonObject onDisk = fileObject();
    // Only one write was queued for all those changes: a second turn writes nothing.
    QFile::remove(path());
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(path()));
    // The file was just removed and nothing is pending, yet the second store below reads 40 keys
    // from it: flush has to write the whole set even without a new change.
    ASSERT_TRUE(store.flush());
    // 35 numbered keys plus flag, x, text, ids and color.
    EXPECT_EQ(onDisk.size(), 40);
    EXPECT_EQ(onDisk.value(QStringLiteral("inkvale.flag")), QJsonValue(true));
    // 0xFFDC2626 is 4292617766; forced through a signed 32-bit int it would come back as -2349530.
    EXPECT_EQ(onDisk.value(QStringLiteral("inkvale.color")).toInteger(), 0xFFDC2626);

    JsonPreferencesStore again(path());
    again.reload();
    EXPECT_EQ(again.value(QStringLiteral("x"))->toDouble(), 20.5);
    EXPECT_EQ(again.value(QStringLiteral("text"))->toString(), QStringLiteral("a \"quoted\" ü"));
    EXPECT_EQ(again.value(QStringLiteral("ids"))->toArray(), QJsonArray({"1", "0"}));
    EXPECT_EQ(again.value(QStringLiteral("color"))->toInteger(), 0xFFDC2626);
    EXPECT_EQ(again.keys().size(), 40);
    EXPECT_FALSE(again.value(QStringLiteral("missing")));
}

TEST_F(JsonPreferencesStoreTest, RemoveAndForeignKeys) {
    writeRaw(R"({"inkvale.a": 1, "inkvale.b": 2, "other.c": "kept"})");
    JsonPreferencesStore store(path());
    store.reload();
    // The prefix is stripped and "other.c" is not listed, although the store has to carry it along
    // for the next save.
    EXPECT_EQ(store.keys(), QStringList({"a", "b"}));
    store.remove(QStringLiteral("a"));
    EXPECT_FALSE(store.value(QStringLiteral("a")));
    ASSERT_TRUE(store.flush());
    const QJsonObject onDisk = fileObject();
    EXPECT_FALSE(onDisk.contains(QStringLiteral("inkvale.a")));
    EXPECT_EQ(onDisk.value(QStringLiteral("other.c")), QJsonValue("kept")) << "keys of others survive a save";
}

TEST_F(JsonPreferencesStoreTest, PendingWritesReachTheFileWhenTheStoreGoesAway) {
    {
        JsonPreferencesStore store(path());
        store.reload();
        store.setBool(QStringLiteral("last_change"), true);
    }
    // No flush and no event loop turn came before this, so the destructor did the writing.
    EXPECT_EQ(fileObject().value(QStringLiteral("inkvale.last_change")), QJsonValue(true));
}

TEST_F(JsonPreferencesStoreTest, AnUnreadableFileIsKeptAsideNotOverwritten) {
    // Broken syntax, an array, an empty file and a bare string: two of them are valid JSON, but
    // without an object at the top there are no keys to take, so they count as unreadable too.
    const QList<QByteArray> contents{"{ not json", "[1, 2, 3]", "", "\"text\""};
    for (const QByteArray& bad : contents) {
        SCOPED_TRACE(bad.toStdString());
        // Clears what the previous round kept aside, or the count of two files below would be
        // wrong.
        QDir(dir.filePath(QStringLiteral("app"))).removeRecursively();
        writeRaw(bad);
        JsonPreferencesStore store(path());
        store.reload();
        EXPECT_TRUE(store.keys().isEmpty());
        // Reading alone must not touch the file: the user may still repair it.
        EXPECT_EQ(readRaw(path()), bad);

        store.setBool(QStringLiteral("flag"), true);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(fileObject().value(QStringLiteral("inkvale.flag")), QJsonValue(true));
        const QStringList files = filesBesideStore();
        ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
        // value(0) gives an empty string when nothing matches, so the ASSERT below reports it
        // instead of an index running out of range.
        const QString aside = files.filter(QStringLiteral(".unreadable-")).value(0);
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_EQ(readRaw(dir.filePath(QStringLiteral("app/") + aside)), bad);
        EXPECT_TRUE(log.contains(QStringLiteral("Kept the unreadable preferences file aside as: ")));
    }
}

TEST_F(JsonPreferencesStoreTest, AFileThatCannotBeOpenedFailsTheReloadAndIsNeverReplaced) {
    // A folder where the file should be cannot be read, whatever the permissions.
    QDir().mkpath(path());
    JsonPreferencesStore store(path());
    // The failed reload leaves the store usable: it starts without keys and still accepts and
    // saves changes.
    EXPECT_THROW(store.reload(), PlatformError);
    store.setBool(QStringLiteral("flag"), true);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(fileObject().value(QStringLiteral("inkvale.flag")), QJsonValue(true));
    EXPECT_EQ(filesBesideStore().filter(QStringLiteral(".unreadable-")).size(), 1);
}

TEST_F(JsonPreferencesStoreTest, AFailedWriteIsLoggedAndWrittenOnceTheFolderIsBack) {
    // The folder for the file is a plain file, so nothing can be written there.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    const QString file = blocked + QStringLiteral("/preferences.json");
    for (const bool byQuitting : {false, true}) {
        SCOPED_TRACE(byQuitting ? "written at quit, with no change since" : "written with the next change");
        // The previous round ended with a real folder of this name holding a saved file; it has to
        // go before a plain file can take its place.
        QDir(blocked).removeRecursively();
        QFile(blocked).open(QIODevice::WriteOnly);
        {
            JsonPreferencesStore store(file);
            store.reload();
            store.setBool(QStringLiteral("flag"), true);
            EXPECT_FALSE(store.flush());
            EXPECT_TRUE(log.contains(QStringLiteral("Error saving preferences: ")));
            EXPECT_EQ(store.value(QStringLiteral("flag")), QJsonValue(true)) << "the value stays in memory";

            // Clears the way without creating the folder, which is left to the store's next write.
            QFile::remove(blocked);
            if (!byQuitting) {
                // In the other round nothing more is called, so the destructor has to retry the
                // write that failed.
                store.setBool(QStringLiteral("other"), false);
                ASSERT_TRUE(store.flush());
            }
        }
        const QJsonObject saved = QJsonDocument::fromJson(readRaw(file)).object();
        EXPECT_EQ(saved.value(QStringLiteral("inkvale.flag")), QJsonValue(true))
            << "the user's choice is not lost";
        // Just "flag" when written at quit, "flag" and "other" when a further change triggered the
        // write.
        EXPECT_EQ(saved.size(), byQuitting ? 1 : 2);
    }
}

// Settings are saved on every colour pick and every message of the browser extension; memory
// must not grow with the number of saves, however many there are.
TEST_F(JsonPreferencesStoreTest, MemoryStaysFlatOverAHundredThousandSaves) {
    JsonPreferencesStore store(path());
    store.reload();
    // The values differ from one call to the next, so no call can be skipped as unchanged.
    const auto save = [&store](int i) {
        store.setInt(QStringLiteral("default_color"), 0xFF000000 + i);
        store.setString(QStringLiteral("tool"), QStringLiteral("tool-number-%1").arg(i));
        store.setStringList(QStringLiteral("ids"), {QString::number(i), QString::number(i + 1)});
    };
    // Warms up first, so that caches and buffers that grow once are already part of the baseline.
    for (int i = 0; i < 1000; ++i)
        save(i);
    const std::size_t before = mallinfo2().uordblks;
    // These 99,000 rounds make 297,000 changes without an event loop turn. The 256 KiB allowed
    // below is less than one byte per change, so even one small queued event for each would show.
    for (int i = 1000; i < 100'000; ++i)
        save(i);
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, before + 256 * 1024) << "grew by " << (after - before) << " bytes";
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(fileObject().value(QStringLiteral("inkvale.tool")),
              QJsonValue(QStringLiteral("tool-number-99999")));
}

// A stream of changes (a colour dragged over the wheel, a flood from the extension) shares a
// few writes instead of one rename and sync each, and the last value is never lost.
TEST_F(JsonPreferencesStoreTest, ChangesFasterThanAClickShareOneWriteAndTheLastOneStays) {
    // A save replaces the file by a rename, which gives it a new inode, so a changed number stands
    // for a write. 0 means there is no file.
    const auto inode = [this]() -> ino_t {
        struct stat info {};
        return ::stat(QFile::encodeName(path()).constData(), &info) == 0 ? info.st_ino : 0;
    };
    int writes = 0;
    {
        JsonPreferencesStore store(path());
        store.reload();
        store.setInt(QStringLiteral("n"), -1);
        QCoreApplication::processEvents();
        EXPECT_NE(inode(), ino_t(0)) << "the first change after a quiet moment is written at once";
        ino_t seen = inode();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; clock.elapsed() < 1200; ++i) {
            store.setInt(QStringLiteral("n"), i);
            // Runs the event loop, without which a delayed write could not fire during the stream.
            QTest::qWait(1);
            if (inode() != seen) {
                seen = inode();
                ++writes;
            }
        }
        // Left pending on purpose: the block ends here, and the destructor has to save this value
        // rather than the last one written on time.
        store.setInt(QStringLiteral("n"), 1'000'000);
        EXPECT_TRUE(store.hasPendingWrite());
    }
    // A delay restarted by each change would never run out during the stream; at least one write
    // shows that it does.
    EXPECT_GE(writes, 1);
    EXPECT_LE(writes, 4) << "one write per half second at most";
    EXPECT_EQ(fileObject().value(QStringLiteral("inkvale.n")).toInteger(), 1'000'000);
}

// Something that is no plain file in the store's place: a pipe would block the start for good,
// /dev/zero would fill the memory. Neither is read; each is kept aside at the first write.
TEST_F(JsonPreferencesStoreTest, APipeADeviceOrAnOverlongFileIsRefusedAtOnceAndKeptAside) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a named pipe", [this] { ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0); }},
        {"a link to /dev/zero", [this] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path())); }},
        {"a file over the cap",
         [this] {
             // The text around the filler adds 17 bytes to the cap. It is valid JSON, so size is
             // the one reason to refuse it.
             writeRaw(QByteArray("{\"inkvale.a\": \"") + QByteArray(PreferencesStore::maxFileBytes, 'x') +
                      "\"}");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.filePath(QStringLiteral("app"))).removeRecursively();
        QDir().mkpath(dir.filePath(QStringLiteral("app")));
        c.make();
        JsonPreferencesStore store(path());
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(store.reload(), PlatformError);
        // Opening a pipe that has no writer would normally block, and /dev/zero has no end, so
        // returning quickly shows that neither was read.
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_TRUE(store.keys().isEmpty());
        store.setBool(QStringLiteral("flag"), true);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(fileObject().value(QStringLiteral("inkvale.flag")), QJsonValue(true));
        EXPECT_EQ(filesBesideStore().filter(QStringLiteral(".unreadable-")).size(), 1);
    }
}

} // namespace
} // namespace inkvale
