// inkvale-render run as a user runs it: a saved drawing in, a PNG out, drawn by the same
// compositor; bad arguments, broken drawings and failed writes end with the right status and
// leave no picture behind.
#include "models/content_file.h"
#include "render/annotation_compositor.h"
#include "support/qt_printers.h"
#include "support/state_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

// Start of the line that both the tool and the overlay's loader write; what follows depends on the
// fault in the file.
const QString loadError = QStringLiteral("Error loading drawing content: ");
const QString usage = QStringLiteral("Usage: inkvale-render CONTENT.json");

// What one run left behind. The exit code starts at -1, which no test here expects.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool to its end and collects its output. It uses EXPECT because ASSERT would need a
// void function, so after a timeout or a crash it still returns a result and the caller's own
// checks decide. By default the tool inherits the environment of the test program, including the
// offscreen platform and the temporary HOME set in main.
ToolRun runTool(const QStringList& arguments,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    // The arguments go to the process as a list with no shell between, so spaces and special
    // characters arrive unchanged.
    process.start(QStringLiteral(INKVALE_RENDER_TOOL), arguments);
    EXPECT_TRUE(process.waitForFinished(120'000)) << "inkvale-render did not finish";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// Replaces the whole file. A failed ASSERT leaves only this helper, not the test that called it,
// but the test is still marked as failed.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Gives each test a folder of its own with a saved drawing in it, and keeps the same drawing in
// memory. Tests can then compose the expected picture themselves and compare it with the one the
// tool made from the file.
class InkvaleRenderTest : public ::testing::Test {
protected:
    InkvaleRenderTest() {
        // A level red line from x 20 to 120 at y 30. It is 6 wide and so covers about y 27 to 33,
        // which leaves (70, 30) well inside it, clear of softened edges; the tests sample that
        // point.
        annotations.strokes = {
            Stroke({{{20, 30}, 0}, {{120, 30}, 0}}, 0xFFFF0000, 6, StrokeCap::butt, DrawingTool::line)};
        annotations.textElements = {
            TextElement(QStringLiteral("1"), QStringLiteral("Hi"), {30, 60}, 0xFF0000FF, 24, 0)};
        // The region begins at x 150, past the end of the line, so the blur does not mix into the
        // sampled stroke.
        annotations.blurRegions = {BlurRegion{QStringLiteral("2"), {150, 10, 60, 80}, {3}}};
        // The last argument is the whiteboard flag; the whiteboard test saves the drawing again
        // with its own value.
        writeAll(content(), ContentFile::encode(annotations.strokes, annotations.textElements,
                                                annotations.blurRegions, false));
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString content() const { return path(QStringLiteral("drawing.json")); }
    QString output() const { return path(QStringLiteral("out.png")); }
    // Plain files only, by name, for comparing the folder before and after a run.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    // A desktop with detail everywhere, so the region's blur shows.
    QString writeBackground(QSize size) const {
        // Squares of 3 pixels in two colours. A second call overwrites the same desktop.png, so a
        // caller must read it back before asking for another.
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, ((x / 3 + y / 3) % 2) ? 0xFF20A040 : 0xFFF0E0D0);
        }
        const QString file = path(QStringLiteral("desktop.png"));
        EXPECT_TRUE(image.save(file));
        return file;
    }

    QTemporaryDir dir;
    AnnotationSnapshot annotations;
};

// The picture is exactly what the compositor makes of the same drawing.
TEST_F(InkvaleRenderTest, WritesTheCompositedPicture) {
    // The two sizes differ in meaning. The logical size is the space the drawing's coordinates
    // live in: the one given by --size, else the background's own, else 1920x1080. The picture has
    // the background's pixels when there is one, and the logical size otherwise.
    const struct {
        const char* name;
        std::optional<QSize> background;
        QStringList extra;
        QSize logical;
        QSize picture;
    } cases[] = {
        {"no background: a transparent desktop of the default size", {}, {}, {1920, 1080}, {1920, 1080}},
        {"no background, a size given",
         {},
         {QStringLiteral("--size"), QStringLiteral("320x200")},
         {320, 200},
         {320, 200}},
        {"a background: its pixels are the logical size", QSize(300, 160), {}, {300, 160}, {300, 160}},
        {"a background of a scaled desktop",
         QSize(600, 320),
         {QStringLiteral("--size"), QStringLiteral("300x160")},
         {300, 160},
         {600, 320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the picture from the previous case could pass for the result of a run that
        // wrote nothing.
        QFile::remove(output());
        QStringList arguments{content(), QStringLiteral("-o"), output()};
        QImage desktop(c.logical, QImage::Format_ARGB32_Premultiplied);
        desktop.fill(Qt::transparent);
        if (c.background) {
            arguments << QStringLiteral("--background") << writeBackground(*c.background);
            // Read back from the file so that the compositor starts from the same decoded pixels
            // as the tool.
            desktop = QImage(path(QStringLiteral("desktop.png")));
        }
        arguments << c.extra;

        const ToolRun run = runTool(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QImage picture(output());
        ASSERT_EQ(picture.size(), c.picture);
        const QImage expected = compositeAnnotationsOnDesktop(desktop, annotations, QSizeF(c.logical));
        // Images of different formats compare as unequal even when they look the same, and the one
        // read from PNG need not have the compositor's format, so both are converted first.
        EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32),
                  expected.convertToFormat(QImage::Format_ARGB32));
        // And it is not just the desktop: the stroke is there, where the stretch puts it.
        const double scale = double(c.picture.width()) / c.logical.width();
        // With 600 pixels over a logical 300 the scale is 2 and the point becomes (140, 60); in
        // the other cases it stays at (70, 30).
        EXPECT_EQ(picture.pixel(QPoint(70, 30) * scale), 0xFFFF0000);
    }
}

// A drawing saved in whiteboard mode was drawn on the board, and comes out on it: opaque, over
// the whole picture, beneath everything else, as the overlay paints it.
TEST_F(InkvaleRenderTest, AWhiteboardDrawingComesOutOnTheBoard) {
    // In the last row the option --background stands alone in the extra arguments, because its
    // value, the file's path, is appended in the loop once the file is written.
    const struct {
        const char* name;
        bool whiteboard;
        QStringList extra;
        std::optional<QRgb> board; // none: the picture's own background stays
    } cases[] = {
        {"the overlay's default board", true, {}, 0xFFFAFAFA},
        {"a board colour given",
         true,
         {QStringLiteral("--whiteboard-color"), QStringLiteral("#336699")},
         0xFF336699},
        {"hex digits in either case",
         true,
         {QStringLiteral("--whiteboard-color"), QStringLiteral("#a0B1c2")},
         0xFFA0B1C2},
        {"not a whiteboard drawing: transparent still",
         false,
         {QStringLiteral("--whiteboard-color"), QStringLiteral("#336699")},
         0x00000000},
        {"a background given: the drawing goes onto it", true, {QStringLiteral("--background")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved anew for each case, as the whiteboard flag travels inside the file and not on the
        // command line.
        writeAll(content(), ContentFile::encode(annotations.strokes, annotations.textElements,
                                                annotations.blurRegions, c.whiteboard));
        QFile::remove(output());
        QStringList arguments{content(), QStringLiteral("-o"), output(), QStringLiteral("--size"),
                              QStringLiteral("320x200")};
        QImage desktop(320, 200, QImage::Format_ARGB32_Premultiplied);
        if (c.board) {
            arguments << c.extra;
            // fromRgba keeps the alpha. A QColor built directly from the number would ignore it
            // and turn 0x00000000 into opaque black.
            desktop.fill(QColor::fromRgba(*c.board));
        } else {
            arguments << c.extra << writeBackground(QSize(320, 200));
            desktop = QImage(path(QStringLiteral("desktop.png")));
        }

        const ToolRun run = runTool(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QImage picture = QImage(output()).convertToFormat(QImage::Format_ARGB32);
        // The compositor is not told about the whiteboard: the board is simply the desktop it
        // draws on, which puts it beneath the blur, the stroke and the text.
        const QImage expected = compositeAnnotationsOnDesktop(desktop, annotations, QSizeF(320, 200));
        EXPECT_EQ(picture, expected.convertToFormat(QImage::Format_ARGB32));
        // This point is outside the stroke, the text and the blur region, which ends at x 210, so
        // nothing but the board or the background can show there.
        EXPECT_EQ(picture.pixel(300, 190), c.board.value_or(desktop.pixel(300, 190)))
            << "a corner of the board";
        EXPECT_EQ(picture.pixel(70, 30), 0xFFFF0000) << "the stroke on top";
    }
}

// Each case must fail while the arguments are read: status 2 with the usage on standard error,
// where trouble with files gives status 1.
TEST_F(InkvaleRenderTest, BadArgumentsExitWith2AndTheUsage) {
    const QString c = content(), o = output();
    const QString dashO = QStringLiteral("-o");
    const QString size = QStringLiteral("--size");
    // First come missing, empty, unknown, surplus and repeated arguments, then malformed sizes and
    // colours. Width 16385 is one above the largest the next test accepts, and the number with
    // twenty digits does not fit in 64 bits. A colour must be a # with exactly six hex digits, so
    // names, shorter forms and forms with alpha are refused.
    const QList<QStringList> cases = {
        {},
        {c},
        {dashO, o},
        {c, dashO},
        {c, dashO, QString()},
        {c, dashO, o, QStringLiteral("--colour")},
        {c, QStringLiteral("other.json"), dashO, o},
        {c, dashO, o, dashO, path(QStringLiteral("again.png"))},
        {c, dashO, o, size},
        {c, dashO, o, size, QStringLiteral("0x100")},
        {c, dashO, o, size, QStringLiteral("100x0")},
        {c, dashO, o, size, QStringLiteral("-100x100")},
        {c, dashO, o, size, QStringLiteral("100")},
        {c, dashO, o, size, QStringLiteral("100x100x3")},
        {c, dashO, o, size, QStringLiteral(" 100x100")},
        {c, dashO, o, size, QStringLiteral("16385x100")},
        {c, dashO, o, size, QStringLiteral("99999999999999999999x1")},
        {c, dashO, o, QStringLiteral("--whiteboard-color")},
        {c, dashO, o, QStringLiteral("--whiteboard-color"), QStringLiteral("336699")},
        {c, dashO, o, QStringLiteral("--whiteboard-color"), QStringLiteral("#33669")},
        {c, dashO, o, QStringLiteral("--whiteboard-color"), QStringLiteral("#3366990")},
        {c, dashO, o, QStringLiteral("--whiteboard-color"), QStringLiteral("#33669G")},
        {c, dashO, o, QStringLiteral("--whiteboard-color"), QStringLiteral("#FF336699")},
        {c, dashO, o, QStringLiteral("--whiteboard-color"), QStringLiteral("white")},
        {c, dashO, o, QStringLiteral("--whiteboard-color"), QStringLiteral("#336699"),
         QStringLiteral("--whiteboard-color"), QStringLiteral("#000000")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(usage)) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("inkvale-render: "))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // No case may create the output, so nothing needs removing between them.
        EXPECT_FALSE(QFile::exists(o));
    }
}

// Takes the limit from its accepted side: 16384 passes here and 16385 is refused elsewhere. The
// height of 2 keeps the picture small.
TEST_F(InkvaleRenderTest, LargeSizesWithinTheLimitAreAccepted) {
    const ToolRun run = runTool(
        {content(), QStringLiteral("-o"), output(), QStringLiteral("--size"), QStringLiteral("16384x2")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QImage(output()).size(), QSize(16384, 2));

    // An 8K desktop decodes to more than Qt reads by default.
    QImage eightK(7680, 4320, QImage::Format_RGB32);
    eightK.fill(Qt::white);
    const QString background = path(QStringLiteral("8k.png"));
    ASSERT_TRUE(eightK.save(background));
    // The logical size is half the background's, so the drawing is scaled by 7680 / 3840 = 2 and
    // the stroke's point (70, 30) lands on (140, 60).
    const ToolRun large = runTool({content(), QStringLiteral("-o"), output(), QStringLiteral("--background"),
                                   background, QStringLiteral("--size"), QStringLiteral("3840x2160")});
    EXPECT_EQ(large.exitCode, 0) << large.err.toStdString();
    const QImage picture(output());
    EXPECT_EQ(picture.size(), QSize(7680, 4320));
    EXPECT_EQ(picture.pixel(140, 60), 0xFFFF0000); // the stroke, stretched twice
}

TEST_F(InkvaleRenderTest, HelpGoesToStandardOutput) {
    const ToolRun run = runTool({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(usage)) << run.out.toStdString();
    // Only the usage is looked for, so unrelated messages from the platform on standard error do
    // not fail the test.
    EXPECT_FALSE(run.err.contains(usage));
}

// A broken drawing is reported with the overlay's own line and no picture is written; a
// picture already there stays as it was.
TEST_F(InkvaleRenderTest, BrokenDrawingExitsWith1AndTheLoadersLine) {
    // Not a picture at all, so anything written over it would show in the byte comparison.
    const QByteArray earlier = "an earlier picture";
    const struct {
        const char* name;
        std::optional<QByteArray> bytes; // none: no such file
    } cases[] = {
        {"no such file", {}},
        {"not JSON", QByteArray("{\"strokes\": [")},
        {"not an object", QByteArray("[]")},
        {"one bad stroke", QByteArray(R"({"strokes":[{"points":[{"dx":1,"dy":2,"ts":3}],"color":"red"}]})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("broken.json"));
        // Clears the file of the previous case; the case without bytes depends on it being absent.
        QFile::remove(file);
        if (c.bytes)
            writeAll(file, *c.bytes);
        writeAll(output(), earlier);

        const ToolRun run = runTool({file, QStringLiteral("-o"), output()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(loadError)) << run.err.toStdString();
        QFile written(output());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), earlier);

        // The second run starts with no output file and shows that none is created, where the
        // first showed that an existing one is left alone.
        QFile::remove(output());
        EXPECT_EQ(runTool({file, QStringLiteral("-o"), output()}).exitCode, 1);
        EXPECT_FALSE(QFile::exists(output()));
    }
}

// Word for word the line the overlay logs when it cannot load the same file.
class RenderLoadLineTest : public StateFixture {};

// Loads one broken file twice, through the overlay's state and through the tool, and compares what
// each reports. The overlay's line is caught by the fixture's log capture and the tool's is read
// from its standard error.
TEST_F(RenderLoadLineTest, SameLineAsTheOverlaysLoad) {
    // Valid JSON with a single fault: px is a string where the drawing needs a number.
    const QByteArray broken =
        R"({"textElements":[{"text":"x","px":"left","py":1,"color":1,"fontSize":9,"ts":1}]})";
    // The content file sits in a subfolder that the fixture names but does not create.
    QDir().mkpath(QFileInfo(contentPath()).absolutePath());
    writeAll(contentPath(), broken);
    // Loading is a coroutine; waitFor runs the event loop until it ends, so the log is complete
    // before it is read.
    QCoro::waitFor(workspace->loadContent());
    ASSERT_EQ(log.lines().size(), 1);
    ASSERT_TRUE(log.lines().first().startsWith(loadError));

    const ToolRun run =
        runTool({contentPath(), QStringLiteral("-o"), dir.filePath(QStringLiteral("out.png"))});
    EXPECT_EQ(run.exitCode, 1);
    // Splitting first makes contains compare whole lines, so extra text around the message would
    // fail, while other lines on standard error are allowed.
    EXPECT_TRUE(run.err.split(QLatin1Char('\n')).contains(log.lines().first())) << run.err.toStdString();
}

// A missing file and one that is no picture must end alike, with the path named in the message.
TEST_F(InkvaleRenderTest, UnreadableBackgroundExitsWith1) {
    writeAll(path(QStringLiteral("not-a-picture.png")), "plain text, not a picture");
    for (const QString& background :
         {path(QStringLiteral("missing.png")), path(QStringLiteral("not-a-picture.png"))}) {
        SCOPED_TRACE(background.toStdString());
        const ToolRun run =
            runTool({content(), QStringLiteral("-o"), output(), QStringLiteral("--background"), background});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Error reading background image: ") + background))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(output()));
    }
}

// The picture is tiny in area and over by one pixel in width, so it is the length of a side that
// is refused and not the amount of memory.
TEST_F(InkvaleRenderTest, BackgroundLargerThanTheLimitIsRefused) {
    QImage wide(16385, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    const QString file = path(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(file));
    const ToolRun run =
        runTool({content(), QStringLiteral("-o"), output(), QStringLiteral("--background"), file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Error reading background image: ")))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(output()));
}

// One target lies beneath a plain file and the other is a folder. Neither can be opened for
// writing whoever runs the test, which could not be said of a folder made read-only.
TEST_F(InkvaleRenderTest, FailedWriteExitsWith1AndLeavesNothingBehind) {
    writeAll(path(QStringLiteral("plain-file")), "x");
    QDir().mkpath(path(QStringLiteral("a-folder")));
    // Listed after the set-up, so a temporary file left by a failed write would show as a
    // difference.
    const QStringList before = files();
    for (const QString& target :
         {path(QStringLiteral("plain-file/out.png")), path(QStringLiteral("a-folder"))}) {
        SCOPED_TRACE(target.toStdString());
        const ToolRun run = runTool({content(), QStringLiteral("-o"), target});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Error writing picture: ") + target))
            << run.err.toStdString();
        EXPECT_EQ(files(), before);
    }
}

// Names reach the file system as they are: nothing in them is run or expanded.
TEST_F(InkvaleRenderTest, FileNamesAreTakenLiterally) {
    // A shell would run the touch command and the backquotes, split the name at its spaces and
    // expand the star.
    const QString odd = path(QStringLiteral("-out $(touch pwned); `id` *.png"));
    const QString dashed = path(QStringLiteral("-drawing.json"));
    ASSERT_TRUE(QFile::copy(content(), dashed));
    // The double dash ends the options, and the name after it is taken as the drawing.
    const ToolRun run = runTool({QStringLiteral("-o"), odd, QStringLiteral("--"), dashed});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(QImage(odd).isNull());
    // Looked for in the folder and in the working directory, since the command names a relative
    // path and would create its file wherever the tool runs.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

// Without a platform chosen (and no display at all) it draws off screen.
TEST_F(InkvaleRenderTest, RunsWithoutADisplayWhateverPlatformTheSessionNames) {
    for (const char* platform : {"", "xcb", "wayland"}) {
        SCOPED_TRACE(platform);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All three must go, because the test program itself sets the offscreen platform and the
        // tool would inherit it.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        // The empty name stands for a session that sets no platform, so the variable stays absent
        // instead of being set to nothing.
        if (*platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        QFile::remove(output());
        const ToolRun run = runTool({content(), QStringLiteral("-o"), output()}, env);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(QImage(output()).size(), QSize(1920, 1080));
    }
}

} // namespace
} // namespace inkvale::test
