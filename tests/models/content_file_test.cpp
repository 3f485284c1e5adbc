// Keeping the drawing across restarts: what the saved file looks like, what loading it does
// to the state, and that no broken or hostile file changes anything.
#include "models/content_file.h"
#include "support/state_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace inkvale::test {
namespace {

// Log lines start with these and the reason follows. The wording must match what the state logs:
// if it drifts, the tests that expect no such line would pass without checking anything.
const QString loadError = QStringLiteral("Error loading drawing content: ");
const QString saveError = QStringLiteral("Error saving drawing content: ");

// EXPECT is used because gtest's ASSERT macros fit only void functions. A file that does not open
// records a failure and yields an empty array.
QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Makes the folder first, so a test can write the file before a save has created it. A failed
// ASSERT returns from this helper only, not from the test that called it.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The log keeps its lines through a test, so loops compare the counts before and after a step to
// see that it added exactly one line.
int countLinesStartingWith(const QStringList& lines, const QString& prefix) {
    int n = 0;
    for (const auto& l : lines)
        n += l.startsWith(prefix) ? 1 : 0;
    return n;
}

// Cuts the process's file size limit for as long as it lives, so that any write past
// the limit fails the way a full disk does.
class FileSizeLimit {
public:
    // Ignoring SIGXFSZ turns a write past the limit into an ordinary error (EFBIG); by default the
    // signal would end the test process. It is ignored before the limit drops, so there is no
    // moment when the default action could strike.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cut = m_old;
        // Just the soft limit is lowered. The hard one keeps its old value, because an
        // unprivileged process could not raise it again in the destructor. The limit covers the
        // whole process, worker threads included.
        cut.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cut);
    }
    // Undone with the limit first and the signal handler second, so that the old handler is not
    // back while the small limit still holds.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Works through the workspace, so the tests see the effects on document, history, whiteboard mode
// and log together. save() and load() wait for the coroutines; a test that acts in the middle of a
// load calls loadContent() itself.
class ContentFileTest : public StateFixture {
protected:
    void save() { QCoro::waitFor(workspace->saveContent()); }
    // As at start-up: the file, then a still for its privacy regions.
    void load() {
        QCoro::waitFor(workspace->loadContent());
        QCoro::waitFor(workspace->freezeLoadedRegions());
    }
    void expectFailedSaveKeepsPreviousFile(int moreStrokes);

    // A drawing with one of each kind of element, each at its own time.
    void drawOneOfEach() {
        // The text gets its id from the clock in milliseconds: the stroke starts at 1700000000000,
        // 7 ms pass, and the id is "1700000000007", which a test below looks for. The region
        // brings its own id "r1".
        drawStroke(DrawingTool::freehand, {{10, 10}, {20, 15}, {30, 12.5}});
        advanceMs(7);
        workspace->addTextElement(QStringLiteral("note"), {40, 50});
        advanceMs(7);
        workspace->document().addBlurRegion(BlurRegion{QStringLiteral("r1"), {5, 5, 60, 45}, {9}});
    }

    // The other files beside the content file: a failed save must leave none behind.
    QStringList filesBesideContent() const {
        // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
        // QDir::Files leaves out pipes and devices; the test on those lists them with QDir::System
        // instead.
        QStringList names =
            QDir(QFileInfo(contentPath()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QString::fromLatin1(ContentFile::fileName));
        return names;
    }
};

// ---------------------------------------------------------------------------------------
// Saving

TEST(ContentFileEncode, WritesOneCompactObjectWithKeysInFixedOrder) {
    // Times are held in microseconds and written in milliseconds: 3'000 becomes "ts":3 and 7'000
    // becomes 7. The colour 0xFFFF0000 is written as the plain number 4294901760.
    const Stroke stroke({{{1, 2}, 3'000}}, 0xFFFF0000, 4, StrokeCap::round, DrawingTool::line);
    const TextElement text("9", "hi", {5, 6}, 0xFF000000, 20, 7'000);
    const BlurRegion region{"8", {0, 1, 30, 40}, {12}};
    // Compared as bytes, since parsing would accept another key order or added spaces. Whole
    // coordinates keep a decimal part, so 1 appears as 1.0, while times, colours and caps are
    // whole numbers.
    EXPECT_EQ(ContentFile::encode({stroke}, {text}, {region}, true),
              QByteArray(R"({"strokes":[{"points":[{"dx":1.0,"dy":2.0,"ts":3}],"color":4294901760,)"
                         R"("strokeWidth":4.0,"strokeCap":1,"tool":"line"}],)"
                         R"("textElements":[{"id":"9","text":"hi","px":5.0,"py":6.0,"color":4278190080,)"
                         R"("fontSize":20.0,"ts":7}],)"
                         R"("blurRegions":[{"id":"8","left":0.0,"top":1.0,"right":30.0,"bottom":40.0,)"
                         R"("effect":{"sigma":12.0}}],"whiteboardMode":true})"));
    EXPECT_EQ(ContentFile::encode({}, {}, {}, false),
              QByteArray(R"({"strokes":[],"textElements":[],"blurRegions":[],"whiteboardMode":false})"));
}

TEST_F(ContentFileTest, SaveWritesTheDrawingCompactlyInKeyOrder) {
    drawOneOfEach();
    workspace->toggleWhiteboardMode(true);
    save();

    const QByteArray bytes = readAll(contentPath());
    EXPECT_FALSE(bytes.contains(' ') || bytes.contains('\n') || bytes.contains('\t')) << bytes.constData();
    EXPECT_TRUE(bytes.startsWith(R"({"strokes":[{"points":[{"dx":10.0,"dy":10.0,"ts":1700000000000})"))
        << bytes.constData();
    const qsizetype texts = bytes.indexOf(R"(],"textElements":[{"id":"1700000000007","text":"note")");
    const qsizetype regions = bytes.indexOf(R"(],"blurRegions":[{"id":"r1")");
    // indexOf gives -1 when nothing matches, so these two comparisons prove both that the keys are
    // there and that strokes, texts and regions come in that order.
    EXPECT_GT(texts, 0);
    EXPECT_GT(regions, texts);
    EXPECT_TRUE(bytes.endsWith(R"("effect":{"sigma":9.0}}],"whiteboardMode":true})")) << bytes.constData();
    EXPECT_FALSE(log.contains(saveError));
}

TEST_F(ContentFileTest, SaveCreatesTheMissingFolder) {
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(contentPath()).absolutePath()));
    drawOneOfEach();
    save();
    EXPECT_TRUE(QFileInfo(contentPath()).isFile());
    EXPECT_TRUE(filesBesideContent().isEmpty()) << filesBesideContent().join(' ').toStdString();
    EXPECT_FALSE(log.contains(saveError));
}

TEST_F(ContentFileTest, SaveThatCannotWriteLogsAndLeavesThePathAlone) {
    drawOneOfEach();
    const QString folder = QFileInfo(contentPath()).absolutePath();
    const struct {
        const char* name;
        std::function<void()> block;
        std::function<void()> check;
    } cases[] = {
        {"the path is a folder", [&] { QDir().mkpath(contentPath()); },
         [&] { EXPECT_TRUE(QFileInfo(contentPath()).isDir()); }},
        {"the parent is a file", [&] { writeAll(folder, "not a folder"); },
         [&] { EXPECT_EQ(readAll(folder), "not a folder"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case may have left a directory or a plain file at this path. One of the two
        // calls removes it, and the other does nothing.
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        c.block();
        const qsizetype before = countLinesStartingWith(log.lines(), saveError);
        save();
        EXPECT_EQ(countLinesStartingWith(log.lines(), saveError), before + 1)
            << log.lines().join('\n').toStdString();
        c.check();
    }
    EXPECT_EQ(state().document().strokes().size(), 1);
}

// Saves over a previous file while writes past that file's length fail, then checks that
// the previous file is still there, whole, with nothing left beside it.
void ContentFileTest::expectFailedSaveKeepsPreviousFile(int moreStrokes) {
    drawOneOfEach();
    save();
    const QByteArray previous = readAll(contentPath());
    ASSERT_FALSE(previous.isEmpty());

    for (int i = 0; i < moreStrokes; ++i)
        drawStroke(DrawingTool::line, {{0, 0}, {100.0 + i, 50}});
    {
        // The old length plus 16 bytes is too little for the new file, as even one more stroke
        // takes more than 16 bytes. The inner block lifts the limit right after the save, before
        // anything else has to write.
        const FileSizeLimit limit(rlim_t(previous.size()) + 16);
        save();
    }
    EXPECT_TRUE(log.contains(saveError)) << log.lines().join('\n').toStdString();
    // A save that wrote straight into the old file would have truncated it before the error
    // showed; the new text has to stay elsewhere until it is complete.
    EXPECT_EQ(readAll(contentPath()), previous);
    EXPECT_TRUE(filesBesideContent().isEmpty()) << filesBesideContent().join(' ').toStdString();
}

TEST_F(ContentFileTest, LargeSaveThatFailsMidwayKeepsThePreviousFile) {
    // Well past the file's write buffer, so the failure shows while the text is written.
    expectFailedSaveKeepsPreviousFile(200);
}

// A text that fits the file's write buffer only reaches the disk at the end of the save;
// a failure there must still cancel the save. Most drawings are this small.
TEST_F(ContentFileTest, SmallSaveThatFailsAtTheEndKeepsThePreviousFile) {
    expectFailedSaveKeepsPreviousFile(20);
}

// ---------------------------------------------------------------------------------------
// Loading

TEST_F(ContentFileTest, SavedDrawingLoadsBackIntoAFreshState) {
    drawOneOfEach();
    advanceMs(30);
    drawStroke(DrawingTool::highlighter, {{1, 1}, {2, 3}, {4, 9}});
    advanceMs(30);
    drawStroke(DrawingTool::arrow, {{0, 0}, {50, 50}});
    workspace->addTextElement(QStringLiteral("second \"text\" ✓"), {70.25, -3});
    workspace->document().addBlurRegion(BlurRegion{QStringLiteral("r2"), {100, 100, 180, 150}, {25}});
    workspace->toggleWhiteboardMode(true);
    ASSERT_TRUE(state().chrome().isWhiteboardMode());
    save();

    // Copies, not references: the state these lists come from is destroyed before they are
    // compared.
    const auto strokes = state().document().strokes();
    const auto texts = state().document().textElements();
    const auto regions = state().document().blurRegions();
    ASSERT_EQ(strokes.size(), 3);
    ASSERT_EQ(texts.size(), 2);
    ASSERT_EQ(regions.size(), 2);

    // The next start: a new state over the same file.
    workspace.reset();
    // The reset() before it matters: a plain assignment would build the new state while the old
    // one still existed.
    workspace = std::make_unique<MultiWorkspaceState>(environment());
    ASSERT_FALSE(state().chrome().isWhiteboardMode());
    load();

    ASSERT_EQ(state().document().strokes().size(), strokes.size());
    for (qsizetype i = 0; i < strokes.size(); ++i)
        EXPECT_TRUE(state().document().strokes()[i].hasSameValue(strokes[i])) << "stroke " << i;
    ASSERT_EQ(state().document().textElements().size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(state().document().textElements()[i].hasSameValue(texts[i])) << "text " << i;
    EXPECT_EQ(state().document().blurRegions(), regions);
    EXPECT_TRUE(state().chrome().isWhiteboardMode());
    EXPECT_TRUE(state().document().undoStack().isEmpty());
    EXPECT_TRUE(state().document().redoStack().isEmpty());
    // Regions came back, so they get a still of the desktop to blur.
    EXPECT_FALSE(state().stills().frozenBackground().isNull());
    EXPECT_FALSE(log.contains(loadError));
}

// A missing file is no error, unlike an empty one, which is among the bad files below: no line is
// logged, the version stays and loading does not create the file.
TEST_F(ContentFileTest, MissingFileChangesNothing) {
    drawStroke(DrawingTool::freehand, {{0, 0}, {10, 10}});
    const quint64 version = state().version();
    ASSERT_FALSE(QFileInfo::exists(contentPath()));
    load();
    EXPECT_EQ(state().document().strokes().size(), 1);
    EXPECT_EQ(state().document().undoStack().size(), 1);
    EXPECT_EQ(state().version(), version);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(contentPath()));
}

TEST_F(ContentFileTest, EmptyListsLoadAsAnEmptyDrawingAndClearTheHistory) {
    // A key that is absent or null counts as an empty list, while a value of another type, such as
    // "strokes":{}, is refused as a bad file.
    for (const char* file : {"{}", R"({"strokes":null,"textElements":null,"blurRegions":null})",
                             R"({"strokes":[],"textElements":[],"blurRegions":[],"whiteboardMode":false})"}) {
        SCOPED_TRACE(file);
        drawOneOfEach();
        drawStroke(DrawingTool::line, {{0, 0}, {9, 9}});
        // Takes back the line and keeps the earlier steps, so both the undo and the redo stack
        // have something that the load must clear.
        workspace->document().undo();
        ASSERT_FALSE(state().document().undoStack().isEmpty());
        ASSERT_FALSE(state().document().redoStack().isEmpty());
        writeAll(contentPath(), file);

        load();
        EXPECT_TRUE(state().document().strokes().isEmpty());
        EXPECT_TRUE(state().document().textElements().isEmpty());
        EXPECT_TRUE(state().document().blurRegions().isEmpty());
        EXPECT_TRUE(state().document().undoStack().isEmpty());
        EXPECT_TRUE(state().document().redoStack().isEmpty());
        // Nothing left to undo into: the loaded drawing is where history starts.
        workspace->document().undo();
        EXPECT_TRUE(state().document().strokes().isEmpty());
    }
    EXPECT_FALSE(log.contains(loadError));
}

TEST_F(ContentFileTest, WhatIsDrawnWhileTheFileIsReadStaysAboveTheLoadedDrawing) {
    drawStroke(DrawingTool::freehand, {{1, 1}, {5, 5}});
    drawStroke(DrawingTool::line, {{0, 0}, {9, 9}});
    save();
    const QList<Stroke> saved = state().document().strokes();
    workspace->clearAll();

    // The file is read on a worker thread; a stroke comes in meanwhile.
    QCoro::Task<> loading = workspace->loadContent();
    // A QCoro task starts running when it is created, so the load is already under way here, but
    // the state is not to change until waitFor() below. The stroke that follows therefore falls
    // inside the load.
    EXPECT_TRUE(state().document().strokes().isEmpty()) << "the call returns before the file is read";
    drawStroke(DrawingTool::arrow, {{20, 20}, {40, 40}});
    QCoro::waitFor(std::move(loading));
    const QList<Stroke> strokes = state().document().strokes();
    ASSERT_EQ(strokes.size(), 3);
    EXPECT_TRUE(strokes[0].hasSameValue(saved[0]));
    EXPECT_TRUE(strokes[1].hasSameValue(saved[1]));
    EXPECT_EQ(strokes[2].tool(), DrawingTool::arrow) << "the new stroke on top";
    workspace->document().undo();
    EXPECT_EQ(state().document().strokes().size(), 2) << "its history stays: undo takes it back alone";

    // Nothing drawn meanwhile: the file's drawing replaces what there was, history and all.
    load();
    EXPECT_EQ(state().document().strokes().size(), 2);
    EXPECT_TRUE(state().document().undoStack().isEmpty());

    // Drawn and cleared while the file is read: the clear's undo and redo leave the loaded
    // drawing alone.
    workspace->clearAll();
    loading = workspace->loadContent();
    drawStroke(DrawingTool::arrow, {{20, 20}, {40, 40}});
    workspace->clearAll();
    QCoro::waitFor(std::move(loading));
    ASSERT_EQ(state().document().strokes().size(), 2);
    // Undo brings the arrow back, redo clears it again, undo brings it back once more: 3, 2, 3
    // strokes. A clear that put back the whole list as it was when cleared would lose the two
    // loaded strokes.
    workspace->document().undo();
    workspace->document().redo();
    workspace->document().undo();
    ASSERT_EQ(state().document().strokes().size(), 3);
    EXPECT_TRUE(state().document().strokes()[0].hasSameValue(saved[0]));
    EXPECT_EQ(state().document().strokes()[2].tool(), DrawingTool::arrow);
}

// A step that names a stroke by its position names it above the loaded drawing: erased while
// the file is read, a stroke comes back where it was, over the drawing and under the next one.
TEST_F(ContentFileTest, AStrokeErasedWhileTheFileIsReadComesBackWhereItWas) {
    drawStroke(DrawingTool::freehand, {{1, 1}, {5, 5}});
    drawStroke(DrawingTool::line, {{0, 0}, {9, 9}});
    save();
    workspace->clearAll();

    QCoro::Task<> loading = workspace->loadContent();
    drawStroke(DrawingTool::arrow, {{100, 100}, {140, 100}});
    drawStroke(DrawingTool::rectangle, {{200, 200}, {240, 240}});
    // Hits the arrow in the middle of its line from (100, 100) to (140, 100), well away from the
    // rectangle, which starts at (200, 200).
    workspace->document().eraseAt({120, 100});
    ASSERT_EQ(state().document().strokes().size(), 1);
    QCoro::waitFor(std::move(loading));
    ASSERT_EQ(state().document().strokes().size(), 3);
    // The erase happened at position 0, when no loaded stroke was there. With two loaded strokes
    // now below, the arrow has to return at 0 + 2 = 2 and push the rectangle to 3.
    workspace->document().undo();
    const QList<Stroke> strokes = state().document().strokes();
    ASSERT_EQ(strokes.size(), 4);
    EXPECT_EQ(strokes[2].tool(), DrawingTool::arrow) << "above the loaded drawing";
    EXPECT_EQ(strokes[3].tool(), DrawingTool::rectangle);
}

TEST_F(ContentFileTest, WhiteboardIsTurnedOnOnlyByExactlyTrue) {
    // The file can turn the mode on but not off: with it on before, a false or missing field
    // leaves it on. Text, numbers and null do not count as true, nor do they make the file a bad
    // one.
    const struct {
        bool whiteboardBefore;
        const char* field;
        bool expected;
    } cases[] = {
        {false, R"(,"whiteboardMode":true)", true},
        {true, R"(,"whiteboardMode":false)", true},
        {false, R"(,"whiteboardMode":false)", false},
        {true, "", true},
        {false, "", false},
        {false, R"(,"whiteboardMode":"true")", false},
        {false, R"(,"whiteboardMode":1)", false},
        {false, R"(,"whiteboardMode":null)", false},
    };
    for (const auto& c : cases) {
        const QByteArray file = QByteArray(R"({"strokes":[])") + c.field + "}";
        SCOPED_TRACE(file.constData());
        // toggleWhiteboardMode() flips the mode in both directions here, so its argument is not
        // the wanted state; the ASSERT after it confirms that the case starts as described.
        if (state().chrome().isWhiteboardMode() != c.whiteboardBefore)
            workspace->toggleWhiteboardMode(true);
        ASSERT_EQ(state().chrome().isWhiteboardMode(), c.whiteboardBefore);
        writeAll(contentPath(), file);
        load();
        EXPECT_EQ(state().chrome().isWhiteboardMode(), c.expected);
    }
    EXPECT_FALSE(log.contains(loadError));
}

// ---------------------------------------------------------------------------------------
// Files that must change nothing

struct BadFile {
    // Ends up in the test's name, where gtest takes only letters, digits and underscores, and must
    // differ from the other names.
    std::string name;
    QByteArray bytes;
};

void PrintTo(const BadFile& f, std::ostream* os) {
    *os << f.name;
}

// The text goes in unchecked, so a case can pass any JSON value for the list. The other two lists
// are valid and empty, which leaves the strokes as the reason for a refusal.
QByteArray withStrokes(const char* strokes) {
    return QByteArray(R"({"strokes":)") + strokes + R"(,"textElements":[],"blurRegions":[]})";
}

constexpr const char* goodStroke =
    R"({"points":[{"dx":1,"dy":2,"ts":3}],"color":4294901760,"strokeWidth":4,"strokeCap":1,"tool":"line"})";
constexpr const char* goodText = R"({"id":"9","text":"hi","px":5,"py":6,"color":0,"fontSize":20,"ts":7})";

QByteArray strokeWith(const char* replaceFrom, const char* replaceTo) {
    QByteArray s(goodStroke);
    // A search text that no longer occurs would leave a good stroke, which then loads and makes
    // the case fail for a misleading reason; this names the text instead.
    EXPECT_TRUE(s.contains(replaceFrom)) << replaceFrom;
    s.replace(replaceFrom, replaceTo);
    return withStrokes(("[" + s + "]").constData());
}

QByteArray textsWith(const QByteArray& text) {
    return QByteArray(R"({"strokes":[],"textElements":[)") + text + R"(],"blurRegions":[]})";
}

QByteArray regionsWith(const char* region) {
    return QByteArray(R"({"strokes":[],"textElements":[],"blurRegions":[)") + region + "]}";
}

std::vector<BadFile> badFiles() {
    QByteArray random(4096, '\0');
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(20240601);
    for (char& b : random)
        b = char(rng.bounded(256));
    // The brackets match, so the syntax is right and the depth is what must be refused. A parser
    // that recursed once per level without a limit could run out of stack at 100'000 levels.
    const QByteArray deep = QByteArray(100'000, '[') + QByteArray(100'000, ']');

    // The third stroke has no strokeWidth, strokeCap or tool. Around it are two good strokes, a
    // good text and whiteboard mode on, so a loader that applied elements as it read them would
    // leave traces that ChangesNothing finds.
    QByteArray oneBadStroke = QByteArray(R"({"strokes":[)") + goodStroke + "," + goodStroke +
                              R"(,{"points":[],"color":0}],"textElements":[)" + goodText +
                              R"(],"blurRegions":[],"whiteboardMode":true})";

    // NulBytes gives its length, since a C string of NULs would end at once. In
    // DeeplyNestedObjects 50'000 braces each turn into {"a":, so the objects nest and are never
    // closed.
    return {
        {"EmptyFile", ""},
        {"OnlySpaces", "   \n"},
        {"MalformedJson", R"({"strokes":[,]})"},
        {"TrailingGarbage", R"({"strokes":[]} x)"},
        {"TwoObjects", "{}{}"},
        {"RandomBytes", random},
        {"NulBytes", QByteArray(64, '\0')},
        {"TopLevelArray", "[]"},
        {"TopLevelString", R"("strokes")"},
        {"TopLevelNull", "null"},
        {"TopLevelNumber", "42"},
        {"StrokesNotAnArray", R"({"strokes":{}})"},
        {"StrokesAString", R"({"strokes":"[]"})"},
        {"TextElementsNotAnArray", R"({"textElements":1})"},
        {"BlurRegionsNotAnArray", R"({"blurRegions":true})"},
        {"StrokeEntryNotAnObject", withStrokes("[1]")},
        {"StrokeEntryNull", withStrokes("[null]")},
        {"TextEntryNotAnObject", textsWith("[]")},
        {"RegionEntryNotAnObject", regionsWith(R"("r1")")},
        {"OneBadStrokeAmongGoodOnes", oneBadStroke},
        {"PointsNotAnArray", strokeWith(R"([{"dx":1,"dy":2,"ts":3}])", R"({"dx":1,"dy":2,"ts":3})")},
        {"PointNotAnObject", strokeWith(R"({"dx":1,"dy":2,"ts":3})", "[1,2,3]")},
        {"DxAString", strokeWith(R"("dx":1)", R"("dx":"1")")},
        {"ColorAFraction", strokeWith("4294901760", "1.5")},
        {"ColorAString", strokeWith("4294901760", R"("red")")},
        {"StrokeCap3", strokeWith(R"("strokeCap":1)", R"("strokeCap":3)")},
        {"StrokeCapMinus1", strokeWith(R"("strokeCap":1)", R"("strokeCap":-1)")},
        {"Ts1e300", strokeWith(R"("ts":3)", R"("ts":1e300)")},
        {"TsFractional", strokeWith(R"("ts":3)", R"("ts":3.5)")},
        {"TsPastTheTimeRange", strokeWith(R"("ts":3)", R"("ts":8640000000000001)")},
        {"MissingStrokeWidth", strokeWith(R"("strokeWidth":4,)", "")},
        {"TextIdANumber", textsWith(QByteArray(goodText).replace(R"("id":"9")", R"("id":9)"))},
        {"TextMissingFontSize", textsWith(QByteArray(goodText).replace(R"("fontSize":20,)", ""))},
        {"RegionEffectNotAnObject",
         regionsWith(R"({"id":"r","left":0,"top":0,"right":50,"bottom":50,"effect":[15]})")},
        {"RegionSigmaAString",
         regionsWith(R"({"id":"r","left":0,"top":0,"right":50,"bottom":50,"effect":{"sigma":"15"}})")},
        {"RegionMissingRight", regionsWith(R"({"id":"r","left":0,"top":0,"bottom":50})")},
        {"DeeplyNestedArrays", QByteArray(R"({"strokes":)") + deep + "}"},
        {"DeeplyNestedUnclosed", QByteArray(1'000'000, '[')},
        {"DeeplyNestedObjects",
         QByteArray(R"({"strokes":)") + QByteArray(50'000, '{').replace("{", R"({"a":)")},
        {"InvalidUtf8InAString", textsWith(QByteArray(goodText).replace("hi", "h\xff\xfe"))},
    };
}

// WithParamInterface and not TestWithParam, because the fixture already derives from gtest's Test
// class and a second copy of that base would make it ambiguous.
class ContentFileBadInput : public ContentFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ContentFileBadInput, ChangesNothing) {
    drawStroke(DrawingTool::freehand, {{0, 0}, {10, 10}});
    const Stroke stroke = state().document().strokes().first();
    const quint64 version = state().version();
    writeAll(contentPath(), GetParam().bytes);

    load();

    ASSERT_EQ(state().document().strokes().size(), 1);
    // Same object, not just equal value, and the same version below: the load must refuse the file
    // before it touches the state, not rebuild the state afterwards.
    EXPECT_TRUE(state().document().strokes().first().isSameObject(stroke));
    EXPECT_TRUE(state().document().textElements().isEmpty());
    EXPECT_TRUE(state().document().blurRegions().isEmpty());
    EXPECT_EQ(state().document().undoStack().size(), 1);
    EXPECT_FALSE(state().chrome().isWhiteboardMode());
    EXPECT_EQ(state().version(), version);
    EXPECT_EQ(countLinesStartingWith(log.lines(), loadError), 1) << log.lines().join('\n').toStdString();
    EXPECT_EQ(readAll(contentPath()), GetParam().bytes);

    // The state still works afterwards.
    workspace->document().undo();
    EXPECT_TRUE(state().document().strokes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ContentFile, ContentFileBadInput, ::testing::ValuesIn(badFiles()),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST_F(ContentFileTest, TruncatedSaveChangesNothing) {
    drawOneOfEach();
    workspace->toggleWhiteboardMode(true);
    save();
    const QByteArray full = readAll(contentPath());
    const auto strokes = state().document().strokes();
    const auto texts = state().document().textElements();
    const auto regions = state().document().blurRegions();
    const auto undoDepth = state().document().undoStack().size();

    // Every proper prefix of a real file, from empty to one byte short.
    for (qsizetype cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(full.left(cut).constData());
        // The last byte of a save is the brace that closes the object, so each shorter prefix is
        // incomplete JSON and has to be refused whole.
        writeAll(contentPath(), full.left(cut));
        const qsizetype errors = countLinesStartingWith(log.lines(), loadError);
        load();
        ASSERT_EQ(countLinesStartingWith(log.lines(), loadError), errors + 1);
        ASSERT_EQ(state().document().strokes().size(), 1);
        EXPECT_TRUE(state().document().strokes().first().isSameObject(strokes.first()));
        EXPECT_TRUE(state().document().textElements().first().isSameObject(texts.first()));
        EXPECT_EQ(state().document().blurRegions(), regions);
        EXPECT_EQ(state().document().undoStack().size(), undoDepth);
    }

    // The whole file does load, so the loop above would have seen a change.
    writeAll(contentPath(), full);
    load();
    // The empty undo stack is the sign that this load took effect; the count of strokes is 1 with
    // or without it.
    EXPECT_TRUE(state().document().undoStack().isEmpty());
    EXPECT_EQ(state().document().strokes().size(), 1);
}

TEST_F(ContentFileTest, TextsWithoutAnIdGetIdsNoOtherElementHas) {
    // New ids come from the clock in milliseconds, and the file already uses both the current one
    // (the third text) and the next one (the region). A loader that numbered as it read would give
    // the first text an id that comes up later in the file.
    const QString now = QString::number(nowUs / 1000);
    const QString next = QString::number(nowUs / 1000 + 1);
    const QByteArray text = R"({"text":"a","px":1,"py":2,"color":4294901760,"fontSize":20,"ts":5})";
    const QByteArray file = R"({"strokes":[],"textElements":[)" + text + "," + text + "," + R"({"id":")" +
                            now.toUtf8() + R"(","text":"b","px":1,"py":2,"color":1,"fontSize":20,"ts":5},)" +
                            text + R"(],"blurRegions":[{"id":")" + next.toUtf8() +
                            R"(","left":0,"top":0,"right":50,"bottom":50,"effect":{"sigma":15}}]})";
    writeAll(contentPath(), file);

    load();

    ASSERT_EQ(state().document().textElements().size(), 4);
    // Starts with the region's id; four texts with ids of their own then make 5. A duplicate would
    // be dropped by the set and give less.
    QSet<QString> ids{next};
    for (const TextElement& t : state().document().textElements())
        ids.insert(t.id());
    EXPECT_EQ(ids.size(), 5) << "every text and the region have ids of their own";
    EXPECT_EQ(state().document().textElements()[2].id(), now) << "a stored id is kept";
    bool allNumbers = true;
    for (const TextElement& t : state().document().textElements())
        t.id().toLongLong(&allNumbers);
    EXPECT_TRUE(allNumbers);
}

TEST_F(ContentFileTest, AnUnreadableFileIsMovedAsideBeforeTheNextSave) {
    const QByteArray broken = R"({"strokes":[{"points":[)";
    writeAll(contentPath(), broken);
    load();
    drawStroke(DrawingTool::freehand, {{0, 0}, {10, 10}});

    save();

    const QStringList beside = filesBesideContent();
    ASSERT_EQ(beside.size(), 1) << beside.join(' ').toStdString();
    EXPECT_TRUE(beside[0].startsWith(QStringLiteral("drawing_content.json.unreadable-")));
    const QString aside = QFileInfo(contentPath()).absolutePath() + '/' + beside[0];
    EXPECT_EQ(readAll(aside), broken) << "the unreadable file is kept as it was";
    EXPECT_TRUE(log.contains(QStringLiteral("Kept the unreadable drawing file aside as: ") + aside));

    // The new save is a good file, and later saves replace it as usual.
    save();
    // Cleared before loading, so the stroke counted next has to come from the new file.
    workspace->clearAll();
    load();
    EXPECT_EQ(state().document().strokes().size(), 1);
    EXPECT_EQ(filesBesideContent().size(), 1);
}

TEST_F(ContentFileTest, AnUnreadableFileThatCannotBeMovedIsNotOverwritten) {
    // A name so long that no longer name fits beside it: the rename fails, whoever runs the test.
    DrawingStateEnvironment env;
    // The name is 240 + 5 = 245 characters, which fits the 255 bytes that common Linux file
    // systems allow. Adding ".unreadable-" makes it at least 257, so the rename must fail.
    env.contentFilePath = dir.filePath(QString(240, QLatin1Char('d')) + QStringLiteral(".json"));
    MultiWorkspaceState other(std::move(env));
    const QByteArray broken = "not json";
    writeAll(other.drawingState().document().contentFilePath(), broken);
    QCoro::waitFor(other.loadContent());
    other.setTool(DrawingTool::freehand);
    other.startStroke({0, 0});
    other.endStroke();

    QCoro::waitFor(other.saveContent());

    // Faced with losing the old bytes or not saving the new drawing, the save gives up and says so
    // in the log.
    EXPECT_EQ(readAll(other.drawingState().document().contentFilePath()), broken);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Drawing not saved, the unreadable drawing file could not be moved aside: ") +
        other.drawingState().document().contentFilePath()));
}

TEST_F(ContentFileTest, OversizedFileIsRefusedWithoutReadingIt) {
    drawStroke(DrawingTool::freehand, {{0, 0}, {10, 10}});
    const quint64 version = state().version();
    // Sparse: no disk and no time spent writing it.
    const qint64 size = ContentFile::maxFileBytes + 1;
    writeAll(contentPath(), R"({"strokes":[)");
    // The size is one byte past the limit. resize() extends the file beyond the few bytes written,
    // and the added part reads as zeros.
    ASSERT_TRUE(QFile::resize(contentPath(), size));

    load();

    EXPECT_TRUE(log.contains(loadError)) << log.lines().join('\n').toStdString();
    EXPECT_EQ(state().document().strokes().size(), 1);
    EXPECT_EQ(state().document().undoStack().size(), 1);
    EXPECT_EQ(state().version(), version);
    EXPECT_EQ(QFileInfo(contentPath()).size(), size);
}

// Not a file at all: a named pipe would block the start for good, a link to a device never
// ends. Refused at once, kept aside at the next save, and that save goes ahead.
TEST_F(ContentFileTest, APipeOrADeviceIsRefusedAtOnceAndKeptAsideBeforeTheNextSave) {
    const QByteArray native = QFile::encodeName(contentPath());
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"a named pipe", [&] { return ::mkfifo(native.constData(), 0600) == 0; }},
        {"a link to /dev/zero", [&] { return QFile::link(QStringLiteral("/dev/zero"), contentPath()); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Starts from an empty folder, so that the count of files kept aside is 1 for this case
        // alone. mkpath() then makes it again, because neither mkfifo() nor link() creates
        // folders.
        QDir(QFileInfo(contentPath()).absolutePath()).removeRecursively();
        QDir().mkpath(QFileInfo(contentPath()).absolutePath());
        ASSERT_TRUE(make());
        QElapsedTimer clock;
        clock.start();
        load();
        // Opening a pipe that has no writer blocks, so a load that did so would hang and not get
        // this far; the limit of one second catches a long read from the device.
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_TRUE(log.contains(loadError + QStringLiteral("it is a ")))
            << log.lines().join('\n').toStdString();
        drawStroke(DrawingTool::freehand, {{0, 0}, {10, 10}});
        save();
        EXPECT_TRUE(QFileInfo(contentPath()).isFile() && !QFileInfo(contentPath()).isSymLink());
        // QDir::System is needed because a pipe or a link to a device is not listed as an ordinary
        // file, and filesBesideContent() would miss it.
        EXPECT_EQ(QDir(QFileInfo(contentPath()).absolutePath())
                      .entryList({QStringLiteral("drawing_content.json.unreadable-*")}, QDir::System)
                      .size(),
                  1);
        workspace->clearAll();
    }
}

// A link is followed where it leads to a folder that exists; one that leads nowhere would fail
// every save, so the drawing takes its place and the log says so.
TEST_F(ContentFileTest, ALinkIsFollowedWhereItLeadsAndReplacedWhereItLeadsNowhere) {
    const QString elsewhere = dir.filePath(QStringLiteral("synced/drawing.json"));
    QDir().mkpath(QFileInfo(elsewhere).absolutePath());
    QDir().mkpath(QFileInfo(contentPath()).absolutePath());
    ASSERT_TRUE(QFile::link(elsewhere, contentPath())); // dangling, but its folder is there
    drawStroke(DrawingTool::freehand, {{0, 0}, {10, 10}});
    save();
    // The text has to end up at the far end of the link; a save that renamed its new file onto the
    // link would have replaced it.
    EXPECT_TRUE(QFileInfo(contentPath()).isSymLink()) << "the user's link stays";
    EXPECT_TRUE(QFileInfo(elsewhere).isFile());

    QFile::remove(contentPath());
    const QString nowhere = dir.filePath(QStringLiteral("unmounted/drive/drawing.json"));
    ASSERT_TRUE(QFile::link(nowhere, contentPath()));
    // Nothing creates "unmounted/drive", so the target cannot be written. The save still counts as
    // successful, without saveError, because the drawing takes the link's place.
    save();
    EXPECT_FALSE(log.contains(saveError)) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("The drawing file was a link to a folder that does not exist (") +
                             nowhere + QStringLiteral("), so the drawing is saved in its place: ") +
                             contentPath()));
    EXPECT_FALSE(QFileInfo(contentPath()).isSymLink());
    workspace->clearAll();
    load();
    EXPECT_EQ(state().document().strokes().size(), 1);
}

} // namespace
} // namespace inkvale::test
