#include "platform/json_preferences_store.h"

#include "base/atomic_file.h"
#include "base/log.h"
#include "base/regular_file.h"
#include "platform/platform_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

namespace inkvale {

QString JsonPreferencesStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.json");
}

JsonPreferencesStore::JsonPreferencesStore(QString filePath, QString keyPrefix, QObject* parent)
    : QObject(parent), m_filePath(std::move(filePath)), m_prefix(std::move(keyPrefix)) {
    m_writeTimer.setSingleShot(true);
    connect(&m_writeTimer, &QTimer::timeout, this, [this] {
        if (m_writePending)
            flush();
    });
}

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
    m_values.clear();
    RegularFileRead read = readRegularFile(m_filePath, maxFileBytes);
    switch (read.status) {
    case RegularFileRead::Status::missing:
        m_unreadableFileOnDisk = false;
        return;
    case RegularFileRead::Status::failed:
    case RegularFileRead::Status::notRegular: // a pipe would block the start, a device never ends
    case RegularFileRead::Status::tooLarge:
        // The store starts empty and keeps the thing aside at the first write.
        m_unreadableFileOnDisk = true;
        throw PlatformError(read.error);
    case RegularFileRead::Status::ok:
        break;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes, &error);
    m_unreadableFileOnDisk = error.error != QJsonParseError::NoError || !document.isObject();
    if (m_unreadableFileOnDisk)
        return;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        m_values.insert(it.key(), it.value());
}

std::optional<QJsonValue> JsonPreferencesStore::value(const QString& key) const {
    const QJsonValue v = m_values.value(m_prefix + key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return v;
}

QStringList JsonPreferencesStore::keys() const {
    QStringList result;
    for (auto it = m_values.keyBegin(); it != m_values.keyEnd(); ++it) {
        if (it->startsWith(m_prefix))
            result.append(it->mid(m_prefix.size()));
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
    if (m_values.remove(m_prefix + key) > 0)
        scheduleWrite();
}

void JsonPreferencesStore::put(const QString& key, const QJsonValue& value) {
    // A value equal to the stored one changes nothing on disk.
    const auto it = m_values.constFind(m_prefix + key);
    if (it != m_values.constEnd() && *it == value)
        return;
    m_values.insert(m_prefix + key, value);
    scheduleWrite();
}

void JsonPreferencesStore::scheduleWrite() {
    m_unsaved = true;
    if (m_writePending)
        return;
    m_writePending = true;
    // The first change after a quiet moment goes out in the next turn; a burst waits out the
    // rest of the interval and then writes its last values once.
    const qint64 interval = minWriteInterval.count();
    const qint64 sinceWrite = m_sinceWrite.isValid() ? m_sinceWrite.elapsed() : interval;
    m_writeTimer.start(int(std::max<qint64>(0, interval - sinceWrite)));
}

bool JsonPreferencesStore::flush() {
    m_writePending = false;
    m_writeTimer.stop();
    m_sinceWrite.start();
    if (m_unreadableFileOnDisk && !keepUnreadableFileAside())
        return false;
    // A fresh object per write: one kept and updated in place would keep every replaced value's
    // bytes in its buffer (Qt 6.4), and grow with each save.
    QJsonObject document;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        document.insert(it.key(), it.value());
    const QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Indented);
    if (const auto target = removeLinkLeadingNowhere(m_filePath))
        logLine(QStringLiteral("The preferences file was a link to a folder that does not exist (") +
                logSafe(*target) + QStringLiteral("), so the preferences are saved in its place: ") +
                logSafe(m_filePath));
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
