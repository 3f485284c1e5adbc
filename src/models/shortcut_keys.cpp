/*
 * Turns key events into shortcut text and compares such texts. formatShortcutKeyEvent() joins the
 * held modifiers from modifierComboText() with the name from shortcutKeyName(), while
 * sameKeyCombo() goes the other way and splits both texts with comboKeys() before comparing. "+"
 * is the separator throughout, so no key name may contain it. The functions share no changing
 * state and can be called in any order.
 */
#include "models/shortcut_keys.h"

#include "base/key_combo.h"

#include <QKeySequence>
#include <QStringList>

#include <optional>
#include <utility>

namespace inkvale {
namespace {

// What a US keyboard types with Shift, and the key it is typed on.
std::optional<char> unshiftedUsKey(int qtKey) {
    // Letters, digits and other keys outside this table give no value, and shortcutKeyName() goes
    // on to Qt's own name: Shift with A stays "A".
    switch (qtKey) {
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_Asterisk:
        return '8';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_ParenRight:
        return '0';
    case Qt::Key_Underscore:
        return '-';
    case Qt::Key_Plus:
        return '=';
    case Qt::Key_BraceLeft:
        return '[';
    case Qt::Key_BraceRight:
        return ']';
    case Qt::Key_Bar:
        return '\\';
    case Qt::Key_Colon:
        return ';';
    case Qt::Key_QuoteDbl:
        return '\'';
    case Qt::Key_Less:
        return ',';
    case Qt::Key_Greater:
        return '.';
    case Qt::Key_Question:
        return '/';
    case Qt::Key_AsciiTilde:
        return '`';
    default:
        return std::nullopt;
    }
}

// The modifiers a combination names and its main token, the way the hotkeys read it: the last
// token that is not a modifier decides. Keys of the hotkey table are compared as keys, so
// "ESCAPE" and "ESC" agree; any other token as written in upper case.
struct ComboKeys {
    QList<KeyModifier> modifiers;
    QString main;
};

ComboKeys comboKeys(const QString& text) {
    ComboKeys keys;
    for (const QString& piece : text.split(u'+')) {
        const QString token = piece.trimmed().toUpper();
        if (const auto modifier = keyModifierFromToken(token)) {
            // Each modifier is kept once, even if written twice; sameKeyCombo() relies on this
            // when it compares the counts.
            if (!keys.modifiers.contains(*modifier))
                keys.modifiers.append(*modifier);
        } else if (const auto key = stringToKey(token)) {
            // Written back from the key, so different spellings of one key end as the same text.
            keys.main = keyComboText(*key, {});
        } else {
            keys.main = token;
        }
    }
    return keys;
}

} // namespace

QString shortcutKeyName(int qtKey, Qt::KeyboardModifiers modifiers) {
    switch (qtKey) {
    case Qt::Key_Escape:
        return QStringLiteral("ESC");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("ENTER");
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Shift+Tab arrives as its own key
        return QStringLiteral("TAB");
    case Qt::Key_Space:
        return QStringLiteral("SPACE");
    case Qt::Key_Backspace:
        return QStringLiteral("BACKSPACE");
    case Qt::Key_Delete:
        return QStringLiteral("DELETE");
    case Qt::Key_Up:
        return QStringLiteral("UP");
    case Qt::Key_Down:
        return QStringLiteral("DOWN");
    case Qt::Key_Left:
        return QStringLiteral("LEFT");
    case Qt::Key_Right:
        return QStringLiteral("RIGHT");
    case Qt::Key_unknown:
    case 0:
        return {};
    default:
        break;
    }
    // Has to come before the test for "+": with Shift, the main keyboard's plus is named "=", the
    // key it is typed on. The keypad has plus and asterisk keys of its own, so there they stay
    // "PLUS" and "*".
    if (modifiers.testFlag(Qt::ShiftModifier) && !modifiers.testFlag(Qt::KeypadModifier)) {
        if (const auto key = unshiftedUsKey(qtKey))
            return QString(QLatin1Char(*key));
    }
    if (qtKey == Qt::Key_Plus)
        return QStringLiteral("PLUS");
    // Portable text is the same on every desktop and locale: "A", "F5", "PgDown".
    return QKeySequence(qtKey).toString(QKeySequence::PortableText).toUpper();
}

bool isShortcutModifierKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Shift:
        return true;
    default:
        return false;
    }
}

// Flags outside this table leave no trace, so a 5 from the keypad and one from the main row are
// both written as "5".
QString modifierComboText(Qt::KeyboardModifiers modifiers) {
    static const std::pair<Qt::KeyboardModifier, const char*> order[] = {
        {Qt::MetaModifier, "Cmd"},
        {Qt::ControlModifier, "Ctrl"},
        {Qt::AltModifier, "Opt"},
        {Qt::ShiftModifier, "Shift"},
    };
    QStringList parts;
    for (const auto& [modifier, name] : order) {
        if (modifiers.testFlag(modifier))
            parts.append(QString::fromLatin1(name));
    }
    return parts.join(u'+');
}

// Ctrl and Shift held with Qt::Key_Exclam give "Ctrl+Shift+1". A modifier key contributes no name
// of its own, and if no modifier flag is set either, the result is empty.
QString formatShortcutKeyEvent(int qtKey, Qt::KeyboardModifiers modifiers) {
    QStringList parts;
    if (const QString held = modifierComboText(modifiers); !held.isEmpty())
        parts.append(held);
    if (!isShortcutModifierKey(qtKey)) {
        if (const QString name = shortcutKeyName(qtKey, modifiers); !name.isEmpty())
            parts.append(name);
    }
    return parts.join(u'+');
}

// "Ctrl+Shift+Z" and "shift + ctrl + z" both yield main key "Z" and the same two modifiers, so
// they match. Two texts with modifiers alone can match as well, because both main keys are then
// empty.
bool sameKeyCombo(const QString& a, const QString& b) {
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    const ComboKeys left = comboKeys(a);
    const ComboKeys right = comboKeys(b);
    if (left.main != right.main || left.modifiers.size() != right.modifiers.size())
        return false;
    // One direction is enough: the counts are equal and neither list has duplicates, so if every
    // left modifier is on the right, the sets are the same.
    for (KeyModifier modifier : left.modifiers) {
        if (!right.modifiers.contains(modifier))
            return false;
    }
    return true;
}

} // namespace inkvale
