// Two hotkey facilities as one: some actions' hotkeys to the one that works everywhere, the
// rest to the other, each registered its own way, presses and removals going where they belong.
#include "platform/routed_global_hotkeys.h"

#include "platform/fake/fake_global_hotkey_facility.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

GlobalHotkey hotkey(const QString& id, const QString& action, Key key) {
    return GlobalHotkey{id, key, {KeyModifier::control}, action, action};
}

TEST(RoutedGlobalHotkeys, SendsEachActionsHotkeysWhereTheyBelong) {
    FakeGlobalHotkeyFacility wide;
    wide.inSets = true; // as the desktop portal
    FakeGlobalHotkeyFacility near;
    near.refuse(QStringLiteral("Ctrl+Y"), QStringLiteral("taken by another program"));
    RoutedGlobalHotkeys routed(wide, near, {QStringLiteral("toggle_drawing")});
    QStringList pressed;
    routed.setPressedHandler([&](const QString& id) { pressed.append(id); });

    const HotkeyRefusals refusals = QCoro::waitFor(routed.registerHotkeySet(
        {hotkey("t", "toggle_drawing", Key::d), hotkey("u", "undo", Key::z), hotkey("r", "redo", Key::y)}));
    EXPECT_EQ(refusals, (HotkeyRefusals{{"r", "taken by another program"}}));
    EXPECT_EQ(wide.registeredTexts(), QStringList({"Ctrl+D"}));
    EXPECT_EQ(wide.calls.first(), QStringLiteral("set of 1")) << "bound as a set of its own";
    EXPECT_EQ(near.registeredTexts(), QStringList({"Ctrl+Z"}));

    EXPECT_TRUE(wide.press(QStringLiteral("Ctrl+D")));
    EXPECT_TRUE(near.press(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(pressed, QStringList({"t", "u"}));

    QCoro::waitFor(routed.unregisterHotkey(QStringLiteral("u")));
    QCoro::waitFor(routed.unregisterHotkey(QStringLiteral("r"))); // refused: nobody holds it
    EXPECT_TRUE(near.registered.isEmpty());
    EXPECT_EQ(wide.registeredTexts(), QStringList({"Ctrl+D"}));
}

} // namespace
} // namespace inkvale
