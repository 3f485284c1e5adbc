#pragma once

#include "base/clock.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace inkvale {

struct CrashReporterOptions {
    QString endpoint;              // where items are POSTed; empty: nothing is ever sent
    QString reportFolder;          // empty: the application data folder + "/crash-reports"
    std::function<bool()> consent; // read each time an item is about to leave; none: no consent
    Clock clock = systemClock();   // timestamps and transaction durations
};

// Crash reports of our own, kept on this machine and sent only with the user's consent.
//
// Every report ("item") is a small JSON object in a file of the report folder:
//   "crash"        a fatal signal or an uncaught exception, written by the handlers of
//                  FatalSignalReport as the program dies and sent at the next start;
//   "error"        a critical or fatal Qt message, or captureError();
//   "transaction"  a timed span, such as start-up to the first frame.
// Each has "kind", "timestamp" (ms since the epoch), "release" and "platform", and its own
// fields ("message"; "name" and "durationMs"). No environment, no log history, no paths of
// ours.
//
// Items go out when sendPending() runs (at start) and whenever new ones are recorded. Just
// before an item would leave, the filter for its kind (events or transactions) reads the
// consent: with consent the item is POSTed unchanged as JSON and deleted once the endpoint
// answers 2xx; without, it is deleted unsent. A failed send is logged once and the item waits
// for the next start. Without an endpoint nothing leaves; the newest items are kept, up to
// maxKeptItems, as they are in every case.
class CrashReporter : public QObject {
    Q_OBJECT
public:
    // Every transaction is kept. We take no profiles; the rate is recorded for completeness.
    static constexpr double tracesSampleRate = 1.0;
    static constexpr double profilesSampleRate = 1.0;
    static constexpr int maxKeptItems = 20;

    using TransactionId = quint64; // 0 is no transaction

    // The endpoint this build was configured with (empty unless the build set one).
    static QString buildEndpoint();
    static QString defaultReportFolder();

    explicit CrashReporter(CrashReporterOptions options, QObject* parent = nullptr);
    ~CrashReporter() override;

    QString reportFolder() const { return m_folder; }

    // The fatal-signal and uncaught-exception handlers, and the Qt message handler.
    void installHandlers();
    // Only the Qt message handler: critical and fatal messages become "error" items, and every
    // message still reaches the handler installed before. Removed again with this reporter.
    void installMessageHandler();

    // Sends or drops every waiting item, as consent and endpoint say. Awaiting it while a run
    // is under way waits for that run, and for one more that sees what arrived meanwhile.
    QCoro::Task<> sendPending();

    void captureError(const QString& message);

    TransactionId startTransaction(const QString& name);
    // Records the transaction with its duration; unknown or finished ids are ignored.
    void finishTransaction(TransactionId id);

signals:
    void sendingFinished();

private:
    struct OpenTransaction {
        QString name;
        qint64 startUs = 0;
    };

    // Writes the item into the folder; safe to call from any thread.
    bool writeItem(const QString& kind, QJsonObject fields, qint64 timestampMs) const;
    // Safe to call from any thread; sendSoon asks for a send through the reporter's thread.
    void recordError(const QString& message, bool sendSoon);
    void scheduleSend();
    QCoro::Task<> sendRound();
    // Answers none when the endpoint took the item, otherwise the reason.
    QCoro::Task<std::optional<QString>> post(QByteArray body);
    QString describeFailure(QNetworkReply* reply) const;

    // The two filters. Each reads the consent at the moment it is asked.
    // Read at the moment an item is about to leave, never remembered.
    bool consented() const;
    bool beforeSend(const QJsonObject& event) const;
    bool beforeSendTransaction(const QJsonObject& transaction) const;

    static void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);

    CrashReporterOptions m_options;
    QString m_folder;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_currentReply;
    QHash<TransactionId, OpenTransaction> m_transactions;
    TransactionId m_nextTransaction = 1;
    // Items whose sending failed in this run of the program: they wait for the next start.
    QSet<QString> m_failedItems;
    bool m_sending = false;
    bool m_sendAgain = false;
    bool m_sendScheduled = false;
    bool m_closing = false;
};

} // namespace inkvale
