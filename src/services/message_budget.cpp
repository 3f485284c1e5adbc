/*
 * Taking and asking both first credit the time elapsed since the last call, so no timer is needed.
 */
#include "services/message_budget.h"

#include <algorithm>
#include <cmath>

namespace inkvale {

void MessageBudget::refill(qint64 nowMs) {
    if (m_lastMs >= 0 && nowMs > m_lastMs)
        m_tokens = std::min<double>(m_burst, m_tokens + double(nowMs - m_lastMs) * m_perSecond / 1000.0);
    // An earlier nowMs leaves the mark alone, so no span is credited twice.
    if (m_lastMs < 0 || nowMs > m_lastMs)
        m_lastMs = nowMs;
}

bool MessageBudget::take(qint64 nowMs) {
    refill(nowMs);
    if (m_tokens < 1.0)
        return false;
    m_tokens -= 1.0;
    return true;
}

qint64 MessageBudget::msUntilNext(qint64 nowMs) {
    refill(nowMs);
    if (m_tokens >= 1.0 || m_perSecond <= 0)
        return 0;
    // Rounded up: 0.5 tokens short at 3 per second waits 167 ms, not 166.
    return qint64(std::ceil((1.0 - m_tokens) * 1000.0 / m_perSecond));
}

} // namespace inkvale
