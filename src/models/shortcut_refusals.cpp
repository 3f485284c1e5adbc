#include "models/shortcut_refusals.h"

namespace inkvale {

void ShortcutRefusals::refuse(const QString& action, const QString& keyCombo, const QString& reason) {
    const Refusal refusal{keyCombo, reason};
    const auto it = m_refusals.constFind(action);
    if (it != m_refusals.constEnd() && *it == refusal)
        return;
    m_refusals.insert(action, refusal);
    emit changed();
}

void ShortcutRefusals::forget(const QString& action) {
    if (m_refusals.remove(action) > 0)
        emit changed();
}

QString ShortcutRefusals::reasonFor(const QString& action, const QString& keyCombo) const {
    const auto it = m_refusals.constFind(action);
    if (it == m_refusals.constEnd() || it->keyCombo != keyCombo)
        return {};
    return it->reason;
}

} // namespace inkvale
