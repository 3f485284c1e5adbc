#pragma once

#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <functional>

namespace inkvale {

// Only one Inkvale runs per user. The running instance holds an exclusive lock on a file in the
// application data folder and listens on a loop-back port; a second start that finds the lock
// taken asks the running one, over that port, to come to the front, and exits. The lock and
// the server are process-wide: every operation is static.
class SingleInstanceService {
public:
    static constexpr quint16 focusPort = 45291;
    using FocusAction = std::function<QCoro::Task<>()>;

    // True when this process holds the lock afterwards, also when it held it already. A lock
    // that cannot be taken for any reason is logged and answered false. Never waits: the task
    // is complete when the call returns.
    static QCoro::Task<bool> acquireLock();
    // Stops the focus server, then unlocks and closes the lock file (the file stays). Never
    // waits.
    static QCoro::Task<> releaseLock();
    // Listens on 127.0.0.1 for focus requests and runs the action for each; a later call only
    // replaces the action. A port that cannot be bound is logged and the program runs on
    // without focus requests. Never waits.
    static QCoro::Task<> startFocusServer(FocusAction action);
    // Sends "focus" to the running instance. Never fails: when nobody listens, nothing happens.
    static QCoro::Task<> requestExistingInstanceFocus();

    // The lock file: the application data folder followed by "/inkvale.instance.lock".
    static QString lockFilePath();

    // Tests only: another lock path and port, so a running Inkvale never collides.
    static void setEndpointForTesting(QString lockPath, quint16 port);

private:
    static void stopFocusServer();
};

} // namespace inkvale
