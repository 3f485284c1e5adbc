#pragma once

#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace inkvale {

enum class LockOutcome { held, heldByAnother, impossible };

// Only one Inkvale runs per user. The running instance holds an exclusive lock on a file in the
// application data folder and listens on a loop-back port; a second start that finds the lock
// taken asks the running one, over that port, to come to the front, and exits. The lock and
// the server are process-wide: every operation is static.
class SingleInstanceService {
public:
    static constexpr quint16 focusPort = 45291;
    // Answers true when this instance came forward and stays, false when it is quitting.
    using FocusAction = std::function<QCoro::Task<bool>()>;

    // True when this process may run as the one instance: it holds the lock afterwards (also
    // when it held it already), or the lock cannot be taken by anyone here (a read-only folder,
    // a lock path that is no plain file), which is logged and leaves the program running without
    // the guard. False, logged, when another process holds the lock. Never waits: the task is
    // complete when the call returns.
    static QCoro::Task<bool> acquireLock();
    // Takes the lock as soon as its holder lets go, trying for at most limit; true as
    // acquireLock answers it. For a start that met an instance on its way out.
    static QCoro::Task<bool> waitForLock(std::chrono::milliseconds limit);
    // Stops the focus server, then unlocks and closes the lock file (the file stays). Never
    // waits.
    static QCoro::Task<> releaseLock();
    // Listens on 127.0.0.1 for focus requests and runs the action for each; a later call only
    // replaces the action. A port that cannot be bound is logged and the program runs on
    // without focus requests. Never waits.
    static QCoro::Task<> startFocusServer(FocusAction action);
    // Sends "focus" to the running instance and waits briefly for its answer. True when it came
    // forward; false when it is quitting, does not answer, or nobody listens. Never fails.
    static QCoro::Task<bool> requestExistingInstanceFocus();

    // The lock file: the application data folder followed by "/inkvale.instance.lock".
    static QString lockFilePath();

    // Tests only: another lock path and port, so a running Inkvale never collides.
    static void setEndpointForTesting(QString lockPath, quint16 port);

private:
    static LockOutcome tryLock();
    static void stopFocusServer();
};

} // namespace inkvale
