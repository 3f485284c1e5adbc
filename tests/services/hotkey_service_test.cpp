// The configured shortcuts as system-wide hotkeys: what is registered, what is skipped, what a
// refusal logs, and that nothing runs once the hotkeys are unregistered.
#include "platform/fake/fake_global_hotkey_facility.h"
#include "services/hotkey_service.h"
#include "support/qt_printers.h"
#include "support/state_fixture.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

class HotkeyServiceTest : public StateFixture {
protected:
    HotkeyServiceTest() : settings(loadedSettings()) {
        // Every action of the table has an operation, even the held one, except the browser mode
        // and the presenter's toggle, which the overlay keeps in a service of its own.
        for (const ShortcutConfig& s : settings->values().shortcuts) {
            if (s.action != QStringLiteral("toggle_browser_mode") &&
                s.action != QStringLiteral("toggle_drawing"))
                actions.insert(s.action, [this, action = s.action] { ran.append(action); });
        }
        service = std::make_unique<HotkeyService>(facility, actions);
        service->setSettings(settings.get());
    }

    void registerAll() { QCoro::waitFor(service->registerHotkeys()); }

    QStringList serviceIds() const {
        QStringList ids;
        for (const GlobalHotkey& h : service->registeredHotkeys())
            ids.append(h.id);
        return ids;
    }
    QStringList facilityIds() const {
        QStringList ids;
        for (const GlobalHotkey& h : facility.registered)
            ids.append(h.id);
        return ids;
    }

    // The service is declared last and so destroyed first, while the facility it takes its handler
    // back from still exists.
    FakeGlobalHotkeyFacility facility;
    std::unique_ptr<SettingsState> settings;
    HotkeyActionTable actions;
    QStringList ran;
    std::unique_ptr<HotkeyService> service;
};

TEST_F(HotkeyServiceTest, DefaultShortcutsAreRegisteredInListOrderAndRunTheirOperations) {
    registerAll();

    // "Ctrl+Alt" (hold to interact) has no main key, so it is not registered despite its operation.
    EXPECT_EQ(facility.registeredTexts(), (QStringList{"M", "Ctrl+Z", "Ctrl+Shift+Z"}));
    // Same ids in the same order: the desktop reports presses under the ids the service knows.
    EXPECT_EQ(serviceIds(), facilityIds());
    QSet<QString> distinct;
    for (const GlobalHotkey& h : service->registeredHotkeys()) {
        EXPECT_EQ(QUuid(h.id).version(), QUuid::Random) << h.id.toStdString();
        // 32 hex digits and 4 hyphens, so the id is written without braces.
        EXPECT_EQ(h.id.size(), 36) << h.id.toStdString();
        distinct.insert(h.id);
    }
    EXPECT_EQ(distinct.size(), 3);

    // The presses use other letter case and modifier order than the registrations, yet must reach
    // the same operation.
    EXPECT_TRUE(facility.press(QStringLiteral("m")));
    EXPECT_TRUE(facility.press(QStringLiteral("Shift+Ctrl+Z")));
    EXPECT_TRUE(facility.press(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(ran, (QStringList{"tool_magnifier", "redo", "undo"}));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(HotkeyServiceTest, EntriesWithoutCombinationOperationOrMainKeyAreSkippedSilently) {
    settings->setShortcut(QStringLiteral("undo"), QString());
    settings->setShortcut(QStringLiteral("toggle_browser_mode"), QStringLiteral("Ctrl+B")); // no operation
    settings->setShortcut(QStringLiteral("clear"), QStringLiteral("Ctrl+Home"));       // not a key of ours
    settings->setShortcut(QStringLiteral("color_1"), QStringLiteral("Ctrl+1+Shift+")); // empty last piece
    // Stray spaces, lower case and the short modifier names are accepted: this one registers as
    // Cmd+Opt+K.
    settings->setShortcut(QStringLiteral("tool_text"), QStringLiteral(" opt + cmd + k "));

    registerAll();

    // The new entry comes first although it was set last, since the order is that of the shortcut
    // list and not of the edits.
    EXPECT_EQ(facility.registeredTexts(), (QStringList{"Cmd+Opt+K", "M", "Ctrl+Shift+Z"}));
    EXPECT_EQ(facility.registered.first().modifiers,
              (QList<KeyModifier>{KeyModifier::alt, KeyModifier::meta}));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(HotkeyServiceTest, ARefusedCombinationIsLoggedAndTheOthersStillWork) {
    facility.refuse(QStringLiteral("M"), QStringLiteral("taken by another program"));
    // The same combination twice: the desktop refuses the later one, the earlier one keeps it.
    settings->setShortcut(QStringLiteral("clear"), QStringLiteral("ctrl+z"));

    registerAll();

    EXPECT_EQ(facility.registeredTexts(), (QStringList{"Ctrl+Z", "Ctrl+Shift+Z"}));
    EXPECT_EQ(serviceIds(), facilityIds());
    // Logged in list order, each line naming the action; the second reason names the combination
    // in its normal spelling, not as "ctrl+z".
    EXPECT_EQ(
        log.lines(),
        (QStringList{"Failed to register shortcut for tool_magnifier: taken by another program",
                     "Failed to register shortcut for clear: Ctrl+Z is already used by another shortcut"}));
    EXPECT_TRUE(facility.press(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(ran, QStringList{"undo"});
}

// A refusal belongs to an action together with its combination, and lasts until a later
// registration run judges that action anew.
TEST_F(HotkeyServiceTest, RefusalsAreKeptWithTheirReasonUntilTheShortcutIsJudgedAgain) {
    facility.refuse(QStringLiteral("M"), QStringLiteral("M is already taken by another program"));
    settings->setShortcut(QStringLiteral("clear"), QStringLiteral("ctrl+z"));
    int announcements = 0;
    QObject::connect(&service->refusals(), &ShortcutRefusals::changed, [&] { ++announcements; });

    registerAll();
    const auto& refused = service->refusals().all();
    EXPECT_EQ(refused.keys(), (QStringList{"clear", "tool_magnifier"}));
    EXPECT_EQ(service->refusals().reasonFor("tool_magnifier", "m"), "M is already taken by another program");
    EXPECT_EQ(service->refusals().reasonFor("clear", "ctrl+z"), "Ctrl+Z is already used by another shortcut");
    // A reason for the old combination must not show up beside a newly chosen one.
    EXPECT_EQ(service->refusals().reasonFor("clear", "Ctrl+K"), "") << "only for the refused combination";
    // One announcement for each of the two refusals.
    EXPECT_EQ(announcements, 2);

    // Unregistering (the overlay out of use) keeps what is known; the same refusals again
    // announce nothing.
    QCoro::waitFor(service->unregisterHotkeys());
    registerAll();
    EXPECT_EQ(service->refusals().all().size(), 2);
    EXPECT_EQ(announcements, 2);

    // The other program lets go; the duplicate gets a combination of its own; then none.
    facility.refused.clear();
    settings->setShortcut(QStringLiteral("clear"), QStringLiteral("Ctrl+K"));
    registerAll();
    EXPECT_TRUE(service->refusals().all().isEmpty());
    // Ctrl+K was accepted in the run before. Since each run registers everything anew, it can be
    // refused this time.
    facility.refuse(QStringLiteral("Ctrl+K"), QStringLiteral("taken"));
    registerAll();
    EXPECT_EQ(service->refusals().all().keys(), QStringList{"clear"});
    // With no combination left there is nothing to try, but the run must still drop the old
    // refusal.
    settings->clearShortcut(QStringLiteral("clear"));
    registerAll();
    EXPECT_TRUE(service->refusals().all().isEmpty());
}

TEST_F(HotkeyServiceTest, RegisteringAgainReplacesEveryRegistrationWithFreshIds) {
    registerAll();
    const QStringList first = serviceIds();
    settings->setShortcut(QStringLiteral("undo"), QStringLiteral("Ctrl+Y"));
    // Leaves only the calls of the second run to look at.
    facility.calls.clear();

    registerAll();

    // The old registrations all go before a new one is made; otherwise the unchanged "M" would
    // collide with itself and be refused as a duplicate.
    EXPECT_EQ(facility.calls.mid(0, 3),
              (QStringList{"unregister " + first[0], "unregister " + first[1], "unregister " + first[2]}));
    EXPECT_EQ(facility.registeredTexts(), (QStringList{"M", "Ctrl+Y", "Ctrl+Shift+Z"}));
    for (const QString& id : serviceIds())
        EXPECT_FALSE(first.contains(id));
    // The old combination no longer reaches anyone.
    EXPECT_FALSE(facility.press(QStringLiteral("Ctrl+Z")));
    EXPECT_TRUE(facility.press(QStringLiteral("Ctrl+Y")));
    EXPECT_EQ(ran, QStringList{"undo"});
}

// The service must not rely on the desktop: it forgets its registrations even if unregistering
// fails, and ignores presses that still arrive.
TEST_F(HotkeyServiceTest, AfterUnregisteringNothingRunsEvenWhenTheDesktopFailedToLetGo) {
    registerAll();
    facility.failUnregister = true;

    QCoro::waitFor(service->unregisterHotkeys());

    EXPECT_TRUE(service->registeredHotkeys().isEmpty());
    EXPECT_EQ(facility.registered.size(), 3); // still calling back
    // True because the fake still delivers the press; that ran stays empty shows the service
    // dropped it.
    EXPECT_TRUE(facility.press(QStringLiteral("m")));
    EXPECT_TRUE(facility.press(QStringLiteral("Ctrl+Z")));
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(HotkeyServiceTest, WithoutSettingsEarlierRegistrationsGoAndNothingIsRegistered) {
    registerAll();
    // Without settings there is no list to register, but the run must still remove what the
    // earlier one left.
    service->setSettings(nullptr);

    registerAll();

    EXPECT_TRUE(facility.registered.isEmpty());
    EXPECT_TRUE(service->registeredHotkeys().isEmpty());
}

TEST_F(HotkeyServiceTest, AnUnregistrationWhileARunWaitsLeavesNothingRegistered) {
    // Makes the facility's operations finish later, so the run below is suspended at its first
    // registration.
    facility.asynchronous = true;

    // As when the overlay goes away during a registration run that is waiting for the desktop.
    QCoro::Task<> run = service->registerHotkeys();
    // Asked for while the first run is still waiting, so that run must not go on to register the
    // rest or keep the one it had begun.
    QCoro::Task<> unregister = service->unregisterHotkeys();
    QCoro::waitFor(std::move(run));
    QCoro::waitFor(std::move(unregister));

    EXPECT_TRUE(facility.registered.isEmpty());
    EXPECT_TRUE(service->registeredHotkeys().isEmpty());
    EXPECT_EQ(facility.calls.first(), QStringLiteral("register M")); // it did reach the desktop
    EXPECT_FALSE(facility.press(QStringLiteral("m")));
}

TEST_F(HotkeyServiceTest, ADesktopThatBindsSetsGetsEachRunAtOnceNamedAfterTheActions) {
    facility.inSets = true;
    facility.refuse(QStringLiteral("M"), QStringLiteral("taken by another program"));
    registerAll();
    EXPECT_EQ(facility.calls.first(), QStringLiteral("set of 3"));
    EXPECT_EQ(facility.registeredTexts(), (QStringList{"Ctrl+Z", "Ctrl+Shift+Z"}));
    EXPECT_EQ(serviceIds(), facilityIds());
    EXPECT_EQ(facility.registered.first().name, QStringLiteral("undo"));
    EXPECT_FALSE(facility.registered.first().description.isEmpty());
    EXPECT_EQ(log.lines(), QStringList{"Failed to register shortcut for tool_magnifier: taken by another program"});
    EXPECT_EQ(service->refusals().reasonFor(QStringLiteral("tool_magnifier"), QStringLiteral("m")),
              QStringLiteral("taken by another program"));
    EXPECT_TRUE(facility.press(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(ran, QStringList{"undo"});

    // A run overtaken while the desktop binds takes back what it got.
    facility.asynchronous = true;
    QCoro::Task<> run = service->registerHotkeys();
    QCoro::Task<> unregister = service->unregisterHotkeys();
    QCoro::waitFor(std::move(run));
    QCoro::waitFor(std::move(unregister));
    EXPECT_TRUE(facility.registered.isEmpty());
    EXPECT_TRUE(service->registeredHotkeys().isEmpty());
}

TEST_F(HotkeyServiceTest, ADestroyedServiceTakesItsPressedHandlerBack) {
    registerAll();
    service.reset();

    // The facility outlives the service, so a handler left in place would call into a destroyed
    // object.
    EXPECT_FALSE(facility.pressed);
    EXPECT_FALSE(facility.press(QStringLiteral("m")));
    EXPECT_TRUE(ran.isEmpty());
}

// Two services on one facility, one Shortcuts tab: each judges only its own actions, so one
// registering never wipes out what the desktop refused the other.
TEST_F(HotkeyServiceTest, ServicesSharingRefusalsJudgeOnlyTheirOwnActions) {
    ShortcutRefusals shared;
    HotkeyService scoped(facility, HotkeyActionTable{{QStringLiteral("undo"), [] {}}}, &shared);
    HotkeyService presenter(facility, HotkeyActionTable{{QStringLiteral("toggle_drawing"), [] {}}}, &shared);
    scoped.setSettings(settings.get());
    presenter.setSettings(settings.get());
    facility.refuse(QStringLiteral("Ctrl+Opt+Shift+D"), QStringLiteral("taken by another program"));
    QCoro::waitFor(presenter.registerHotkeys());
    ASSERT_FALSE(
        shared.reasonFor(QStringLiteral("toggle_drawing"), QStringLiteral("Ctrl+Alt+Shift+D")).isEmpty());
    QCoro::waitFor(scoped.registerHotkeys());
    EXPECT_FALSE(
        shared.reasonFor(QStringLiteral("toggle_drawing"), QStringLiteral("Ctrl+Alt+Shift+D")).isEmpty())
        << "the other service's refusal stays";
    EXPECT_EQ(facility.registeredTexts(), QStringList{"Ctrl+Z"});
    // Presses are handed to each by their owner; a service runs only its own.
    bool ran = false;
    HotkeyService other(facility, HotkeyActionTable{{QStringLiteral("redo"), [&ran] { ran = true; }}},
                        &shared);
    EXPECT_FALSE(other.handlePressed(scoped.registeredHotkeys().first().id));
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace inkvale::test
