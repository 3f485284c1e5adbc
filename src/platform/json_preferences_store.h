#pragma once

#include "platform/preferences_store.h"

#include <QElapsedTimer>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace inkvale {

// The preferences store as one JSON object in a file of ours. Writes land in memory at once
// and reach the file in the next turn of the event loop, so that a full settings save (some
// thirty-five keys) rewrites the file once; changes that come faster than a person clicks
// (a colour dragged across the wheel, a stream from the browser extension) share one write per
// minWriteInterval. The file is replaced atomically, and a file that cannot be read as a JSON
// object (or is no plain file, or is over maxFileBytes) is renamed aside before the first write,
// never overwritten.
class JsonPreferencesStore : public QObject, public PreferencesStore {
    Q_OBJECT
public:
    // The store's file in the application-data folder, and the prefix of every key.
    static QString defaultFilePath();
    static constexpr QLatin1StringView defaultPrefix{"inkvale."};
    static constexpr std::chrono::milliseconds minWriteInterval{500};

    explicit JsonPreferencesStore(QString filePath, QString keyPrefix = QString(defaultPrefix),
                                  QObject* parent = nullptr);
    // Writes what is still pending, so a change made just before exit is kept.
    ~JsonPreferencesStore() override;

    void reload() override;
    std::optional<QJsonValue> value(const QString& key) const override;
    QStringList keys() const override;
    void setBool(const QString& key, bool value) override;
    void setInt(const QString& key, qint64 value) override;
    void setDouble(const QString& key, double value) override;
    void setString(const QString& key, const QString& value) override;
    void setStringList(const QString& key, const QStringList& value) override;
    void remove(const QString& key) override;
    QString filePath() const override { return m_filePath; }
    QString keyPrefix() const override { return m_prefix; }

    // Writes pending changes now. Answers false (after logging why) when the file was not written.
    bool flush();
    bool hasPendingWrite() const { return m_writePending; }

private:
    void put(const QString& key, const QJsonValue& value);
    void scheduleWrite();
    bool keepUnreadableFileAside();

    QString m_filePath;
    QString m_prefix;
    // The whole file, members of other prefixes included: they are written back untouched.
    QMap<QString, QJsonValue> m_values;
    QTimer m_writeTimer;
    QElapsedTimer m_sinceWrite; // invalid until the first write
    bool m_writePending = false;
    // Memory holds changes the file does not: set by every change, cleared by a write that worked,
    // so a write that failed is tried again at the latest when the store goes.
    bool m_unsaved = false;
    bool m_unreadableFileOnDisk = false;
};

} // namespace inkvale
