#include "services/crash_reporter.h"

#include "base/atomic_file.h"
#include "base/log.h"
#include "base/version.h"
#include "platform/posix/fatal_signal_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <atomic>

#ifndef INKVALE_CRASH_REPORT_ENDPOINT
#define INKVALE_CRASH_REPORT_ENDPOINT ""
#endif

namespace inkvale {

namespace {

const QString errorKind = QStringLiteral("error");
const QString transactionKind = QStringLiteral("transaction");

// An endpoint that accepts the connection and then says nothing must not hold the queue for
// ever: the item stays for the next start.
constexpr int transferTimeoutMs = 30000;

// The Qt message handler is process-wide, and Qt may call it on any thread: the reporter it
// feeds is reached under a lock, and the reporter's destructor takes the same lock.
struct MessageHook {
    QMutex mutex;
    CrashReporter* reporter = nullptr;
    std::atomic<QtMessageHandler> previous = nullptr; // read without the lock, by every message
    bool installed = false;
};

MessageHook& hook() {
    static MessageHook h;
    return h;
}

thread_local bool t_recording = false;

QString release() {
    return programVersion();
}

} // namespace

QString CrashReporter::buildEndpoint() {
    return QStringLiteral(INKVALE_CRASH_REPORT_ENDPOINT);
}

QString CrashReporter::defaultReportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/crash-reports");
}

CrashReporter::CrashReporter(CrashReporterOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_folder(m_options.reportFolder.isEmpty() ? defaultReportFolder() : m_options.reportFolder),
      m_network(new QNetworkAccessManager(this)) {
    if (!m_options.clock)
        m_options.clock = systemClock();
    QDir().mkpath(m_folder);
}

CrashReporter::~CrashReporter() {
    {
        auto& h = hook();
        QMutexLocker lock(&h.mutex);
        if (h.reporter == this) {
            h.reporter = nullptr;
            const QtMessageHandler current = qInstallMessageHandler(h.previous);
            if (current == onQtMessage) {
                h.installed = false;
            } else {
                // Someone installed a handler after ours and passes messages on to it: leave
                // theirs in place; ours, with no reporter, only passes them further down.
                qInstallMessageHandler(current);
            }
        }
    }
    // A send in flight ends now; the running rounds see m_closing and stop, and whoever waits
    // for them is let go.
    m_closing = true;
    if (m_currentReply)
        m_currentReply->abort();
    if (m_sending)
        emit sendingFinished();
}

void CrashReporter::installHandlers() {
    // The folder exists since construction: the signal handler cannot create it.
    FatalSignalReport::install(m_folder, release());
    installMessageHandler();
}

void CrashReporter::installMessageHandler() {
    auto& h = hook();
    QMutexLocker lock(&h.mutex);
    h.reporter = this;
    if (!h.installed) {
        h.previous = qInstallMessageHandler(onQtMessage);
        h.installed = true;
    }
}

void CrashReporter::onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    auto& h = hook();
    // A message raised while this thread records one (a file warning, say) only passes on:
    // taking the lock again here would wait for ever.
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !t_recording) {
        t_recording = true;
        {
            QMutexLocker lock(&h.mutex);
            if (h.reporter)
                h.reporter->recordError(message, type == QtCriticalMsg);
        }
        t_recording = false;
    }
    if (const QtMessageHandler previous = h.previous.load())
        previous(type, context, message);
}

void CrashReporter::captureError(const QString& message) {
    recordError(message, true);
}

void CrashReporter::recordError(const QString& message, bool sendSoon) {
    // Written at once, whatever thread this is: after a fatal message Qt aborts the process as
    // soon as the handlers return, and the item is then sent at the next start.
    if (!writeItem(errorKind, {{QStringLiteral("message"), message}}, m_options.clock() / 1000) || !sendSoon)
        return;
    // Always through the event loop of the reporter's thread: the message may come from inside
    // a send, or from another thread.
    QMetaObject::invokeMethod(
        this, [this] { scheduleSend(); }, Qt::QueuedConnection);
}

CrashReporter::TransactionId CrashReporter::startTransaction(const QString& name) {
    if (QRandomGenerator::global()->generateDouble() >= tracesSampleRate)
        return 0;
    const TransactionId id = m_nextTransaction++;
    m_transactions.insert(id, OpenTransaction{name, m_options.clock()});
    return id;
}

void CrashReporter::finishTransaction(TransactionId id) {
    const auto it = m_transactions.constFind(id);
    if (it == m_transactions.cend())
        return;
    const OpenTransaction transaction = *it;
    m_transactions.erase(it);
    // A wall clock set back during the span must not make a negative duration.
    const qint64 durationMs = std::max<qint64>(0, (m_options.clock() - transaction.startUs) / 1000);
    const QJsonObject fields{{QStringLiteral("name"), transaction.name},
                             {QStringLiteral("durationMs"), durationMs}};
    if (writeItem(transactionKind, fields, transaction.startUs / 1000))
        scheduleSend();
}

bool CrashReporter::writeItem(const QString& kind, QJsonObject fields, qint64 timestampMs) const {
    static std::atomic<quint64> sequence{0};
    fields.insert(QStringLiteral("kind"), kind);
    fields.insert(QStringLiteral("timestamp"), timestampMs);
    fields.insert(QStringLiteral("release"), release());
    fields.insert(QStringLiteral("platform"), QStringLiteral("linux"));
    // Names sort by time, the way the fatal-signal handler names its reports.
    const QString name = QStringLiteral("%1-%2-%3-%4.json")
                             .arg(timestampMs, 13, 10, QLatin1Char('0'))
                             .arg(kind)
                             .arg(QCoreApplication::applicationPid())
                             .arg(sequence++);
    return !writeFileAtomically(m_folder + QLatin1Char('/') + name,
                                QJsonDocument(fields).toJson(QJsonDocument::Compact));
}

void CrashReporter::scheduleSend() {
    if (m_sendScheduled)
        return;
    m_sendScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_sendScheduled = false;
            sendPending();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> CrashReporter::sendPending() {
    const QPointer<CrashReporter> self(this);
    if (m_sending) {
        m_sendAgain = true;
        co_await qCoro(this, &CrashReporter::sendingFinished);
        co_return;
    }
    m_sending = true;
    do {
        m_sendAgain = false;
        co_await sendRound();
        if (!self || m_closing)
            co_return;
    } while (m_sendAgain);
    m_sending = false;
    emit sendingFinished();
}

QCoro::Task<> CrashReporter::sendRound() {
    const QPointer<CrashReporter> self(this);
    QDir folder(m_folder);
    // Left by a handler that died while writing: never complete, never sent.
    for (const QString& name : folder.entryList({QStringLiteral("*.partial")}, QDir::Files))
        folder.remove(name);
    QStringList names = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    while (names.size() > maxKeptItems)
        folder.remove(names.takeFirst());

    for (const QString& name : std::as_const(names)) {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray body = file.readAll();
        file.close();
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            QFile::remove(path);
            continue;
        }
        const QJsonObject item = document.object();
        const bool allowed = item.value(QStringLiteral("kind")).toString() == transactionKind
                                 ? beforeSendTransaction(item)
                                 : beforeSend(item);
        if (!allowed) {
            QFile::remove(path);
            continue;
        }
        if (m_options.endpoint.isEmpty() || m_failedItems.contains(name))
            continue;
        const std::optional<QString> failure = co_await post(body);
        if (!self || m_closing)
            co_return;
        if (failure) {
            // The endpoint is down or refusing: the rest waits rather than failing one by one.
            logLine(QStringLiteral("Error sending crash report: ") + *failure);
            m_failedItems.insert(name);
            co_return;
        }
        QFile::remove(path);
    }
}

QCoro::Task<std::optional<QString>> CrashReporter::post(QByteArray body) {
    QNetworkRequest request{QUrl(m_options.endpoint)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = m_network->post(request, body);
    m_currentReply = reply;
    co_await reply;
    std::optional<QString> failure;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        failure = describeFailure(reply);
    reply->deleteLater();
    co_return failure;
}

QString CrashReporter::describeFailure(QNetworkReply* reply) const {
    // An answer from the server is described in our own words: Qt's text for it quotes the
    // whole address, and an endpoint may hold a key in its path or query.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        QString text = QStringLiteral("HTTP ") + QString::number(status.toInt());
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (!reason.isEmpty())
            text += QLatin1Char(' ') + reason;
        return text;
    }
    // Network failures: Qt's texts name at most the host, never the path or query.
    return reply->errorString();
}

bool CrashReporter::consented() const {
    return m_options.consent && m_options.consent();
}

bool CrashReporter::beforeSend(const QJsonObject& event) const {
    Q_UNUSED(event);
    return consented();
}

bool CrashReporter::beforeSendTransaction(const QJsonObject& transaction) const {
    Q_UNUSED(transaction);
    return consented();
}

} // namespace inkvale
