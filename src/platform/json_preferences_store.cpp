/*
 * Answers reads from a JSON object in memory and writes that object back whole. Setters and
 * remove() change it and queue one flush(), which serves every change made before it runs.
 * m_writePending means a flush is queued, m_unsaved that memory is ahead of the file; a failed
 * write clears only the first. The constructor does not read the file, so call reload() before the
 * first change, or the next write replaces the stored values.
 */
#include "platform/json_preferences_store.h"

#include "base/atomic_file.h"
#include "base/log.h"
#include "platform/platform_error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTimer>

namespace inkvale {

QString JsonPreferencesStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.json");
}

JsonPreferencesStore::JsonPreferencesStore(QString filePath, QString keyPrefix, QObject* parent)
    : QObject(parent), m_filePath(std::move(filePath)), m_prefix(std::move(keyPrefix)) {}

JsonPreferencesStore::~JsonPreferencesStore() {
    // The queued timer will not fire once its context object is gone, so the write must happen
    // here. m_unsaved alone covers an earlier flush that failed.
    if (m_writePending || m_unsaved)
        flush();
}

void JsonPreferencesStore::reload() {
    // Values written but not yet on disk would be lost by reading the file over them.
    if (m_writePending || m_unsaved)
        flush();
    m_document = {};
    QFile file(m_filePath);
    if (!file.exists()) {
        // A missing file is an empty store, with nothing to keep aside.
        m_unreadableFileOnDisk = false;
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // Set before throwing, so if the caller carries on with the empty store, its next write
        // first moves the old file aside.
        m_unreadableFileOnDisk = true;
        throw PlatformError(file.errorString());
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON that is not an object, such as [1, 2], counts as unreadable too. This case leaves
    // the store empty without throwing.
    m_unreadableFileOnDisk = error.error != QJsonParseError::NoError || !document.isObject();
    if (!m_unreadableFileOnDisk)
        m_document = document.object();
}

std::optional<QJsonValue> JsonPreferencesStore::value(const QString& key) const {
    const QJsonValue v = m_document.value(m_prefix + key);
    // A stored null reads as absent, although keys() still lists its key.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return v;
}

QStringList JsonPreferencesStore::keys() const {
    QStringList result;
    for (auto it = m_document.begin(); it != m_document.end(); ++it) {
        // The prefix is cut off so the results can be passed to value(): with "inkvale." as
        // prefix, "inkvale.theme" is listed as "theme".
        if (it.key().startsWith(m_prefix))
            result.append(it.key().mid(m_prefix.size()));
    }
    return result;
}

void JsonPreferencesStore::setBool(const QString& key, bool value) {
    put(key, value);
}
void JsonPreferencesStore::setInt(const QString& key, qint64 value) {
    put(key, value);
}
void JsonPreferencesStore::setDouble(const QString& key, double value) {
    put(key, value);
}
void JsonPreferencesStore::setString(const QString& key, const QString& value) {
    put(key, value);
}
void JsonPreferencesStore::setStringList(const QString& key, const QStringList& value) {
    put(key, QJsonArray::fromStringList(value));
}

void JsonPreferencesStore::remove(const QString& key) {
    m_document.remove(m_prefix + key);
    scheduleWrite();
}

void JsonPreferencesStore::put(const QString& key, const QJsonValue& value) {
    m_document.insert(m_prefix + key, value);
    scheduleWrite();
}

void JsonPreferencesStore::scheduleWrite() {
    m_unsaved = true;
    if (m_writePending)
        return;
    m_writePending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct flush() in the meantime has cleared the flag, which spares a second write.
        if (m_writePending)
            flush();
    });
}

bool JsonPreferencesStore::flush() {
    // Cleared even if the write then fails, so the next change can queue another attempt.
    m_writePending = false;
    if (m_unreadableFileOnDisk && !keepUnreadableFileAside())
        return false;
    const QByteArray text = QJsonDocument(m_document).toJson(QJsonDocument::Indented);
    if (const auto error = writeFileAtomically(m_filePath, text)) {
        logLine(QStringLiteral("Error saving preferences: ") + *error);
        return false;
    }
    m_unsaved = false;
    return true;
}

bool JsonPreferencesStore::keepUnreadableFileAside() {
    // Qualified, since the plain name would find this member function instead.
    const KeptAside kept = inkvale::keepUnreadableFileAside(m_filePath);
    if (!kept.ok) {
        logLine(QStringLiteral("Preferences not saved, the unreadable preferences file could not be "
                               "moved aside: ") +
                m_filePath);
        return false;
    }
    // Reset so that later flushes do not move aside the file this store writes itself.
    m_unreadableFileOnDisk = false;
    if (!kept.asidePath.isEmpty())
        logLine(QStringLiteral("Kept the unreadable preferences file aside as: ") + kept.asidePath);
    return true;
}

} // namespace inkvale
