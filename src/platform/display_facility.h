#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>

#include <optional>

namespace inkvale {

// One display as the desktop reports it, in logical pixels of the virtual desktop. The optional
// fields are the ones a desktop may leave out.
struct Display {
    qint64 id = 0;
    std::optional<QString> name;
    QSizeF size;                            // the whole display
    std::optional<QPointF> visiblePosition; // top-left corner on the virtual desktop
    std::optional<QSizeF> visibleSize;      // what panels and docks leave free
    std::optional<double> scaleFactor;      // device pixels per logical pixel

    friend bool operator==(const Display&, const Display&) = default;
};

// The displays connected right now. Answers reflect the desktop at the moment of the call, so
// callers ask again rather than keep an answer.
class DisplayFacility {
public:
    virtual ~DisplayFacility() = default;

    virtual QList<Display> allDisplays() const = 0;
    // Throws PlatformError when there is no display at all.
    virtual Display primaryDisplay() const = 0;
    // Runs handler after a display was plugged in, unplugged, moved or resized; a later call
    // replaces the handler. Watching changes nothing about the displays, hence const.
    virtual void onDisplaysChanged(std::function<void()> handler) const = 0;
};

} // namespace inkvale
