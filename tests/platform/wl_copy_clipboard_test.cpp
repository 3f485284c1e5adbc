// Copied screenshots for Wayland programs: the X11 clipboard first, then wl-copy fed the picture
// on its standard input, with a stand-in wl-copy that records what it was given.
#include "platform/wayland/wl_copy_clipboard.h"

#include "platform/platform_error.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace inkvale {
namespace {

// Checks a clipboard that passes each picture on twice: to the X11 clipboard, which here only
// records it, then to a wl-copy program run as a separate process. Small shell scripts written
// into a temporary directory play wl-copy, so the tests judge by the files they leave and by the
// captured log. The process runs on its own time, so tests that start one wait in the event loop
// before they look at its results.
class RecordingClipboard : public ImageClipboard {
public:
    QList<QByteArray> pngs;
    bool refuses = false;
    // A refused picture is not recorded: the throw comes before the append.
    void setPng(const QByteArray& png) override {
        if (refuses)
            throw PlatformError(QStringLiteral("no clipboard"));
        pngs.append(png);
    }
};

TEST(WlCopyClipboard, OffersThePictureToWaylandProgramsAfterTheX11Clipboard) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("wl-copy"));
    const QString got = dir.filePath(QStringLiteral("got"));
    {
        // The inner scope closes the file before it is run: closing writes out what is buffered,
        // and Linux won't execute a file still open for writing.
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Both %1 become the path in `got`. The arguments are written before the input is read, so
        // once the picture is complete, the .args file is too.
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.args'\ncat > '%1'\n").arg(got).toUtf8());
    }
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    test::LogCapture log;
    RecordingClipboard x11;
    WlCopyClipboard clipboard(x11, program);
    const QByteArray png("\x89PNG picture", 12);
    clipboard.setPng(png);
    EXPECT_EQ(x11.pngs, QList<QByteArray>{png});
    // A file not there yet has size 0, so this waits through both a missing and a half-written
    // copy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(got).size() == png.size(); }));
    QFile args(got + QStringLiteral(".args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // echo joins the arguments with spaces and ends the line, hence the trim.
    EXPECT_EQ(args.readAll().trimmed(), "--type image/png");
    QFile received(got);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_EQ(received.readAll(), png);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();

    x11.refuses = true;
    EXPECT_THROW(clipboard.setPng(png), PlatformError)
        << "the X11 clipboard's refusal is the caller's to tell";
}

// A failed open ends only this helper, with the failure recorded; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A wl-copy that fails as one on a seat without a keyboard does: after it has copied its input
// to its buffer directory, which it leaves behind.
TEST(WlCopyClipboard, AFailedWlCopyLeavesNoCopyOfThePictureBehind) {
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(root));
    const QString program = dir.filePath(QStringLiteral("wl-copy"));
    // Reads all its input before failing, so the directory left behind holds the whole picture.
    // The exit code 1 is the number in the log line expected below.
    writeFile(program,
              QStringLiteral("#!/bin/sh\nd=$(mktemp -d '%1/wl-copy-buffer-XXXXXX')\ncat > \"$d/stdin\"\n"
                             "echo 'This seat has no keyboard' >&2\nexit 1\n")
                  .arg(root)
                  .toUtf8());
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray png("\x89PNG the screen", 16);
    // What must stay: a copy that still serves another picture, one of the same picture from
    // before this copy began, and a directory holding more than the picture.
    const QStringList kept{QStringLiteral("wl-copy-buffer-other"), QStringLiteral("wl-copy-buffer-older"),
                           QStringLiteral("wl-copy-buffer-more")};
    for (const QString& name : kept)
        ASSERT_TRUE(QDir(root).mkdir(name));
    writeFile(root + QStringLiteral("/wl-copy-buffer-other/stdin"), "\x89PNG other one");
    writeFile(root + QStringLiteral("/wl-copy-buffer-older/stdin"), png);
    writeFile(root + QStringLiteral("/wl-copy-buffer-more/stdin"), png);
    writeFile(root + QStringLiteral("/wl-copy-buffer-more/notes"), "x");
    // Backdated only now, because creating stdin inside the directory set its modification time
    // anew.
    const std::filesystem::path older = (root + QStringLiteral("/wl-copy-buffer-older")).toStdString();
    std::filesystem::last_write_time(older,
                                     std::filesystem::last_write_time(older) - std::chrono::minutes(1));

    test::LogCapture log;
    RecordingClipboard x11;
    WlCopyClipboard clipboard(x11, program, root);
    clipboard.setPng(png);
    // The directories are read right after this with no further wait, so the leftover must be gone
    // by the time the failure is logged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.lines().isEmpty(); }));
    EXPECT_EQ(log.lines(),
              QStringList{"Failed to copy the screenshot for Wayland programs: wl-copy ended with 1"});
    QStringList left = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Both lists are sorted the same way, so only the names count, not the order QDir gives.
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(x11.pngs, QList<QByteArray>{png}) << "the X11 clipboard has it whatever wl-copy does";
}

TEST(WlCopyClipboard, WithoutWlCopyTheX11ClipboardStillWorksAndTheLogSaysSoOnce) {
    test::LogCapture log;
    RecordingClipboard x11;
    WlCopyClipboard clipboard(x11, QStringLiteral("inkvale-no-such-wl-copy"));
    clipboard.setPng("a");
    clipboard.setPng("b");
    EXPECT_EQ(x11.pngs.size(), 2);
    // Comparing the whole list proves the second copy added no line of its own.
    EXPECT_EQ(log.lines(),
              QStringList{"Copied screenshots reach only X11 programs in this Wayland session: install "
                          "wl-clipboard (wl-copy) for the others"});
}

} // namespace
} // namespace inkvale
