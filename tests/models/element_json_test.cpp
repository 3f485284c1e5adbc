// The stored forms of the drawing elements: exact written text, reading rules, and the
// objects that must be refused as a whole.
#include "base/json_read.h"
#include "models/blur_region.h"
#include "models/drawing_point.h"
#include "models/privacy_effect.h"
#include "models/stroke.h"
#include "models/text_element.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace inkvale::test {
namespace {

constexpr qint64 someTimeUs = 1'700'000'000'123'456LL; // 1700000000123 ms and 456 µs
// As a decimal this is 255 * 16777216 + 255 * 65536 = 4294901760, the number in the expected texts
// below. It does not fit a signed 32-bit integer, so colours have to be written and read as wider
// or unsigned values.
constexpr QRgb opaqueRed = 0xFFFF0000;

// Turns a test's text into an object and reports text that is not valid JSON. It uses EXPECT
// because ASSERT works only in functions that return void; after a failure the caller gets an
// empty object and goes on.
QJsonObject parse(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.constData();
    EXPECT_TRUE(doc.isObject()) << text.constData();
    return doc.object();
}

QJsonObject parse(const char* text) {
    // The explicit QByteArray selects the other overload. Passing text on unchanged would call
    // this function again without end.
    return parse(QByteArray(text));
}

// Builds the stroke the writing, round-trip and paint tests share. The points lie 16 ms apart, so
// the stored times are ...123 and ...139, and the negative, fractional y of the second point puts
// sign and fraction to the test. The width is fixed at 4.
Stroke twoPointStroke(DrawingTool tool, QRgb color = opaqueRed, StrokeCap cap = StrokeCap::round,
                      std::optional<double> blurIntensity = std::nullopt) {
    return Stroke({{{1.5, 2.0}, someTimeUs}, {{10.0, -4.25}, someTimeUs + 16'000}}, color, 4.0, cap, tool,
                  blurIntensity);
}

// ---------------------------------------------------------------------------------------
// Writing

TEST(ElementJsonWrite, WritesCompactObjectsWithKeysInFixedOrder) {
    // The expected texts pin the stored form byte for byte. Whole doubles keep their ".0",
    // integers such as ts, color and strokeCap have none, and an absent blur intensity leaves out
    // its key instead of writing null. The key order is part of it: QJsonObject sorts its keys, so
    // "points" before "color" could not come from there.
    const struct {
        const char* name;
        QByteArray written;
        const char* expected;
    } cases[] = {
        {"point", DrawingPoint{{1.5, 2.0}, someTimeUs}.toJson(), R"({"dx":1.5,"dy":2.0,"ts":1700000000123})"},
        {"stroke without blur intensity", twoPointStroke(DrawingTool::highlighter).toJson(),
         R"({"points":[{"dx":1.5,"dy":2.0,"ts":1700000000123},{"dx":10.0,"dy":-4.25,"ts":1700000000139}],)"
         R"("color":4294901760,"strokeWidth":4.0,"strokeCap":1,"tool":"highlighter"})"},
        {"stroke with blur intensity",
         twoPointStroke(DrawingTool::laserPointer, 0x80123456, StrokeCap::square, 7.25).toJson(),
         R"({"points":[{"dx":1.5,"dy":2.0,"ts":1700000000123},{"dx":10.0,"dy":-4.25,"ts":1700000000139}],)"
         R"("color":2148676694,"strokeWidth":4.0,"strokeCap":2,"tool":"laserPointer","blurIntensity":7.25})"},
        {"text element",
         TextElement("1700000000123", "Say \"hi\"", {10.0, 20.5}, 0xFF0000FF, 24.0, someTimeUs).toJson(),
         R"({"id":"1700000000123","text":"Say \"hi\"","px":10.0,"py":20.5,"color":4278190335,)"
         R"("fontSize":24.0,"ts":1700000000123})"},
        {"privacy region", BlurRegion{"r1", {1.0, 2.0, 30.5, 40.0}, {}}.toJson(),
         R"({"id":"r1","left":1.0,"top":2.0,"right":30.5,"bottom":40.0,"effect":{"sigma":15.0}})"},
        {"privacy effect", PrivacyEffect{7.5}.toJson(), R"({"sigma":7.5})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares bytes, not parsed objects, so a changed key order or 4 in place of 4.0 fails
        // even though a JSON reader would see no difference.
        EXPECT_EQ(c.written, QByteArray(c.expected));
    }
}

TEST(ElementJsonWrite, TimesAreFlooredToTheMillisecond) {
    // The negative rows tell flooring from C++ division, which rounds toward zero: -1 / 1000 is 0,
    // but the stored value must be -1, and -1001 must give -2 and not -1. Exact multiples such as
    // -1000 and -2000 must not be pushed down a further step.
    const struct {
        qint64 micros;
        qint64 millis;
    } cases[] = {
        {someTimeUs, 1'700'000'000'123LL},
        {0, 0},
        {999, 0},
        {1000, 1},
        {-1, -1},
        {-1000, -1},
        {-1001, -2},
        {-1500, -2},
        {-2000, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.micros);
        const QJsonObject point = parse(DrawingPoint{{0, 0}, c.micros}.toJson());
        EXPECT_EQ(point.value("ts").toInteger(), c.millis);
        // Reading multiplies by 1000, so the part below a millisecond is gone for good: -1500 is
        // stored as -2 and comes back as -2000.
        EXPECT_EQ(DrawingPoint::fromJson(point).timestampUs, c.millis * 1000);

        // Text elements are checked beside points because both must follow the same rule for
        // negative times.
        const TextElement text("a", "a", {0, 0}, opaqueRed, 16, c.micros);
        EXPECT_EQ(parse(text.toJson()).value("ts").toInteger(), c.millis);
    }
}

// ---------------------------------------------------------------------------------------
// Reading back what was written

TEST(ElementJsonRoundTrip, EveryElementReadsBackAsWritten) {
    // Goes through each combination of tool, cap and optional blur intensity, so a tool added to
    // allDrawingTools() is covered here without a change to the test. The colour has four
    // different channel values, 127, 0, 255 and 128, so swapped channels would show.
    for (DrawingTool tool : allDrawingTools()) {
        for (StrokeCap cap : {StrokeCap::butt, StrokeCap::round, StrokeCap::square}) {
            for (std::optional<double> blur : {std::optional<double>(), std::optional<double>(0.125)}) {
                const Stroke stroke = twoPointStroke(tool, 0x7F00FF80, cap, blur);
                SCOPED_TRACE(stroke.toJson().constData());
                const Stroke back = Stroke::fromJson(parse(stroke.toJson()));
                // The in-memory times carry microseconds; the stored form keeps milliseconds.
                const Stroke expected = stroke.copyWith(
                    {.points = QList<DrawingPoint>{{{1.5, 2.0}, 1'700'000'000'123'000LL},
                                                   {{10.0, -4.25}, 1'700'000'000'139'000LL}}});
                // Compared with a copy whose times are already cut to milliseconds, since 123456
                // µs comes back as 123000. Value comparison is needed here, as the stroke read
                // back is a separate object.
                EXPECT_TRUE(back.hasSameValue(expected));
                // Writing the result again must give the same bytes, so a drawing that is loaded
                // and saved repeatedly does not drift.
                EXPECT_EQ(back.toJson(), stroke.toJson());
            }
        }
    }

    // Escapes, control characters, text outside the basic plane and a lone surrogate half
    // (which UTF-8 cannot hold) all come back as they were.
    const QString awkward = QStringLiteral("Ünïcode \\ \" / \t\r\n ✓ 😀") + QChar(0x0001) + QChar(0x001F) +
                            QChar(0x0000) + QChar(0xD83D) + QStringLiteral("x") + QChar(0xDE00);
    // The time is a whole 1000 ms and y lies exactly on the position limit of 1e6, so neither
    // rounding nor limiting may change anything and the plain value comparison below can hold. The
    // 5 passed to fromJson goes unused, because an id is present.
    const TextElement text("42", awkward, {-3.5, 1e6}, 0x01020304, 72.0, 1'000'000);
    const TextElement back = TextElement::fromJson(parse(text.toJson()), 5);
    EXPECT_EQ(back.text(), awkward);
    EXPECT_TRUE(back.hasSameValue(text));

    // Every digit of a position within reach comes back (positions past it are brought within,
    // below).
    for (double x : {0.1, -0.0, 1e-300, 999999.99999999988, 123456.789123456789, 5e-324}) {
        SCOPED_TRACE(x);
        const DrawingPoint p = DrawingPoint::fromJson(parse(DrawingPoint{{x, -x}, 0}.toJson()));
        // Exact comparison on purpose: a writer that used fewer digits would come close but fail
        // here. The sign of zero is outside this check, since -0.0 equals 0.0.
        EXPECT_EQ(p.position.x(), x);
        EXPECT_EQ(p.position.y(), -x);
    }

    // Takes in a negative edge, a fractional one and a sigma other than the default, so an edge
    // mixed up with another or an effect not read would break the equality.
    const BlurRegion region{"1700000000999", {-10.5, 0.25, 99.0, 1e4}, {3.75}};
    EXPECT_EQ(BlurRegion::fromJson(parse(region.toJson())), region);
}

TEST(ElementJsonRead, ColourIsSplitIntoChannelsAndWrittenBackAsTheSameInteger) {
    // The numbers here have no decimal point, unlike the ones the writer makes: "dx":0 and
    // "strokeWidth":2 must be read as doubles all the same.
    const Stroke stroke = Stroke::fromJson(parse(R"({"points":[{"dx":0,"dy":0,"ts":0}],"color":4294901760,)"
                                                 R"("strokeWidth":2,"strokeCap":1,"tool":"line"})"));
    EXPECT_EQ(stroke.color(), opaqueRed);
    EXPECT_EQ(qAlpha(stroke.color()), 255);
    EXPECT_EQ(qRed(stroke.color()), 255);
    EXPECT_EQ(qGreen(stroke.color()), 0);
    EXPECT_EQ(qBlue(stroke.color()), 0);
    // toInteger is needed because the value is above the largest int, for which QJsonValue::toInt
    // would return its default.
    EXPECT_EQ(parse(stroke.toJson()).value("color").toInteger(), 4294901760LL);

    const TextElement text = TextElement::fromJson(
        parse(R"({"id":"1","text":"t","px":0,"py":0,"color":4294901760,"fontSize":16,"ts":0})"), 0);
    EXPECT_EQ(text.color(), opaqueRed);
    EXPECT_EQ(parse(text.toJson()).value("color").toInteger(), 4294901760LL);
}

TEST(ElementJsonRead, ToolNameThatNamesNoMemberGivesFreehand) {
    // Matching is by exact name, so "Highlighter" with a capital is unknown. An unknown or missing
    // name gives freehand and does not reject the stroke, whereas a strokeCap out of range does
    // (see badObjects).
    const struct {
        const char* toolField; // inserted as is, empty for no key
        DrawingTool expected;
    } cases[] = {
        {R"(,"tool":"highlighter")", DrawingTool::highlighter},
        {R"(,"tool":"laserPointer")", DrawingTool::laserPointer},
        {R"(,"tool":"blur")", DrawingTool::blur},
        {R"(,"tool":"pencil")", DrawingTool::freehand},
        {R"(,"tool":"Highlighter")", DrawingTool::freehand},
        {R"(,"tool":"")", DrawingTool::freehand},
        {"", DrawingTool::freehand},
    };
    for (const auto& c : cases) {
        const QByteArray json = QByteArray(R"({"points":[{"dx":0,"dy":0,"ts":0}],"color":0,"strokeWidth":2,)"
                                           R"("strokeCap":0)") +
                                c.toolField + "}";
        SCOPED_TRACE(json.constData());
        EXPECT_EQ(Stroke::fromJson(parse(json)).tool(), c.expected);
    }
}

TEST(ElementJsonRead, BlurIntensityIsKeptOnlyWhenPresent) {
    const QByteArray base = R"({"points":[{"dx":0,"dy":0,"ts":0}],"color":0,"strokeWidth":2,"strokeCap":0)";
    // Null counts as absent, but 0 is a real value and must survive. Code that tested the number
    // for being nonzero, and not the optional for holding one, would lose it.
    const struct {
        const char* extra;
        std::optional<double> expected;
    } cases[] = {
        {"", std::nullopt},
        {R"(,"blurIntensity":null)", std::nullopt},
        {R"(,"blurIntensity":0)", 0.0},
        {R"(,"blurIntensity":12.5)", 12.5},
    };
    for (const auto& c : cases) {
        const QByteArray json = base + c.extra + "}";
        SCOPED_TRACE(json.constData());
        const Stroke stroke = Stroke::fromJson(parse(json));
        EXPECT_EQ(stroke.blurIntensity(), c.expected);
        // The key must also be left out on writing when there was no value, so null in a file is
        // not carried on.
        EXPECT_EQ(parse(stroke.toJson()).contains("blurIntensity"), c.expected.has_value());
    }
}

TEST(ElementJsonRead, SigmaWinsThenOpacityThenTheDefault) {
    // Opacity is converted to a sigma: 0 gives 5, 0.5 gives 15 and 1 gives 25, which fits 5 + 20 *
    // opacity. It counts only when there is no sigma, so 3.5 beside an opacity of 1.0 stays 3.5,
    // and with neither the result is 15.
    const struct {
        const char* json;
        double sigma;
    } effects[] = {
        {R"({"sigma":7})", 7},       {R"({"sigma":3.5,"opacity":1.0})", 3.5},
        {R"({"opacity":0.5})", 15},  {R"({"opacity":1.0})", 25},
        {R"({"opacity":0})", 5},     {R"({})", 15},
        {R"({"opacity":null})", 15},
    };
    for (const auto& c : effects) {
        SCOPED_TRACE(c.json);
        // Allows the last few bits to differ, since a sigma worked out from an opacity may be
        // rounded.
        EXPECT_DOUBLE_EQ(PrivacyEffect::fromJson(parse(c.json)).sigma, c.sigma);
    }

    // A region without "effect" is read as an effect itself (older files); with "effect",
    // only that object counts.
    const char* rect = R"("id":"r","left":0,"top":0,"right":50,"bottom":50)";
    // In the third and fourth rows the outer "sigma":4 must be ignored. An empty effect object
    // gives the default 15, and one with an opacity of 1.0 gives 25; only when the "effect" key is
    // absent does the 4 apply.
    const struct {
        const char* extra;
        double sigma;
    } regions[] = {
        {R"(,"effect":{"sigma":9})", 9},
        {R"(,"effect":{})", 15},
        {R"(,"effect":{},"sigma":4)", 15},
        {R"(,"effect":{"opacity":1.0},"sigma":4)", 25},
        {R"(,"sigma":4)", 4},
        {R"(,"opacity":0.5)", 15},
        {R"(,"opacity":1.0)", 25},
        {"", 15},
    };
    for (const auto& c : regions) {
        const QByteArray json = QByteArray("{") + rect + c.extra + "}";
        SCOPED_TRACE(json.constData());
        const BlurRegion region = BlurRegion::fromJson(parse(json));
        EXPECT_DOUBLE_EQ(region.effect.sigma, c.sigma);
        EXPECT_EQ(region.rect, (EdgeRect{0, 0, 50, 50}));
    }
}

TEST(ElementJsonRead, TheSolidStyleIsAnExtraKeyThatOlderFormsAndReadersDoWithout) {
    // A region saved before styles existed reads as the blur it was.
    const BlurRegion old = BlurRegion::fromJson(
        parse(R"({"id":"1","left":1,"top":2,"right":30,"bottom":40,"effect":{"sigma":9}})"));
    EXPECT_EQ(old.effect, (PrivacyEffect{9, PrivacyStyle::blur}));

    // A solid region reads back as written, and a blur is written exactly as before.
    const BlurRegion solid{"2", {1, 2, 30, 40}, {12.5, PrivacyStyle::solid}};
    // The style key is written for solid only. Leaving it out for a blur keeps the text of blur
    // regions the same as before styles existed.
    EXPECT_EQ(solid.effect.toJson(), R"({"sigma":12.5,"style":"solid"})");
    EXPECT_EQ(BlurRegion::fromJson(parse(solid.toJson())), solid);
    EXPECT_EQ(PrivacyEffect{12.5}.toJson(), R"({"sigma":12.5})");

    // What a reader that knows only "sigma" (and refuses nothing it does not know) sees of a
    // solid region: the blur of the same strength, its view unchanged.
    QJsonObject seenByOldReader = parse(solid.effect.toJson());
    seenByOldReader.remove(QStringLiteral("style"));
    // The strength has to be fractional for this comparison of texts: Qt writes a whole number as
    // 15, while toJson writes 15.0.
    EXPECT_EQ(QJsonDocument(seenByOldReader).toJson(QJsonDocument::Compact), PrivacyEffect{12.5}.toJson());

    // A style from a newer version, or a broken one, falls back to the blur instead of spoiling
    // the drawing; the solid style also rides along with the older keys.
    const struct {
        const char* json;
        PrivacyEffect expected;
    } cases[] = {
        {R"({"sigma":7,"style":"hatched"})", {7, PrivacyStyle::blur}},
        {R"({"sigma":7,"style":3})", {7, PrivacyStyle::blur}},
        {R"({"opacity":1.0,"style":"solid"})", {25, PrivacyStyle::solid}},
        {R"({"style":"solid"})", {15, PrivacyStyle::solid}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrivacyEffect::fromJson(parse(c.json)), c.expected) << c.json;
}

TEST(ElementJsonRead, TextWithoutIdGetsOneFromTheGivenTime) {
    const char* rest = R"("text":"t","px":0,"py":0,"color":0,"fontSize":16,"ts":5)";
    // Only an absent or null id is replaced, by the time passed as the second argument, written in
    // decimal as milliseconds. An id that is there is kept as it stands.
    const struct {
        const char* idField;
        const char* expected;
    } cases[] = {
        {"", "1700000000777"},
        {R"("id":null,)", "1700000000777"},
        {R"("id":"abc",)", "abc"},
        {R"("id":"",)", ""},
    };
    for (const auto& c : cases) {
        const QByteArray json = QByteArray("{") + c.idField + rest + "}";
        SCOPED_TRACE(json.constData());
        const TextElement text = TextElement::fromJson(parse(json), 1'700'000'000'777LL);
        EXPECT_EQ(text.id(), QString::fromUtf8(c.expected));
        // The element's own ts of 5 ms becomes 5000 µs, whichever way the id was obtained.
        EXPECT_EQ(text.timestampUs(), 5000); // the id's time never leaks into the stored time
    }
}

TEST(ElementJsonRead, TimesAtTheEdgeOfTheRangeAreAccepted) {
    // Both ends, 100 million days either side of zero, are included. Multiplied by 1000 they reach
    // 8.64e18, still below the qint64 limit of about 9.22e18, so the conversion to microseconds
    // cannot overflow. "8.64e15" shows that exponent notation counts as a whole number.
    for (const char* ts : {"8640000000000000", "-8640000000000000", "8.64e15", "-1", "0"}) {
        const QByteArray json = QByteArray(R"({"dx":0,"dy":0,"ts":)") + ts + "}";
        SCOPED_TRACE(json.constData());
        const DrawingPoint p = DrawingPoint::fromJson(parse(json));
        EXPECT_EQ(p.timestampUs, parse(json).value("ts").toInteger() * 1000);
    }
}

// ---------------------------------------------------------------------------------------
// Objects refused as a whole

enum class Kind { point, stroke, text, region, effect };

// One row of the tables below. The accepted objects use this type too, so that both tables go
// through readAs.
struct BadObject {
    const char* name;
    Kind kind;
    const char* json;
};

// Calls the reader that matches the kind and drops the result, since these tests ask only whether
// it throws. There is no default branch, so compilers that check switches over enums can warn when
// a new kind is not handled. The 1 for text is just the time for a missing id.
void readAs(Kind kind, const QJsonObject& o) {
    switch (kind) {
    case Kind::point:
        DrawingPoint::fromJson(o);
        break;
    case Kind::stroke:
        Stroke::fromJson(o);
        break;
    case Kind::text:
        TextElement::fromJson(o, 1);
        break;
    case Kind::region:
        BlurRegion::fromJson(o);
        break;
    case Kind::effect:
        PrivacyEffect::fromJson(o);
        break;
    }
}

// Each case is a valid object of its kind (see the accepted ones below) with one key missing or mistyped.
const BadObject badObjects[] = {
    {"point missing dx", Kind::point, R"({"dy":0,"ts":0})"},
    {"point missing ts", Kind::point, R"({"dx":0,"dy":0})"},
    {"point dx as string", Kind::point, R"({"dx":"1","dy":0,"ts":0})"},
    {"point dy null", Kind::point, R"({"dx":0,"dy":null,"ts":0})"},
    {"point ts fractional", Kind::point, R"({"dx":0,"dy":0,"ts":1.5})"},

    {"point ts as string", Kind::point, R"({"dx":0,"dy":0,"ts":"0"})"},
    {"point ts past the time range", Kind::point, R"({"dx":0,"dy":0,"ts":8640000000000001})"},
    {"point ts before the time range", Kind::point, R"({"dx":0,"dy":0,"ts":-8640000000000001})"},
    {"point ts 1e300", Kind::point, R"({"dx":0,"dy":0,"ts":1e300})"},
    {"point ts -1e19", Kind::point, R"({"dx":0,"dy":0,"ts":-1e19})"},

    {"stroke missing points", Kind::stroke, R"({"color":0,"strokeWidth":2,"strokeCap":1})"},
    {"stroke points not an array", Kind::stroke,
     R"({"points":{"dx":0,"dy":0,"ts":0},"color":0,"strokeWidth":2,"strokeCap":1})"},
    {"stroke point not an object", Kind::stroke,
     R"({"points":[[0,0,0]],"color":0,"strokeWidth":2,"strokeCap":1})"},
    {"stroke with one bad point", Kind::stroke,
     R"({"points":[{"dx":0,"dy":0,"ts":0},{"dx":0,"ts":0}],"color":0,"strokeWidth":2,"strokeCap":1})"},
    {"stroke missing color", Kind::stroke, R"({"points":[],"strokeWidth":2,"strokeCap":1})"},
    {"stroke color fractional", Kind::stroke, R"({"points":[],"color":1.5,"strokeWidth":2,"strokeCap":1})"},
    {"stroke color as string", Kind::stroke,
     R"({"points":[],"color":"4294901760","strokeWidth":2,"strokeCap":1})"},
    {"stroke missing strokeWidth", Kind::stroke, R"({"points":[],"color":0,"strokeCap":1})"},
    {"stroke strokeWidth as string", Kind::stroke,
     R"({"points":[],"color":0,"strokeWidth":"2","strokeCap":1})"},
    {"stroke missing strokeCap", Kind::stroke, R"({"points":[],"color":0,"strokeWidth":2})"},
    {"stroke strokeCap 3", Kind::stroke, R"({"points":[],"color":0,"strokeWidth":2,"strokeCap":3})"},
    {"stroke strokeCap -1", Kind::stroke, R"({"points":[],"color":0,"strokeWidth":2,"strokeCap":-1})"},
    {"stroke strokeCap fractional", Kind::stroke,
     R"({"points":[],"color":0,"strokeWidth":2,"strokeCap":0.5})"},
    {"stroke blurIntensity as string", Kind::stroke,
     R"({"points":[],"color":0,"strokeWidth":2,"strokeCap":1,"blurIntensity":"3"})"},

    {"text id as number", Kind::text, R"({"id":5,"text":"t","px":0,"py":0,"color":0,"fontSize":16,"ts":0})"},
    {"text missing text", Kind::text, R"({"id":"1","px":0,"py":0,"color":0,"fontSize":16,"ts":0})"},
    {"text text null", Kind::text, R"({"id":"1","text":null,"px":0,"py":0,"color":0,"fontSize":16,"ts":0})"},
    {"text missing px", Kind::text, R"({"id":"1","text":"t","py":0,"color":0,"fontSize":16,"ts":0})"},
    {"text color fractional", Kind::text,
     R"({"id":"1","text":"t","px":0,"py":0,"color":255.5,"fontSize":16,"ts":0})"},
    {"text fontSize as string", Kind::text,
     R"({"id":"1","text":"t","px":0,"py":0,"color":0,"fontSize":"16","ts":0})"},
    {"text missing ts", Kind::text, R"({"id":"1","text":"t","px":0,"py":0,"color":0,"fontSize":16})"},
    {"text ts past the time range", Kind::text,
     R"({"id":"1","text":"t","px":0,"py":0,"color":0,"fontSize":16,"ts":9000000000000000})"},

    {"region missing id", Kind::region, R"({"left":0,"top":0,"right":9,"bottom":9})"},
    {"region id as number", Kind::region, R"({"id":1,"left":0,"top":0,"right":9,"bottom":9})"},
    {"region missing bottom", Kind::region, R"({"id":"r","left":0,"top":0,"right":9})"},
    {"region left as string", Kind::region, R"({"id":"r","left":"0","top":0,"right":9,"bottom":9})"},
    {"region effect not an object", Kind::region,
     R"({"id":"r","left":0,"top":0,"right":9,"bottom":9,"effect":3})"},
    {"region effect null", Kind::region, R"({"id":"r","left":0,"top":0,"right":9,"bottom":9,"effect":null})"},
    {"region effect sigma as string", Kind::region,
     R"({"id":"r","left":0,"top":0,"right":9,"bottom":9,"effect":{"sigma":"4"}})"},
    {"region own sigma as string", Kind::region,
     R"({"id":"r","left":0,"top":0,"right":9,"bottom":9,"sigma":"4"})"},

    {"effect sigma as string", Kind::effect, R"({"sigma":"15"})"},
    {"effect sigma as object", Kind::effect, R"({"sigma":{}})"},
    {"effect opacity as string", Kind::effect, R"({"opacity":"0.5"})"},
};

// Refusal is all or nothing: one bad point rejects its whole stroke, and a bad sigma inside
// "effect" rejects the region. The times 1e300 and -1e19 do not even fit a qint64, so the range
// has to be checked before the conversion, which C++ leaves undefined for such values.
TEST(ElementJsonRead, BrokenObjectsAreRefused) {
    for (const auto& c : badObjects) {
        SCOPED_TRACE(c.name);
        // Only JsonReadError or a type derived from it passes. A different exception fails the
        // case, so callers can rely on catching this one type.
        EXPECT_THROW(readAs(c.kind, parse(c.json)), JsonReadError);
    }
}

TEST(ElementJsonRead, MinimalValidObjectsAreAccepted) {
    // The counterpart of the refused objects above: the same shapes, complete and well typed.
    const BadObject good[] = {
        {"point", Kind::point, R"({"dx":0,"dy":0,"ts":0})"},
        {"stroke", Kind::stroke,
         R"({"points":[{"dx":0,"dy":0,"ts":0}],"color":0,"strokeWidth":2,"strokeCap":1})"},
        // The JSON reader cannot tell 2.0 from 2, so a whole number counts as an integer.
        {"stroke cap as whole double", Kind::stroke,
         R"({"points":[{"dx":0,"dy":0,"ts":0}],"color":0,"strokeWidth":2,"strokeCap":2.0})"},
        {"text", Kind::text, R"({"id":"1","text":"t","px":0,"py":0,"color":0,"fontSize":16,"ts":0})"},
        {"region", Kind::region, R"({"id":"r","left":0,"top":0,"right":9,"bottom":9})"},
        {"effect", Kind::effect, R"({"sigma":15})"},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.name);
        // Without this half, a reader that threw at everything would pass the test above. It also
        // fixes what may be left out: a stroke needs no tool and a region no effect.
        EXPECT_NO_THROW(readAs(c.kind, parse(c.json)));
    }
}

// A hand-edited or damaged file may hold 1e308 where a width or a position belongs: it is
// brought within what any desktop can show, so nothing paints the whole screen or overflows.
TEST(ElementJsonRead, WidthsPositionsAndSizesAreBroughtWithinReach) {
    // Too large is treated differently from mistyped: a width of 1e308 is cut to 256 and the
    // stroke is kept, while a time out of range rejects the object. The limit of 256 belongs to
    // stored strokes and is much wider than the 24 the pen's width setter allows.
    const Stroke wide = Stroke::fromJson(
        parse(R"({"points":[{"dx":1e300,"dy":-1e308,"ts":0}],"color":0,"strokeWidth":1e308,"strokeCap":1})"));
    EXPECT_EQ(wide.strokeWidth(), 256);
    EXPECT_EQ(wide.points().first().position, QPointF(1e6, -1e6));
    // The lower limit is 0, so -5 becomes 0. The stroke has no points and is still accepted.
    EXPECT_EQ(
        Stroke::fromJson(parse(R"({"points":[],"color":0,"strokeWidth":-5,"strokeCap":1})")).strokeWidth(),
        0);
    const TextElement text = TextElement::fromJson(
        parse(R"({"id":"1","text":"t","px":-1e300,"py":3,"color":0,"fontSize":1e300,"ts":0})"));
    // Each coordinate is limited on its own: x goes to -1e6 while y stays 3. The edges of a region
    // below are handled the same way.
    EXPECT_EQ(text.position(), QPointF(-1e6, 3));
    EXPECT_EQ(text.fontSize(), 1000);
    const BlurRegion region =
        BlurRegion::fromJson(parse(R"({"id":"r","left":-1e300,"top":0,"right":1e300,"bottom":9})"));
    EXPECT_EQ(region.rect.left, -1e6);
    EXPECT_EQ(region.rect.right, 1e6);
}

// ---------------------------------------------------------------------------------------
// Derived brush and copies

TEST(ElementJsonPaint, HighlighterDrawsAtThirtyPercentWithSquareCap) {
    // The highlighter rows differ in stored alpha, 255, 128 and 0, and each paints at 0.3: the
    // stored alpha is replaced, not multiplied. The pen row keeps its own 128 / 255, and laser and
    // line keep the cap they were given, so both overrides apply to the highlighter alone.
    const struct {
        const char* name;
        DrawingTool tool;
        QRgb color;
        StrokeCap cap;
        double alpha;
        StrokeCap paintCap;
        Qt::PenCapStyle penCap;
    } cases[] = {
        {"opaque highlighter", DrawingTool::highlighter, opaqueRed, StrokeCap::round, 0.3, StrokeCap::square,
         Qt::SquareCap},
        {"half-transparent highlighter", DrawingTool::highlighter, 0x80FF0000, StrokeCap::butt, 0.3,
         StrokeCap::square, Qt::SquareCap},
        {"clear highlighter", DrawingTool::highlighter, 0x00FF0000, StrokeCap::round, 0.3, StrokeCap::square,
         Qt::SquareCap},
        {"half-transparent pen", DrawingTool::freehand, 0x80FF0000, StrokeCap::butt, 128 / 255.0,
         StrokeCap::butt, Qt::FlatCap},
        {"line", DrawingTool::line, opaqueRed, StrokeCap::round, 1.0, StrokeCap::round, Qt::RoundCap},
        {"laser", DrawingTool::laserPointer, opaqueRed, StrokeCap::square, 1.0, StrokeCap::square,
         Qt::SquareCap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Stroke stroke = twoPointStroke(c.tool, c.color, c.cap);
        const StrokePaint paint = stroke.paint();
        // QColor holds a channel in 16 bits, so 0.3 is not exact and needs a tolerance. It is
        // still tight enough to catch an alpha rounded to 8 bits: 76 / 255 is about 0.298, off by
        // some 0.002.
        EXPECT_NEAR(paint.color.alphaF(), c.alpha, 1e-4);
        // rgb() reports full opacity whatever the alpha, so this compares the three colours only.
        // fromRgba is used because the QColor constructor that takes a QRgb ignores its alpha.
        EXPECT_EQ(paint.color.rgb(), QColor::fromRgba(c.color).rgb()); // same red, green and blue
        EXPECT_EQ(paint.cap, c.paintCap);
        EXPECT_EQ(paint.width, 4.0);
        // The 0.3 and the square cap exist only in the paint. The stroke keeps what was stored, so
        // writing it out again does not save the derived values.
        EXPECT_EQ(stroke.color(), c.color);
        EXPECT_EQ(stroke.strokeCap(), c.cap);

        const QPen pen = paint.pen();
        EXPECT_EQ(pen.capStyle(), c.penCap);
        // Joins are round whatever the cap, so the corners look alike for each of these tools.
        EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);
        EXPECT_EQ(pen.widthF(), 4.0);
        EXPECT_EQ(pen.color(), paint.color);
    }
}

TEST(ElementJsonCopy, CopiesKeepIdentityAndLeaveTheOriginalAlone) {
    const TextElement text("1700000000123", "before", {1, 2}, opaqueRed, 20, someTimeUs);
    // Sets each field that copyWith is given here to a new value. Id and time are not among them
    // and must carry over, since the copy stands for the same element after an edit.
    const TextElement moved =
        text.copyWith({.text = "after", .position = QPointF(5, 6), .color = 0xFF00FF00, .fontSize = 30});
    EXPECT_EQ(moved.id(), text.id());
    EXPECT_EQ(moved.timestampUs(), text.timestampUs());
    EXPECT_EQ(moved.text(), "after");
    EXPECT_EQ(moved.position(), QPointF(5, 6));
    EXPECT_EQ(moved.color(), 0xFF00FF00);
    EXPECT_EQ(moved.fontSize(), 30);
    // The copy must be an object of its own; the checks after it show that the original still has
    // its old text and position.
    EXPECT_FALSE(moved.isSameObject(text));
    EXPECT_EQ(text.text(), "before");
    EXPECT_EQ(text.position(), QPointF(1, 2));

    // Fields left out of the braces keep their values, so a change of colour alone must not reset
    // the text or the size.
    const TextElement recoloured = text.copyWith({.color = 0xFF0000FF});
    EXPECT_EQ(recoloured.text(), "before");
    EXPECT_EQ(recoloured.fontSize(), 20);
    EXPECT_EQ(recoloured.color(), 0xFF0000FF);

    const BlurRegion region{"r7", {0, 0, 40, 40}, {15}};
    const BlurRegion resized = region.copyWith(EdgeRect{1, 2, 60, 70});
    EXPECT_EQ(resized.id, "r7");
    EXPECT_EQ(resized.effect, region.effect);
    EXPECT_EQ(resized.rect, (EdgeRect{1, 2, 60, 70}));
    // The empty braces mean that no new rectangle is given and the old one stays. The last check
    // makes sure the sigma of 4 went into the copy and not into the region it came from.
    const BlurRegion reblurred = region.copyWith({}, PrivacyEffect{4});
    EXPECT_EQ(reblurred.id, "r7");
    EXPECT_EQ(reblurred.rect, region.rect);
    EXPECT_EQ(reblurred.effect.sigma, 4);
    EXPECT_EQ(region.effect.sigma, 15);
}

} // namespace
} // namespace inkvale::test
