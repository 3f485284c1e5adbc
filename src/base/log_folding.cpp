#include "base/log_folding.h"

#include <utility>

namespace inkvale {

namespace {
// Every kind ever seen is remembered; a client able to make up kinds without end (it cannot:
// the kinds are our fixed messages) would still be held to this many.
constexpr qsizetype maxKinds = 1000;
} // namespace

QString LogFolding::kindOf(const QString& line) {
    const qsizetype colon = line.indexOf(QLatin1StringView(": "));
    return colon < 0 ? line : line.left(colon + 2);
}

QString LogFolding::leftOutLine(const QString& kind, int count) {
    return QStringLiteral("Log lines left out, too many alike: %1 beginning \"%2\"").arg(count).arg(kind);
}

QStringList LogFolding::admit(const QString& line, qint64 nowMs) {
    const QString kind = kindOf(line);
    auto it = m_kinds.find(kind);
    if (it == m_kinds.end()) {
        if (m_kinds.size() >= maxKinds)
            m_kinds.clear();
        it = m_kinds.insert(kind, Kind{.windowStart = nowMs});
    }
    QStringList out;
    if (nowMs - it->windowStart >= m_windowMs) {
        if (it->leftOut > 0)
            out.append(leftOutLine(kind, it->leftOut));
        *it = Kind{.windowStart = nowMs};
    }
    if (it->written >= m_burst) {
        ++it->leftOut;
        return out;
    }
    ++it->written;
    out.append(line);
    return out;
}

QStringList LogFolding::finish() {
    QStringList out;
    for (auto it = m_kinds.begin(); it != m_kinds.end(); ++it) {
        if (it->leftOut > 0)
            out.append(leftOutLine(it.key(), std::exchange(it->leftOut, 0)));
    }
    return out;
}

} // namespace inkvale
