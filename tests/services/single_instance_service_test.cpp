// The single-instance guard: the lock between processes (children made with fork) and the
// loop-back focus server, each test on its own lock file and a free port.
#include "services/single_instance_service.h"

#include "platform/platform_error.h"
#include "platform/posix/exclusive_file_lock.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace inkvale::test {
namespace {

constexpr int waitMs = 5000;

std::string lines(const LogCapture& log) {
    return log.lines().join(QLatin1Char('\n')).toStdString();
}

quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return probe.serverPort();
}

// What another process sees: a fresh open of the file and a lock attempt that does not wait.
// Only system calls in the child, which is a copy of a process that may have threads.
bool lockIsFreeForAnotherProcess(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another process that takes the lock and holds it until it is killed.
class LockHolder {
public:
    explicit LockHolder(const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        int ready[2];
        if (pipe(ready) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1)
                _exit(1);
            for (;;)
                pause();
        }
        ::close(ready[1]);
        char held = 'n';
        m_holds = ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { kill(); }

    bool holds() const { return m_holds; }

    void kill() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_holds = false;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        port = freePort();
        ASSERT_NE(port, 0);
        SingleInstanceService::setEndpointForTesting(lockPath, port);
    }
    void TearDown() override {
        QCoro::waitFor(SingleInstanceService::releaseLock());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool acquire() { return QCoro::waitFor(SingleInstanceService::acquireLock()); }

    void startServer() {
        QCoro::waitFor(SingleInstanceService::startFocusServer([this]() -> QCoro::Task<bool> {
            ++focusRuns;
            co_return staying;
        }));
    }

    QTemporaryDir dir;
    // A folder that does not exist yet: taking the lock creates it.
    const QString lockPath = dir.path() + QStringLiteral("/data/Inkvale/inkvale.instance.lock");
    quint16 port = 0;
    int focusRuns = 0;
    bool staying = true; // what the running instance answers: it came forward, or it is quitting
};

TEST_F(SingleInstanceTest, LockIsHeldOnceAndOtherProcessesWaitUntilItIsReleased) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lockPath).path()));
    QFile stale(lockPath);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("left by an earlier instance");
    stale.close();

    EXPECT_TRUE(acquire());
    EXPECT_TRUE(acquire());
    EXPECT_EQ(QFileInfo(lockPath).size(), 27) << "never emptied: it may be someone else's file";
    EXPECT_FALSE(lockIsFreeForAnotherProcess(lockPath));

    QCoro::waitFor(SingleInstanceService::releaseLock());
    EXPECT_TRUE(QFile::exists(lockPath));
    EXPECT_TRUE(lockIsFreeForAnotherProcess(lockPath));
    EXPECT_TRUE(acquire());
}

TEST_F(SingleInstanceTest, LockHeldByAnotherProcessIsRefusedUntilThatProcessDies) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lockPath).path()));
    LockHolder holder(lockPath);
    ASSERT_TRUE(holder.holds());

    LogCapture log;
    EXPECT_FALSE(acquire());
    EXPECT_TRUE(log.contains(QStringLiteral("Another Inkvale instance is already running: "))) << lines(log);

    holder.kill();
    EXPECT_TRUE(QFile::exists(lockPath));
    EXPECT_TRUE(acquire());
}

TEST_F(SingleInstanceTest, ProgramsWeStartDoNotKeepTheLockAfterWeEnd) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lockPath).path()));
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // A child that takes the lock, starts a long-running program and ends without unlocking,
    // as the program does when it exits from the tray.
    const pid_t child = fork();
    if (child == 0) {
        auto lock = ExclusiveFileLock::acquire(lockPath);
        // Closed by the program's exec: reading it to the end waits until the program runs.
        int started[2];
        if (pipe2(started, O_CLOEXEC) != 0)
            _exit(1);
        const pid_t program = fork();
        if (program == 0) {
            execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(started[1]);
        char byte;
        while (::read(started[0], &byte, 1) > 0) {
        }
        _exit(::write(report[1], &program, sizeof program) == sizeof program ? 0 : 1);
    }
    ::close(report[1]);
    pid_t program = -1;
    ASSERT_EQ(::read(report[0], &program, sizeof program), ssize_t(sizeof program));
    ::close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_TRUE(lockIsFreeForAnotherProcess(lockPath));
    ::kill(program, SIGKILL);
}

struct FocusCase {
    const char* name;
    QList<QByteArray> chunks; // sent one by one, each delivered before the next
    int runs;
};

TEST_F(SingleInstanceTest, OnlyAChunkThatTrimsToFocusRunsTheAction) {
    const QList<FocusCase> cases = {
        {"line end is trimmed", {"focus\n"}, 1},
        {"spaces are trimmed", {" focus "}, 1},
        {"tabs and CR LF are trimmed", {"\tfocus\r\n"}, 1},
        {"each chunk counts", {"focus", "focus"}, 2},
        {"a longer word", {"focusx"}, 0},
        {"another word", {"hello"}, 0},
        {"case matters", {"FOCUS"}, 0},
        {"two words in one chunk", {"focus focus"}, 0},
        {"a word split over two chunks", {"fo", "cus"}, 0},
    };
    startServer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        focusRuns = 0;
        QTcpSocket client;
        client.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        ASSERT_TRUE(client.waitForConnected(waitMs));
        for (const auto& chunk : c.chunks) {
            client.write(chunk);
            ASSERT_TRUE(client.waitForBytesWritten(waitMs));
            QTest::qWait(50); // let the server read it as a chunk of its own
        }
        // A plain request on the same connection marks the point where the others are done.
        client.write("focus");
        EXPECT_TRUE(QTest::qWaitFor([&] { return focusRuns == c.runs + 1; }, waitMs)) << focusRuns;
        QTest::qWait(20);
        EXPECT_EQ(focusRuns, c.runs + 1);
    }
}

TEST_F(SingleInstanceTest, ClosedAndFailedConnectionsAreDestroyed) {
    startServer();
    auto* server = QCoreApplication::instance()->findChild<QTcpServer*>();
    ASSERT_NE(server, nullptr);
    {
        QTcpSocket closed;
        closed.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        ASSERT_TRUE(closed.waitForConnected(waitMs));
        QTcpSocket reset;
        reset.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        ASSERT_TRUE(reset.waitForConnected(waitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return server->findChildren<QTcpSocket*>().size() == 2; }, waitMs));
        // No lingering: closing sends a reset, which the server sees as an error.
        const linger noLinger{1, 0};
        ASSERT_EQ(
            setsockopt(int(reset.socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger), 0);
        closed.disconnectFromHost();
        reset.abort();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->findChildren<QTcpSocket*>().isEmpty(); }, waitMs));
}

TEST_F(SingleInstanceTest, RequestReachesTheRunningInstanceAndActionErrorsAreLogged) {
    startServer();
    QCoro::waitFor(SingleInstanceService::requestExistingInstanceFocus());
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusRuns == 1; }, waitMs));

    // A later start replaces the action; a failing one is logged and the server carries on.
    LogCapture log;
    QCoro::waitFor(SingleInstanceService::startFocusServer([]() -> QCoro::Task<bool> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw PlatformError(QStringLiteral("window gone"));
    }));
    QCoro::waitFor(SingleInstanceService::requestExistingInstanceFocus());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return log.lines().contains(QStringLiteral("Error handling focus request: window gone")); },
        waitMs))
        << lines(log);

    startServer();
    QCoro::waitFor(SingleInstanceService::requestExistingInstanceFocus());
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusRuns == 2; }, waitMs));
}

TEST_F(SingleInstanceTest, RequestWithNobodyListeningReturnsQuietly) {
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(QCoro::waitFor(SingleInstanceService::requestExistingInstanceFocus()));
    // A refused connection ends the request at once; it does not sit out the connect timeout.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(log.lines().isEmpty()) << lines(log);
}

TEST_F(SingleInstanceTest, ReleaseStopsTheFocusServer) {
    ASSERT_TRUE(acquire());
    startServer();
    QCoro::waitFor(SingleInstanceService::releaseLock());

    QCoro::waitFor(SingleInstanceService::requestExistingInstanceFocus());
    QTest::qWait(50);
    EXPECT_EQ(focusRuns, 0);
    QTcpServer next;
    EXPECT_TRUE(next.listen(QHostAddress(QHostAddress::LocalHost), port)) << next.errorString().toStdString();
}

TEST_F(SingleInstanceTest, TakenPortIsLoggedAndTheProgramRunsOn) {
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress(QHostAddress::LocalHost), port));
    LogCapture log;
    startServer();
    EXPECT_TRUE(log.contains(QStringLiteral("Could not start focus server: "))) << lines(log);
    EXPECT_EQ(log.lines().size(), 1);
}

// A start that meets an instance on its way out must not exit too: it hears "quitting" (or no
// answer) and takes over once the lock is free.
TEST_F(SingleInstanceTest, TheAnswerTellsAComingForwardInstanceFromAQuittingOne) {
    startServer();
    EXPECT_TRUE(QCoro::waitFor(SingleInstanceService::requestExistingInstanceFocus()));
    staying = false;
    EXPECT_FALSE(QCoro::waitFor(SingleInstanceService::requestExistingInstanceFocus()));
    EXPECT_EQ(focusRuns, 2);

    // An instance that never answers (busy quitting) is not taken for one that came forward.
    QTcpServer silent;
    QCoro::waitFor(SingleInstanceService::releaseLock());
    ASSERT_TRUE(silent.listen(QHostAddress(QHostAddress::LocalHost), port));
    EXPECT_FALSE(QCoro::waitFor(SingleInstanceService::requestExistingInstanceFocus()));
}

TEST_F(SingleInstanceTest, ASecondStartTakesTheLockOnceItsHolderEnds) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lockPath).path()));
    LockHolder holder(lockPath);
    ASSERT_TRUE(holder.holds());
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(QCoro::waitFor(SingleInstanceService::waitForLock(std::chrono::milliseconds(300))));
    EXPECT_GE(clock.elapsed(), 300);

    QTimer::singleShot(200, [&holder] { holder.kill(); });
    EXPECT_TRUE(QCoro::waitFor(SingleInstanceService::waitForLock(std::chrono::seconds(5))));
    EXPECT_FALSE(lockIsFreeForAnotherProcess(lockPath));
}

// A lock path that is no plain file, or a folder that cannot be made: nobody holds the lock, it
// just cannot be taken. The program runs without the guard instead of pretending another runs,
// and touches nothing the path points to.
TEST_F(SingleInstanceTest, ALockThatCannotBeTakenIsToldApartFromOneThatIsHeld) {
    const QString folder = QFileInfo(lockPath).path();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString precious = dir.path() + QStringLiteral("/precious.txt");
    {
        QFile file(precious);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("somebody's work");
    }
    struct Case {
        const char* name;
        std::function<bool()> make;
        const char* why;
    };
    const QByteArray native = QFile::encodeName(lockPath);
    const Case cases[] = {
        {"a link to another file", [&] { return QFile::link(precious, lockPath); }, "symbolic link"},
        {"a dangling link", [&] { return QFile::link(dir.path() + "/nowhere", lockPath); }, "symbolic link"},
        {"a named pipe", [&] { return ::mkfifo(native.constData(), 0600) == 0; }, "named pipe"},
        {"a folder", [&] { return QDir().mkdir(lockPath); }, "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lockPath);
        QDir().rmdir(lockPath);
        ASSERT_TRUE(c.make());
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(acquire());
        EXPECT_LT(clock.elapsed(), 1000) << "never blocks";
        EXPECT_TRUE(
            log.contains(QStringLiteral("Could not take the single-instance lock, running without it")))
            << lines(log);
        EXPECT_TRUE(log.lines().join("").contains(QLatin1StringView(c.why))) << lines(log);
        EXPECT_FALSE(log.contains(QStringLiteral("Another Inkvale instance is already running")));
    }
    QFile::remove(lockPath);
    QFile file(precious);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "somebody's work");

    // The data folder cannot be made (a file stands where a folder should be).
    SingleInstanceService::setEndpointForTesting(precious + QStringLiteral("/inkvale.instance.lock"), port);
    LogCapture log;
    EXPECT_TRUE(acquire());
    EXPECT_TRUE(log.contains(QStringLiteral("Could not take the single-instance lock, running without it")))
        << lines(log);
}

} // namespace
} // namespace inkvale::test
