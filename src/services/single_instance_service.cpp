#include "services/single_instance_service.h"

#include "base/log.h"
#include "platform/posix/exclusive_file_lock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace inkvale {

namespace {

constexpr QByteArrayView focusMessage = "focus";
// The running instance's answer to it: it came forward, or it is on its way out and a new start
// should take over once the lock is free.
constexpr QByteArrayView focusedAnswer = "focused";
constexpr QByteArrayView quittingAnswer = "quitting";
// A local connection is accepted or refused at once; these only bound a peer that hangs.
constexpr std::chrono::milliseconds connectTimeout{3000};
constexpr std::chrono::milliseconds writeTimeout{3000};
// Bringing the window forward takes a moment; an instance that has not answered by then is busy
// going away (or is an older one that never answers).
constexpr std::chrono::milliseconds answerTimeout{2000};
constexpr std::chrono::milliseconds lockRetryInterval{100};

struct State {
    std::unique_ptr<ExclusiveFileLock> lock;
    QPointer<QTcpServer> server;
    SingleInstanceService::FocusAction action;
    QString lockPathForTesting;
    QString lastLockError;
    quint16 port = SingleInstanceService::focusPort;
};

State& state() {
    static State s;
    return s;
}

bool isSpace(char byte) {
    return QChar::fromLatin1(byte).isSpace();
}

// The chunk read as characters of one byte each, trimmed, is exactly the focus message.
bool isFocusRequest(QByteArrayView chunk) {
    while (!chunk.isEmpty() && isSpace(chunk.front()))
        chunk = chunk.sliced(1);
    while (!chunk.isEmpty() && isSpace(chunk.back()))
        chunk.chop(1);
    return chunk == focusMessage;
}

// Takes the action by value: stopping the server or replacing the action while it runs must
// not destroy the function being run. The asker hears whether we came forward or are going.
QCoro::Task<> runFocusAction(SingleInstanceService::FocusAction action, QPointer<QTcpSocket> asker) {
    bool staying = true;
    try {
        staying = co_await action();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error handling focus request: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logLine(QStringLiteral("Error handling focus request: unknown error"));
    }
    if (asker && asker->state() == QAbstractSocket::ConnectedState) {
        const QByteArrayView answer = staying ? focusedAnswer : quittingAnswer;
        asker->write(answer.data(), answer.size());
    }
}

// Waits for the connection or its failure, whichever comes first. (Awaiting only "connected"
// would sit out the whole timeout when nobody listens, and a second start would hang that long.)
QCoro::Task<bool> connectToFocusPort(QTcpSocket& socket, quint16 port) {
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    const QDeadlineTimer deadline(connectTimeout);
    while (socket.state() == QAbstractSocket::HostLookupState ||
           socket.state() == QAbstractSocket::ConnectingState) {
        const auto changed = co_await qCoro(&socket, &QAbstractSocket::stateChanged,
                                            std::chrono::milliseconds(deadline.remainingTime()));
        if (!changed)
            co_return false;
    }
    co_return socket.state() == QAbstractSocket::ConnectedState;
}

// A second start says its word and hangs up at once; a connection kept open longer, or more of
// them at a time than any start would make, is someone else's and only holds descriptors.
constexpr std::chrono::seconds focusConnectionLife{5};
constexpr qsizetype maxFocusConnections = 16;

void serve(QTcpSocket* socket) {
    QTimer::singleShot(focusConnectionLife, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    // Each chunk is judged on its own and nothing is kept between chunks, so a peer that
    // streams without end or never closes costs one chunk of memory at a time.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        const QByteArray chunk = socket->readAll();
        if (isFocusRequest(chunk) && state().action)
            runFocusAction(state().action, socket);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

} // namespace

QString SingleInstanceService::lockFilePath() {
    if (!state().lockPathForTesting.isEmpty())
        return state().lockPathForTesting;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/inkvale.instance.lock");
}

void SingleInstanceService::setEndpointForTesting(QString lockPath, quint16 port) {
    state().lockPathForTesting = std::move(lockPath);
    state().port = port;
}

LockOutcome SingleInstanceService::tryLock() {
    auto& s = state();
    if (s.lock)
        return LockOutcome::held;
    LockAttempt attempt = ExclusiveFileLock::acquire(lockFilePath());
    if (attempt.lock) {
        s.lock = std::move(attempt.lock);
        return LockOutcome::held;
    }
    s.lastLockError = attempt.error;
    return attempt.heldByAnother ? LockOutcome::heldByAnother : LockOutcome::impossible;
}

QCoro::Task<bool> SingleInstanceService::acquireLock() {
    switch (tryLock()) {
    case LockOutcome::held:
        co_return true;
    case LockOutcome::heldByAnother:
        logLine(QStringLiteral("Another Inkvale instance is already running: ") + state().lastLockError);
        co_return false;
    case LockOutcome::impossible:
        break;
    }
    // Nobody holds it, it just cannot be taken here (a read-only folder, a path that is no plain
    // file). Refusing to start would leave the user with no Inkvale at all.
    logLine(QStringLiteral("Could not take the single-instance lock, running without it (a second start "
                           "will not find this one): ") +
            state().lastLockError + QStringLiteral(": ") + logSafe(lockFilePath()));
    co_return true;
}

QCoro::Task<bool> SingleInstanceService::waitForLock(std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    for (;;) {
        switch (tryLock()) {
        case LockOutcome::held:
            co_return true;
        case LockOutcome::impossible:
            co_return co_await acquireLock();
        case LockOutcome::heldByAnother:
            break;
        }
        if (deadline.hasExpired())
            co_return false;
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(
            std::min<qint64>(lockRetryInterval.count(), std::max<qint64>(0, deadline.remainingTime())));
        co_await qCoro(&pause).waitForTimeout();
    }
}

QCoro::Task<> SingleInstanceService::releaseLock() {
    stopFocusServer();
    if (auto lock = std::exchange(state().lock, nullptr))
        lock->release();
    co_return;
}

QCoro::Task<> SingleInstanceService::startFocusServer(FocusAction action) {
    auto& s = state();
    s.action = std::move(action);
    if (s.server)
        co_return;
    // Parented to the application so that it goes with it; its connections are its children.
    auto* server = new QTcpServer(QCoreApplication::instance());
    QObject::connect(server, &QTcpServer::newConnection, server, [server] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            if (server->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly).size() > maxFocusConnections) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            serve(socket);
        }
    });
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), s.port)) {
        logLine(QStringLiteral("Could not start focus server: ") + server->errorString());
        delete server;
        co_return;
    }
    s.server = server;
}

void SingleInstanceService::stopFocusServer() {
    auto& s = state();
    const QPointer<QTcpServer> server = std::exchange(s.server, nullptr);
    s.action = nullptr;
    if (server) {
        server->close();
        // Later, not now: we may be inside one of its connections' handlers.
        server->deleteLater();
    }
}

QCoro::Task<bool> SingleInstanceService::requestExistingInstanceFocus() {
    const quint16 port = state().port;
    bool cameForward = false;
    try {
        QTcpSocket socket;
        if (co_await connectToFocusPort(socket, port) &&
            socket.write(focusMessage.data(), focusMessage.size()) == focusMessage.size()) {
            if (socket.bytesToWrite() > 0)
                co_await qCoro(socket).waitForBytesWritten(writeTimeout);
            QByteArray answer;
            const QDeadlineTimer deadline(answerTimeout);
            while (answer.size() < focusedAnswer.size()) {
                if (socket.bytesAvailable() > 0) {
                    answer += socket.read(focusedAnswer.size() - answer.size());
                    continue;
                }
                if (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState ||
                    !co_await qCoro(socket).waitForReadyRead(
                        std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()))))
                    break;
            }
            cameForward = answer == focusedAnswer;
        }
        socket.close();
    } catch (...) {
        // Nobody to ask, or the request failed on the way: the caller decides what comes next.
    }
    co_return cameForward;
}

} // namespace inkvale
