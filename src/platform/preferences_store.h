#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace inkvale {

// A per-user store of typed values (bool, integer, double, text, list of text) under text
// keys. A write is visible to reads at once; the store decides when its file follows.
class PreferencesStore {
public:
    // Far above any file of ours (a few kilobytes); a bigger one is not ours to read.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    virtual ~PreferencesStore() = default;

    // Reads the values again from the file. Throws PlatformError when the file exists but
    // cannot be read at all (also when it is no plain file, or longer than maxFileBytes); a file
    // whose contents are not ours is not an error. Either way the store starts empty and keeps
    // that file aside at its first write.
    virtual void reload() = 0;

    // The value under key (without prefix) in its JSON form; none when absent.
    virtual std::optional<QJsonValue> value(const QString& key) const = 0;
    virtual QStringList keys() const = 0;

    virtual void setBool(const QString& key, bool value) = 0;
    virtual void setInt(const QString& key, qint64 value) = 0;
    virtual void setDouble(const QString& key, double value) = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void setStringList(const QString& key, const QStringList& value) = 0;
    virtual void remove(const QString& key) = 0;

    // The file that holds the values: a JSON object whose member names are the keys, each
    // behind keyPrefix().
    virtual QString filePath() const = 0;
    virtual QString keyPrefix() const = 0;
};

} // namespace inkvale
