#pragma once

#include "platform/global_hotkey_facility.h"
#include "platform/platform_error.h"

#include <QCoro/QCoroTimer>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <optional>

namespace inkvale {

// System-wide hotkeys in memory. Like the X11 facility, a combination can be registered only
// once at a time (the second registration is refused); tests can also make the "desktop" refuse
// combinations, fail unregistrations, answer in a later turn of the event loop, and press keys.
class FakeGlobalHotkeyFacility : public GlobalHotkeyFacility {
public:
    QCoro::Task<> registerHotkey(GlobalHotkey hotkey) override {
        const Busy busy(*this);
        if (asynchronous)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        calls.append(QStringLiteral("register ") + text(hotkey));
        if (const auto it = refused.constFind(text(hotkey)); it != refused.constEnd())
            throw PlatformError(*it);
        if (find(hotkey.key, hotkey.modifiers))
            throw PlatformError(QStringLiteral("%1 is already used by another shortcut").arg(text(hotkey)));
        registered.append(hotkey);
    }

    QCoro::Task<> unregisterHotkey(QString id) override {
        const Busy busy(*this);
        if (asynchronous)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        calls.append(QStringLiteral("unregister ") + id);
        // A failed unregistration leaves the combination with the desktop: it still calls back.
        if (failUnregister)
            throw PlatformError(QStringLiteral("unregistration failed"));
        registered.removeIf([&](const GlobalHotkey& h) { return h.id == id; });
    }

    void setPressedHandler(std::function<void(const QString& id)> handler) override {
        pressed = std::move(handler);
    }

    bool bindsSets() const override { return inSets; }
    QCoro::Task<HotkeyRefusals> registerHotkeySet(QList<GlobalHotkey> hotkeys) override {
        calls.append(QStringLiteral("set of %1").arg(hotkeys.size()));
        co_return co_await GlobalHotkeyFacility::registerHotkeySet(std::move(hotkeys));
    }

    // Makes registrations of this combination (as keyComboText writes it) fail with the message.
    void refuse(const QString& combination, const QString& message) { refused.insert(combination, message); }

    // Presses the combination (any text parseKeyCombo reads); false when nothing holds it.
    bool press(const QString& combination) {
        const auto parsed = parseKeyCombo(combination);
        const auto hotkey = parsed ? find(parsed->key, parsed->modifiers) : std::nullopt;
        if (!hotkey || !pressed)
            return false;
        const auto handler = pressed; // the handler may replace itself
        handler(hotkey->id);
        return true;
    }

    static QString text(const GlobalHotkey& h) { return keyComboText(h.key, h.modifiers); }

    // Combinations as keyComboText writes them, in registration order.
    QStringList registeredTexts() const {
        QStringList texts;
        for (const GlobalHotkey& h : registered)
            texts.append(text(h));
        return texts;
    }

    QList<GlobalHotkey> registered;
    std::function<void(const QString& id)> pressed;
    QMap<QString, QString> refused;
    bool failUnregister = false;
    // Takes each registration run as one set, as a desktop portal does.
    bool inSets = false;
    // Each call resumes in a later turn of the event loop, as a desktop that answers over a socket.
    bool asynchronous = false;
    // "register Ctrl+Z" and "unregister <id>", in the order the calls were served.
    QStringList calls;
    // Calls in progress, and the most there ever were at once.
    int busy = 0;
    int mostBusy = 0;

private:
    struct Busy {
        explicit Busy(FakeGlobalHotkeyFacility& f) : facility(f) {
            facility.mostBusy = std::max(facility.mostBusy, ++facility.busy);
        }
        ~Busy() { --facility.busy; }
        FakeGlobalHotkeyFacility& facility;
    };

    std::optional<GlobalHotkey> find(Key key, const QList<KeyModifier>& modifiers) const {
        const QString wanted = keyComboText(key, modifiers);
        for (const GlobalHotkey& h : registered) {
            if (text(h) == wanted)
                return h;
        }
        return std::nullopt;
    }
};

} // namespace inkvale
