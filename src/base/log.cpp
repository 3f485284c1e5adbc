#include "base/log.h"

#include <QMap>

#include <cstdio>

namespace inkvale {

namespace {
struct Registry {
    QMap<int, LogSinks::Sink> sinks;
    // Starting at 1 leaves 0 free to mean "not registered", as LogFile uses it.
    int next = 1;
    bool toStderr = true;
};

Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

void logLine(const QString& text) {
    auto& r = registry();
    // The last word on every line, whoever built it: one line, of a bounded length, whatever
    // a value from outside held.
    const QString line = logSafe(text, maxLogLineLength);
    if (r.toStderr) {
        const QByteArray bytes = line.toUtf8();
        std::fprintf(stderr, "%s\n", bytes.constData());
    }
    // Copy first: a sink may remove itself while being called.
    const auto sinks = r.sinks;
    for (const auto& sink : sinks)
        sink(line);
}

QString logSafe(QStringView text, qsizetype maxLength) {
    QString out;
    const QStringView kept = text.left(maxLength);
    out.reserve(kept.size() + 1);
    for (const QChar c : kept) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (text.size() > maxLength)
        out += QChar(0x2026);
    return out;
}

int LogSinks::add(Sink sink) {
    auto& r = registry();
    const int handle = r.next++;
    r.sinks.insert(handle, std::move(sink));
    return handle;
}

void LogSinks::remove(int handle) {
    registry().sinks.remove(handle);
}

void LogSinks::setStderrEnabled(bool on) {
    registry().toStderr = on;
}

} // namespace inkvale
