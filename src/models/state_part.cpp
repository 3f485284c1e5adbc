#include "models/state_part.h"

#include <utility>

namespace inkvale {

void ChangeHub::changed(StatePart* part) {
    if (m_closed)
        return;
    m_anything = true;
    if (part && !m_pending.contains(part))
        m_pending.append(part);
    if (m_depth == 0)
        announce();
}

void ChangeHub::announce() {
    // What the step changes joins this announcement instead of starting another.
    ++m_depth;
    if (m_beforeAnnouncing)
        m_beforeAnnouncing();
    --m_depth;
    const QList<StatePart*> parts = std::exchange(m_pending, {});
    m_anything = false;
    // Listeners may change the drawing again; such a change announces on its own, as it would
    // from anywhere else.
    for (StatePart* part : parts)
        emit part->changed();
    if (m_onAnyChange)
        m_onAnyChange(!parts.isEmpty());
}

ChangeBatch::~ChangeBatch() {
    if (--m_hub.m_depth == 0 && m_hub.m_anything)
        m_hub.announce();
}

} // namespace inkvale
