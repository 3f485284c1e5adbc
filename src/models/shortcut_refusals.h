#pragma once

#include <QMap>
#include <QObject>
#include <QString>

namespace inkvale {

// The shortcuts the desktop refused to register, with its reason ("Ctrl+Z is already taken by
// another program"), so the Shortcuts tab can show them instead of letting them fail silently.
// A refusal belongs to the combination it was given for: once the action has another
// combination, it no longer applies. Refusals stay known while the hotkeys are unregistered
// (the overlay drops them whenever it is not in use) and change only when a registration
// judges the action again.
class ShortcutRefusals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    struct Refusal {
        QString keyCombo;
        QString reason;
        friend bool operator==(const Refusal&, const Refusal&) = default;
    };

    void refuse(const QString& action, const QString& keyCombo, const QString& reason);
    // The action's combination was registered, or there is nothing to register.
    void forget(const QString& action);

    // Why the desktop refused this combination for the action; empty when it did not, or when
    // the refusal was for another combination.
    QString reasonFor(const QString& action, const QString& keyCombo) const;
    const QMap<QString, Refusal>& all() const { return m_refusals; }

signals:
    // Only when a refusal came, went or changed.
    void changed();

private:
    QMap<QString, Refusal> m_refusals; // by action id
};

} // namespace inkvale
