#pragma once

#include "models/settings.h"
#include "platform/preferences_store.h"

#include <QJsonObject>

#include <functional>
#include <optional>
#include <vector>

namespace inkvale {

// The stored values as loading sees them: a member of the file read directly wins over the
// store's copy, and a value of the wrong type counts as absent.
class StoredValues {
public:
    StoredValues(std::optional<QJsonObject> fileValues, const PreferencesStore& store)
        : m_fileValues(std::move(fileValues)), m_store(store) {}

    std::optional<QJsonValue> get(QLatin1StringView key) const;
    std::optional<bool> boolean(QLatin1StringView key) const;
    // An integral number that 64 bits hold exactly.
    std::optional<qint64> integer(QLatin1StringView key) const;
    std::optional<double> number(QLatin1StringView key) const;
    std::optional<QString> text(QLatin1StringView key) const;
    // A list whose elements are each taken as text.
    std::optional<QStringList> textList(QLatin1StringView key) const;

private:
    std::optional<QJsonObject> m_fileValues;
    const PreferencesStore& m_store;
};

// One row per stored setting: the same table drives loading, saving and the factory reset, so
// the three can never disagree about which keys exist or what they default to.
struct SettingKey {
    // The keys the row owns; the first names it. A reset removes them all.
    std::vector<QLatin1StringView> keys;
    // Applies the stored value, or the rule for a missing one. Logs and keeps what it can
    // when the stored value is malformed.
    std::function<void(const StoredValues&, Settings&)> load;
    // Writes the current value.
    std::function<void(PreferencesStore&, const Settings&)> save;
    // Empty for the settings a factory reset leaves alone; otherwise sets the default.
    std::function<void(Settings&)> reset;
};

// The stored form of the width map: tool name to width.
QString strokeWidthsText(const QMap<QString, double>& widths);

// In the order loading applies them.
const std::vector<SettingKey>& settingKeys();
const SettingKey& settingKey(QLatin1StringView key);

} // namespace inkvale
