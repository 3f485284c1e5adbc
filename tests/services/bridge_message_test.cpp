/*
 * Checks how decodeBridgeMessage() turns one JSON text into a BridgeMessage. The "type" string
 * selects the BridgeMessageType, which in turn decides what other keys are read and how strictly.
 * A message ends in one of three ways: a known type with its fields filled, Unknown with the name
 * kept, or a JsonReadError whose text is compared exactly. Page info accepts values of other kinds
 * and keeps them as text, while colour, tool and focus refuse a wrong kind.
 */
#include "services/bridge_message.h"

#include "base/json_read.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

TEST(BridgeMessage, ReadsWhatEachTypeNeeds) {
    using T = BridgeMessageType;
    // A key the type does not use is ignored, not refused.
    const BridgeMessage ping = decodeBridgeMessage(R"({"type":"ping","extra":[1]})");
    EXPECT_EQ(ping.type, T::Ping);

    const BridgeMessage page =
        decodeBridgeMessage(R"({"type":"pageInfo","url":"https://example.com/a b","scrollY":120})");
    EXPECT_EQ(page.type, T::PageInfo);
    EXPECT_EQ(page.pageUrl, "https://example.com/a b");
    // The scroll value is kept as text: the number 120 becomes "120", an array its compact JSON,
    // and null or a missing key "null".
    EXPECT_EQ(page.pageScroll, "120");
    const BridgeMessage odd = decodeBridgeMessage(R"({"type":"pageInfo","url":null,"scrollY":[1.5,true]})");
    EXPECT_EQ(odd.pageUrl, "null");
    EXPECT_EQ(odd.pageScroll, "[1.5,true]");
    EXPECT_EQ(decodeBridgeMessage(R"({"type":"pageInfo"})").pageScroll, "null");

    EXPECT_TRUE(decodeBridgeMessage(R"({"type":"browserFocus","focused":true})").focused);
    EXPECT_EQ(decodeBridgeMessage(R"({"type":"toolChange","tool":"Laser"})").tool, "Laser");
    const BridgeMessage color = decodeBridgeMessage(R"({"type":"colorChange","color":4278190335})");
    EXPECT_EQ(color.type, T::ColorChange);
    // 4278190335 is 0xFF0000FF, above the signed 32-bit limit of 2147483647, so the field has to
    // be wider. The -1 below shows that negative values pass too.
    EXPECT_EQ(color.color, 4278190335);
    EXPECT_EQ(decodeBridgeMessage(R"({"type":"colorChange","color":-1})").color, -1);

    const std::pair<const char*, T> simple[] = {{"extensionReady", T::ExtensionReady},
                                                {"undo", T::Undo},
                                                {"redo", T::Redo},
                                                {"clear", T::Clear},
                                                {"openSettings", T::OpenSettings}};
    for (const auto& [name, type] : simple) {
        const BridgeMessage m = decodeBridgeMessage(QStringLiteral(R"({"type":"%1"})").arg(name));
        EXPECT_EQ(m.type, type) << name;
        EXPECT_EQ(m.typeName, name);
    }
}

TEST(BridgeMessage, UnknownTypesKeepTheirName) {
    // A missing type and a null one both give the name "null", whereas a number as type is an
    // error, as the next test shows.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type":"Undo"})", "Undo"}, // types are case-sensitive
        {R"({"type":"dance"})", "dance"}, {R"({"type":""})", ""}, {R"({})", "null"},
        {R"({"type":null})", "null"},
    };
    for (const auto& [text, name] : cases) {
        const BridgeMessage m = decodeBridgeMessage(text);
        EXPECT_EQ(m.type, BridgeMessageType::Unknown) << text;
        EXPECT_EQ(m.typeName, name) << text;
    }
}

TEST(BridgeMessage, RefusesMalformedMessages) {
    // A null tool counts as a wrong kind, not as a missing key, and 1.5 is refused rather than
    // rounded.
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "illegal value"},
        {"[1,2]", "the message is not a JSON object"},
        {R"({"type":5})", "key \"type\" is not a string"},
        {R"({"type":"colorChange","color":"red"})", "key \"color\" is not an integer"},
        {R"({"type":"colorChange","color":1.5})", "key \"color\" is not an integer"},
        {R"({"type":"colorChange"})", "missing key \"color\""},
        {R"({"type":"toolChange","tool":5})", "key \"tool\" is not a string"},
        {R"({"type":"toolChange","tool":null})", "key \"tool\" is not a string"},
        {R"({"type":"browserFocus","focused":"yes"})", "key \"focused\" is not a boolean"},
        {R"({"type":"browserFocus"})", "missing key \"focused\""},
    };
    for (const auto& [text, error] : cases) {
        try {
            decodeBridgeMessage(text);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << text;
        } catch (const JsonReadError& e) {
            EXPECT_STREQ(e.what(), error) << text;
        }
    }
}

} // namespace
} // namespace inkvale
