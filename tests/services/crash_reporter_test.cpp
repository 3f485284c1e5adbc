// Crash reports: what is kept, what leaves and when, against a small HTTP endpoint in the
// test; and the reports the fatal-signal and terminate handlers leave in children that die.
#include "services/crash_reporter.h"

#include "platform/posix/fatal_signal_report.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace inkvale::test {
namespace {

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds, so only a failing
// test waits this long.
constexpr int waitMs = 5000;

std::string lines(const LogCapture& log) {
    return log.lines().join(QLatin1Char('\n')).toStdString();
}

// Text that is not a JSON object gives an empty object, so a broken item shows up as failed value
// comparisons.
QJsonObject parse(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// Records every request and answers each with `status`, one request per connection.
class HttpSink : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QByteArray contentType;
        QByteArray body;
    };

    HttpSink() {
        // Port 0 lets the system pick a free port, which url() reads back; parallel test runs
        // therefore do not collide.
        m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may find several connections waiting, so the queue is drained.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString& target = QStringLiteral("/report")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(target);
    }

    int status = 200;
    bool answers = true; // false: read the request and never answer
    QList<Request> requests;

private:
    // A request may arrive in pieces, so bytes are gathered per socket and parsed from the start
    // on each readyRead until the request is complete.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting at LF leaves a CR at the end of each line; the trimmed() calls below remove
        // it.
        const QList<QByteArray> headerLines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = headerLines.value(0).trimmed().split(' ');
        // value() gives an empty entry where the request line is too short, instead of reading out
        // of bounds.
        Request request{requestLine.value(0), requestLine.value(1), {}, {}};
        qsizetype length = 0;
        for (const QByteArray& line : headerLines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "content-type")
                request.contentType = value;
        }
        // The 4 is the CR LF CR LF after the headers: with headerEnd at 100 and a length of 20,
        // the request is complete at 124 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        // Recorded before any answer is written, so a test can see the request while the reporter
        // is still waiting. That is why tests wait for the item files to go as well as for the
        // request count.
        requests.append(request);
        if (!answers)
            return;
        const QByteArray reason = status == 200 ? "OK" : "Internal Server Error";
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // Closes only after the pending answer has been written, and matches the "Connection:
        // close" just sent.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The consent and clock callbacks read the fixture's fields at each call, so a test can change
    // consent or nowUs under a living reporter. The reporter must not outlive the fixture.
    std::unique_ptr<CrashReporter> makeReporter(QString endpoint) {
        CrashReporterOptions options;
        options.endpoint = std::move(endpoint);
        options.reportFolder = folder;
        options.consent = [this] { return consent; };
        options.clock = [this] { return nowUs; };
        return std::make_unique<CrashReporter>(std::move(options));
    }

    // Sorted by name, which is oldest first here because the names begin with timestamps of equal
    // length.
    QStringList items() const {
        return QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    }

    // A file that cannot be opened reads as empty, which then fails the caller's comparison.
    QByteArray readItem(const QString& name) const {
        QFile file(folder + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A report as the fatal-signal handler leaves it for the next start.
    QByteArray writePendingCrash(qint64 timestampMs) const {
        const QByteArray json = R"({"kind":"crash","timestamp":)" + QByteArray::number(timestampMs) +
                                R"(,"release":"0.1.0","platform":"linux","reason":"signal","signal":11,)"
                                R"("signalName":"SIGSEGV"})";
        QDir().mkpath(folder);
        // The name starts with the timestamp, as in 1600000000000-crash-4242.json, so sorting by
        // name sorts by age.
        QFile file(folder + QStringLiteral("/%1-crash-4242.json").arg(timestampMs));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(json);
        return json;
    }

    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it. The folder itself does not exist
    // until a test or the code under test makes it.
    const QString folder = dir.path() + QStringLiteral("/crash-reports");
    HttpSink sink;
    bool consent = true;
    // Microseconds, while the items carry milliseconds: this value appears in them as
    // 1700000000000.
    qint64 nowUs = 1'700'000'000'000'000;
};

// Items already on disk leave through sendPending(), whereas an error or a finished transaction is
// sent without a further call. The body of the crash must match the file byte for byte.
TEST_F(CrashReporterTest, WithConsentItemsLeaveUnchangedAndAreDeleted) {
    const QByteArray crash = writePendingCrash(1'600'000'000'000);
    auto reporter = makeReporter(sink.url());
    QCoro::waitFor(reporter->sendPending());
    ASSERT_EQ(sink.requests.size(), 1);
    EXPECT_EQ(sink.requests[0].method, "POST");
    EXPECT_EQ(sink.requests[0].target, "/report");
    EXPECT_EQ(sink.requests[0].contentType, "application/json");
    EXPECT_EQ(sink.requests[0].body, crash);

    reporter->captureError(QStringLiteral("tray icon vanished"));
    const auto startUp = reporter->startTransaction(QStringLiteral("start-up"));
    // 250,000 microseconds become a durationMs of 250. The transaction's timestamp is still
    // expected to be 1700000000000, its start and not its end.
    nowUs += 250'000;
    reporter->finishTransaction(startUp);
    reporter->finishTransaction(startUp); // already finished: nothing more

    EXPECT_TRUE(QTest::qWaitFor([&] { return sink.requests.size() == 3 && items().isEmpty(); }, waitMs))
        << sink.requests.size() << " requests, items left: " << items().join(' ').toStdString();
    ASSERT_EQ(sink.requests.size(), 3);
    const QJsonObject error = parse(sink.requests[1].body);
    EXPECT_EQ(error.value("kind"), "error");
    EXPECT_EQ(error.value("message"), "tray icon vanished");
    EXPECT_EQ(error.value("timestamp").toInteger(), 1700000000000);
    const QJsonObject transaction = parse(sink.requests[2].body);
    EXPECT_EQ(transaction.value("kind"), "transaction");
    EXPECT_EQ(transaction.value("name"), "start-up");
    EXPECT_EQ(transaction.value("durationMs"), 250);
    EXPECT_EQ(transaction.value("timestamp").toInteger(), 1700000000000);
    EXPECT_EQ(transaction.value("release"), "0.1.0");
}

// Covers the three kinds of item, a crash from an earlier run, an error and a transaction: without
// consent each must disappear from disk without a request.
TEST_F(CrashReporterTest, WithoutConsentNothingLeavesAndPendingItemsAreDeleted) {
    consent = false;
    writePendingCrash(1'600'000'000'000);
    auto reporter = makeReporter(sink.url());
    reporter->captureError(QStringLiteral("tray icon vanished"));
    reporter->finishTransaction(reporter->startTransaction(QStringLiteral("start-up")));
    QCoro::waitFor(reporter->sendPending());

    EXPECT_TRUE(QTest::qWaitFor([&] { return items().isEmpty(); }, waitMs))
        << items().join(' ').toStdString();
    EXPECT_TRUE(sink.requests.isEmpty());
}

TEST_F(CrashReporterTest, ConsentIsReadAsEachItemLeaves) {
    auto reporter = makeReporter(sink.url());
    reporter->captureError(QStringLiteral("first"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.requests.size() == 1 && items().isEmpty(); }, waitMs));

    // The same reporter stays in use, so an answer remembered from the first item would let the
    // second one out.
    consent = false;
    reporter->captureError(QStringLiteral("second"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return items().isEmpty(); }, waitMs));
    EXPECT_EQ(sink.requests.size(), 1);

    consent = true;
    reporter->captureError(QStringLiteral("third"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.requests.size() == 2 && items().isEmpty(); }, waitMs));
    // The second request carries the third error: the one captured without consent was dropped,
    // not held back until consent returned.
    EXPECT_EQ(parse(sink.requests[1].body).value("message"), "third");
}

// The timestamps end in 000 to 024. With the oldest five gone, the first name left ends in 005,
// which means 20 items are kept.
TEST_F(CrashReporterTest, WithoutEndpointOnlyTheNewestItemsAreKept) {
    for (int i = 0; i < 25; ++i)
        writePendingCrash(1'600'000'000'000 + i);
    auto reporter = makeReporter(QString());
    QCoro::waitFor(reporter->sendPending());

    const QStringList kept = items();
    ASSERT_EQ(kept.size(), CrashReporter::maxKeptItems);
    EXPECT_EQ(kept.first(), QStringLiteral("1600000000005-crash-4242.json"));
    EXPECT_TRUE(sink.requests.isEmpty());
}

TEST_F(CrashReporterTest, FailedSendIsLoggedOnceAndItemsWaitForTheNextStart) {
    writePendingCrash(1'600'000'000'000);
    writePendingCrash(1'600'000'000'001);
    sink.status = 500;
    // The query carries a key, so that the log checks below would notice an endpoint written out
    // in full.
    const QString endpoint = sink.url(QStringLiteral("/report?key=secret-key"));
    {
        LogCapture log;
        auto reporter = makeReporter(endpoint);
        QCoro::waitFor(reporter->sendPending());
        // The endpoint failed: the rest is not tried one by one, and nothing is lost.
        EXPECT_EQ(sink.requests.size(), 1);
        // The whole line is compared, which also proves that neither the address nor its key is in
        // it.
        EXPECT_EQ(log.lines(),
                  QStringList{QStringLiteral("Error sending crash report: HTTP 500 Internal Server Error")})
            << lines(log);
        EXPECT_EQ(items().size(), 2);
    }
    {
        LogCapture log;
        // Nobody listens on port 1 of this machine.
        auto reporter = makeReporter(QStringLiteral("http://127.0.0.1:1/report?key=secret-key"));
        QCoro::waitFor(reporter->sendPending());
        EXPECT_EQ(log.lines().size(), 1) << lines(log);
        // Only the start is compared, because the rest is the network layer's own wording for a
        // refused connection.
        EXPECT_TRUE(log.contains(QStringLiteral("Error sending crash report: "))) << lines(log);
        EXPECT_FALSE(log.lines().join(' ').contains(QStringLiteral("secret-key"))) << lines(log);
        EXPECT_EQ(items().size(), 2);
    }
    sink.status = 200;
    auto nextStart = makeReporter(endpoint);
    QCoro::waitFor(nextStart->sendPending());
    // One request from the failed first round, none from the round to port 1, and now one for each
    // of the two items: 1 + 0 + 2.
    EXPECT_EQ(sink.requests.size(), 3);
    EXPECT_TRUE(items().isEmpty());
}

TEST_F(CrashReporterTest, ReporterGoingAwayMidSendKeepsTheItem) {
    writePendingCrash(1'600'000'000'000);
    // Leaves the request open, so the reporter is certain to be in the middle of a send when it is
    // destroyed.
    sink.answers = false;
    auto reporter = makeReporter(sink.url());
    bool finished = false;
    // Both arguments are references kept in the coroutine frame. After the wait it touches only
    // done, because r may be gone by then.
    auto waiter = [](CrashReporter& r, bool& done) -> QCoro::Task<> {
        co_await r.sendPending();
        done = true;
    };
    // The task starts at once and runs on by itself after the returned object is dropped; its end
    // is seen through finished.
    waiter(*reporter, finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.requests.size() == 1; }, waitMs));

    // Destroying the reporter must wake whoever awaits sendPending(), or the waiting coroutine
    // would hang for good. The short wait after it lets the event loop run the wake-up.
    reporter.reset();
    QTest::qWait(10);
    EXPECT_TRUE(finished);
    // No answer came, so delivery is unknown and the item has to stay for another try.
    EXPECT_EQ(items().size(), 1);
}

// Global because a Qt message handler is a plain function pointer, so the lambda below cannot
// capture anything.
QStringList g_messagesSeen;

TEST_F(CrashReporterTest, CriticalQtMessagesBecomeErrorItemsAndStillReachTheHandlerBefore) {
    g_messagesSeen.clear();
    // Installed before the reporter's own handler, so that the reporter finds this one as the
    // handler to pass messages on to.
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { g_messagesSeen.append(message); });
    {
        auto reporter = makeReporter(sink.url());
        reporter->installMessageHandler();
        qWarning("only a warning");
        qCritical("the disk is full");
        EXPECT_TRUE(QTest::qWaitFor([&] { return sink.requests.size() == 1 && items().isEmpty(); }, waitMs));
        // One request for two messages: the warning was passed on but did not become an item.
        ASSERT_EQ(sink.requests.size(), 1);
        EXPECT_EQ(parse(sink.requests[0].body).value("kind"), "error");
        EXPECT_EQ(parse(sink.requests[0].body).value("message"), "the disk is full");
    }
    // By now the reporter's destructor must have taken its handler out; otherwise this message
    // would run into a destroyed object.
    qCritical("after the reporter has gone");
    qInstallMessageHandler(before);

    EXPECT_EQ(g_messagesSeen,
              (QStringList{QStringLiteral("only a warning"), QStringLiteral("the disk is full"),
                           QStringLiteral("after the reporter has gone")}));
    EXPECT_TRUE(items().isEmpty());
}

// --- Reports left by processes that die -------------------------------------------------------

volatile bool g_keepRecursing = true;

// Uses at least 1 KB of stack per call. The volatile buffer and the addition after the recursive
// call keep the compiler from turning the recursion into a loop, and the volatile flag keeps it
// from assuming that the recursion never ends.
int overflowTheStack(int depth) {
    volatile char frame[1024];
    frame[0] = char(depth);
    if (!g_keepRecursing)
        return 0;
    return overflowTheStack(depth + 1) + frame[0];
}

void throwStdException() {
    throw std::runtime_error("settings \"gone\"\n\xff caf\xc3\xa9");
}

// Not derived from std::exception, so there is no what() text to report.
void throwNumber() {
    throw 42;
}

// An exception that reaches a noexcept boundary ends the program through std::terminate, as
// one escaping the event loop would.
void callNoexcept(void (*f)()) noexcept {
    f();
}

// Runs `die` in a child with the handlers installed and answers how the child ended.
int statusOfChildThat(const QString& folder, const std::function<void()>& die) {
    const pid_t child = fork();
    if (child == 0) {
        // These children crash on purpose, so they must not leave core files behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // The runtime's own terminate message is expected; keep it out of the test output.
        const int devNull = ::open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        FatalSignalReport::install(folder, QStringLiteral("9.9.9"));
        die();
        // Reached only if die() returns. It is a normal exit, so the callers' WIFSIGNALED check
        // fails, and _exit skips the exit handlers and output buffers copied from the parent.
        _exit(99);
    }
    // Stays 0 if waitpid fails, which reads as a normal exit and so also fails the callers' check.
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

struct SignalCase {
    const char* name;
    void (*die)();
    int signal;
    const char* signalName;
};

TEST_F(CrashReporterTest, FatalSignalLeavesAReportAndTheProcessStillDiesOfIt) {
    // In the stack overflow case no room is left on the normal stack, so a report can only be
    // written if the handler runs on an alternate one.
    const SignalCase cases[] = {
        {"raised SIGSEGV", [] { raise(SIGSEGV); }, SIGSEGV, "SIGSEGV"},
        {"raised SIGBUS", [] { raise(SIGBUS); }, SIGBUS, "SIGBUS"},
        {"raised SIGFPE", [] { raise(SIGFPE); }, SIGFPE, "SIGFPE"},
        {"raised SIGILL", [] { raise(SIGILL); }, SIGILL, "SIGILL"},
        {"abort()", [] { abort(); }, SIGABRT, "SIGABRT"},
        {"stack overflow", [] { overflowTheStack(0); }, SIGSEGV, "SIGSEGV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty folder, so the single file found afterwards belongs to
        // it.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));

        const int status = statusOfChildThat(folder, c.die);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        // The handler must let the signal take its usual effect after writing, so that the parent
        // sees the true cause of death.
        EXPECT_EQ(WTERMSIG(status), c.signal);

        // Lists every file, not just *.json, so a half-written or temporary file left behind is
        // noticed too.
        const QStringList all = QDir(folder).entryList(QDir::Files);
        ASSERT_EQ(all.size(), 1) << all.join(' ').toStdString();
        ASSERT_TRUE(all[0].endsWith(QStringLiteral(".json"))) << all[0].toStdString();
        QJsonParseError error;
        const QJsonObject report = QJsonDocument::fromJson(readItem(all[0]), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << readItem(all[0]).toStdString();
        EXPECT_EQ(report.value("kind"), "crash");
        EXPECT_EQ(report.value("reason"), "signal");
        EXPECT_EQ(report.value("signal"), c.signal);
        EXPECT_EQ(report.value("signalName"), c.signalName);
        EXPECT_EQ(report.value("release"), "9.9.9");
        // The child uses the real clock, not nowUs. The bound also proves the unit: the present
        // time in seconds would be about a thousand times smaller.
        EXPECT_GT(report.value("timestamp").toDouble(), 1'600'000'000'000.0);
    }
}

TEST_F(CrashReporterTest, UncaughtExceptionLeavesOneReportThatTheNextStartSends) {
    // A missing key reads as Undefined, so that value in a row demands that the report has no
    // "exception" field at all.
    struct ExceptionCase {
        const char* name;
        void (*die)();
        QJsonValue exception;
    };
    const ExceptionCase cases[] = {
        // Quotes and line ends escaped, a byte that is not UTF-8 replaced, UTF-8 kept.
        {"std::exception", [] { callNoexcept(throwStdException); },
         QStringLiteral("settings \"gone\"\n\uFFFD caf\u00e9")},
        {"anything else", [] { callNoexcept(throwNumber); }, QJsonValue::Undefined},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const int status = statusOfChildThat(folder, c.die);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGABRT);

        // One report: the abort() that follows is not reported a second time.
        ASSERT_EQ(items().size(), 1) << items().join(' ').toStdString();
        const QByteArray written = readItem(items()[0]);
        const QJsonObject report = parse(written);
        EXPECT_EQ(report.value("kind"), "crash");
        EXPECT_EQ(report.value("reason"), "uncaught exception");
        EXPECT_EQ(report.value("exception"), c.exception) << written.toStdString();

        auto nextStart = makeReporter(sink.url());
        QCoro::waitFor(nextStart->sendPending());
        ASSERT_FALSE(sink.requests.isEmpty());
        // The sink keeps its requests across the cases, so the latest one is compared. It must
        // equal the file's bytes, not merely hold the same JSON.
        EXPECT_EQ(sink.requests.last().body, written);
        EXPECT_TRUE(items().isEmpty());
    }
}

TEST_F(CrashReporterTest, FatalQtMessageLeavesAnErrorItemBesideTheCrashReport) {
    // The reporter is built inside the child, so its handlers never replace those of the test
    // process. They are installed on top of the ones statusOfChildThat has already set up.
    const int status = statusOfChildThat(folder, [this] {
        // The reporter as the program has it, handlers and all.
        CrashReporter reporter(CrashReporterOptions{{}, folder, {}, systemClock()});
        reporter.installHandlers();
        qFatal("settings store unusable");
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);

    QStringList kinds;
    QString message;
    for (const QString& name : items()) {
        const QJsonObject item = parse(readItem(name));
        kinds.append(item.value("kind").toString());
        if (item.value("kind") == "error")
            message = item.value("message").toString();
    }
    // The file order depends on the timestamps in the names, so the kinds are sorted before they
    // are compared.
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("crash"), QStringLiteral("error")}))
        << items().join(' ').toStdString();
    EXPECT_EQ(message, QStringLiteral("settings store unusable"));
}

} // namespace
} // namespace inkvale::test
