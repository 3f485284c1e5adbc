#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace inkvale {

// The steps of quitting, provided by whoever owns the window and the process.
struct ShutdownSteps {
    // First of all: whatever could bring the overlay back while it quits (the tray) stops.
    std::function<void()> beginQuitting;
    std::function<void()> hideWindow;
    std::function<bool()> shouldSaveContent; // read when quitting, not when built
    std::function<QCoro::Task<>()> saveContent;
    // What a new instance takes over once the lock is free (the bridge's port, the global keys,
    // the preferences still to be written): given up before the lock, or the newcomer finds
    // them taken.
    std::function<QCoro::Task<>()> releaseShared;
    std::function<QCoro::Task<>()> releaseLock;
    std::function<void()> destroyWindow;
    std::function<void(int)> exitProcess;
};

// Hides the window at once, keeps the drawing when the user asked for it, then ends the
// process with status 0. A second request while the first is still saving is ignored, so a
// close request and a SIGTERM at logout never save twice or quit before the save is done.
class ShutdownFlow {
public:
    explicit ShutdownFlow(ShutdownSteps steps) : m_steps(std::move(steps)) {}

    // releaseLock: the close request gives the instance lock up itself; the tray's "exit"
    // leaves that to the end of the process.
    QCoro::Task<> run(bool releaseLock);
    bool isRunning() const { return m_running; }

private:
    ShutdownSteps m_steps;
    bool m_running = false;
};

} // namespace inkvale
