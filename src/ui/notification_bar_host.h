#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace inkvale {

// One notification bar: a line of text and at most one action.
struct NotificationBarContent {
    QString text;
    std::optional<QString> actionLabel;
    std::function<void()> action;
    // How long a bar without an action stays; a bar with one stays until it is hidden.
    int durationMs = 2000;
};

// Shows one bar at a time at the bottom of the screen.
class NotificationBarHost {
public:
    virtual ~NotificationBarHost() = default;
    // Shows the bar; onClosed runs once when it has closed, for whatever reason (its time ran
    // out, its action was pressed, it was hidden).
    virtual void showBar(NotificationBarContent bar, std::function<void()> onClosed) = 0;
    // Hides the bar that is showing, if any.
    virtual void hideCurrentBar() = 0;
};

} // namespace inkvale
