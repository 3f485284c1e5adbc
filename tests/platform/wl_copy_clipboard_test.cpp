// Copied screenshots for Wayland programs: the X11 clipboard first, then wl-copy fed the picture
// on its standard input, with a stand-in wl-copy that records what it was given.
#include "platform/wayland/wl_copy_clipboard.h"

#include "platform/platform_error.h"
#include "support/log_capture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

class RecordingClipboard : public ImageClipboard {
public:
    QList<QByteArray> pngs;
    bool refuses = false;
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
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.args'\ncat > '%1'\n").arg(got).toUtf8());
    }
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    test::LogCapture log;
    RecordingClipboard x11;
    WlCopyClipboard clipboard(x11, program);
    const QByteArray png("\x89PNG picture", 12);
    clipboard.setPng(png);
    EXPECT_EQ(x11.pngs, QList<QByteArray>{png});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(got).size() == png.size(); }));
    QFile args(got + QStringLiteral(".args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll().trimmed(), "--type image/png");
    QFile received(got);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_EQ(received.readAll(), png);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();

    x11.refuses = true;
    EXPECT_THROW(clipboard.setPng(png), PlatformError) << "the X11 clipboard's refusal is the caller's to tell";
}

TEST(WlCopyClipboard, WithoutWlCopyTheX11ClipboardStillWorksAndTheLogSaysSoOnce) {
    test::LogCapture log;
    RecordingClipboard x11;
    WlCopyClipboard clipboard(x11, QStringLiteral("inkvale-no-such-wl-copy"));
    clipboard.setPng("a");
    clipboard.setPng("b");
    EXPECT_EQ(x11.pngs.size(), 2);
    EXPECT_EQ(log.lines(), QStringList{"Copied screenshots reach only X11 programs in this Wayland session: install "
                                       "wl-clipboard (wl-copy) for the others"});
}

} // namespace
} // namespace inkvale
