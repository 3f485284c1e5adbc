#pragma once

#include <QtGlobal>

namespace inkvale {

// How many messages one client may have acted on: burst at once, then perSecond more each
// second (a token bucket). No extension comes near it; a client that floods the bridge is held
// to it, so the overlay and the other clients stay responsive.
class MessageBudget {
public:
    MessageBudget(int perSecond, int burst) : m_perSecond(perSecond), m_burst(burst), m_tokens(burst) {}

    // Takes one message's share at nowMs (a monotonic clock); false when none is left.
    bool take(qint64 nowMs);
    // Milliseconds from nowMs until take() would succeed again.
    qint64 msUntilNext(qint64 nowMs);

private:
    void refill(qint64 nowMs);

    int m_perSecond;
    int m_burst;
    double m_tokens;
    qint64 m_lastMs = -1;
};

} // namespace inkvale
