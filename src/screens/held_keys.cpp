#include "screens/held_keys.h"

#include "base/key_combo.h"

#include <QKeySequence>
#include <QStringList>

namespace inkvale {

QString heldKeyName(int qtKey) {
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
        // Portable text is the same on every desktop and locale: "A", "F5", "PgDown".
        return QKeySequence(qtKey).toString(QKeySequence::PortableText).toUpper();
    }
}

bool isKeyComboHeld(const QString& combo, const HeldKeys& held) {
    const QStringList parts = combo.split(QLatin1Char('+'));
    if (combo.isEmpty() || parts.isEmpty())
        return false;
    for (const QString& raw : parts) {
        const QString part = raw.trimmed().toUpper();
        bool satisfied = held.names.contains(part);
        if (const auto modifier = keyModifierFromToken(part)) {
            switch (*modifier) {
            case KeyModifier::meta:
                satisfied = held.meta;
                break;
            case KeyModifier::control:
                satisfied = held.control;
                break;
            case KeyModifier::alt:
                satisfied = held.alt;
                break;
            case KeyModifier::shift:
                satisfied = held.shift;
                break;
            }
        }
        if (!satisfied)
            return false;
    }
    return true;
}

} // namespace inkvale
