#include "base/log.h"

#include <QMap>

#include <cstdio>

namespace inkvale {

namespace {
struct Registry {
    QMap<int, LogSinks::Sink> sinks;
    int next = 1;
    bool toStderr = true;
};

Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

void logLine(const QString& line) {
    auto& r = registry();
    if (r.toStderr) {
        const QByteArray bytes = line.toUtf8();
        std::fprintf(stderr, "%s\n", bytes.constData());
    }
    // Copy first: a sink may remove itself while being called.
    const auto sinks = r.sinks;
    for (const auto& sink : sinks)
        sink(line);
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
