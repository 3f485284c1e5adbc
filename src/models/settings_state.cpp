#include "models/settings_state.h"

#include "base/log.h"
#include "base/regular_file.h"
#include "models/setting_keys.h"
#include "platform/login_registration.h"
#include "platform/platform_error.h"
#include "platform/preferences_store.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace inkvale {

namespace {

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// Strings appear without quotes, and null and undefined both become "null". The result is meant
// for comparing signatures, not for parsing back.
QString valueText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // 17 significant digits tell any two different doubles apart, so even the smallest change
        // of a number alters the signature.
        return QString::number(v.toDouble(), 'g', 17);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

// Every key with its value, sorted: equal texts mean nothing was changed since last time.
template <typename Lookup> QString signatureOf(QStringList keys, Lookup valueOf) {
    // Sorting makes the text independent of the order in which the keys arrive: b = true and a = 1
    // give "a:1;b:true;".
    keys.sort();
    QString signature;
    for (const QString& key : keys)
        signature += key + QLatin1Char(':') + valueText(valueOf(key)) + QLatin1Char(';');
    return signature;
}

// The store's file as it is on disk, read separately from the store.
std::optional<QJsonObject> readFileValues(const QString& path) {
    // As bounded as the store's own read, and only a plain file: a pipe would block the start.
    const RegularFileRead read = readRegularFile(path, PreferencesStore::maxFileBytes);
    if (read.status == RegularFileRead::Status::missing)
        return std::nullopt;
    QString error = read.error;
    if (read.status == RegularFileRead::Status::ok) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(read.bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            error = parseError.errorString();
        else if (!doc.isObject())
            error = QStringLiteral("not a JSON object");
        else
            return doc.object();
    }
    logLine(QStringLiteral("Failed to read prefs file: ") + error);
    return std::nullopt;
}

} // namespace

// Reads nothing yet: values() shows the initial defaults until loadSettings() runs.
SettingsState::SettingsState(SettingsEnvironment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {}

SettingsState::~SettingsState() = default;

// The platform's brightness counts only in system mode; a light theme on a dark desktop still
// gives false.
bool SettingsState::isDarkModeActive(Brightness platform) const {
    switch (m_values.themeMode) {
    case AppThemeMode::dark:
        return true;
    case AppThemeMode::system:
        return platform == Brightness::dark;
    case AppThemeMode::light:
        break;
    }
    return false;
}

// If the store cannot be obtained or reloaded, the method logs, leaves m_values as they are and
// does not emit changed(). Otherwise every row of the key table is loaded, but only when the
// content differs from the last signature.
void SettingsState::loadSettings() {
    try {
        m_store = obtainStore();
        m_store->reload();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error loading the preferences store: ") + errorText(e));
        return;
    }

    std::optional<QJsonObject> fileValues = readFileValues(m_store->filePath());
    const QString signature =
        fileValues
            ? signatureOf(fileValues->keys(), [&](const QString& key) { return fileValues->value(key); })
            : signatureOfStore();
    // An empty store signs as "", like a fresh object: the initial values stand untouched.
    if (signature == m_lastSignature)
        return;
    m_lastSignature = signature;

    // Moves the file's values away, so the signature has to be computed before this point.
    const StoredValues stored(std::move(fileValues), *m_store);
    for (const SettingKey& row : settingKeys())
        row.load(stored, m_values);
    // Needs startOnLogin as just loaded, so it follows the rows. Its failures are caught inside,
    // and changed() is still emitted.
    syncLoginRegistration();
    emit changed();
}

// An unset function and a null result both end in the same exception, so callers can use the
// returned pointer without a null check.
std::shared_ptr<PreferencesStore> SettingsState::obtainStore() const {
    auto store = m_environment.obtainStore ? m_environment.obtainStore() : nullptr;
    if (!store)
        throw PlatformError(QStringLiteral("no preferences store"));
    return store;
}

// Acts only on a mismatch: with startOnLogin true and no entry present it registers, with false
// and an entry present it unregisters. Without a registration object there is nothing to do.
void SettingsState::syncLoginRegistration() {
    if (!m_environment.loginRegistration)
        return;
    LoginRegistration& registration = *m_environment.loginRegistration;
    try {
        if (registration.isRegistered() == m_values.startOnLogin)
            return;
        if (m_values.startOnLogin)
            registration.registerAtLogin();
        else
            registration.unregisterAtLogin();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error syncing launch at startup: ") + errorText(e));
    }
}

// Needs a non-null m_store. A key that yields no value signs as "null".
QString SettingsState::signatureOfStore() const {
    return signatureOf(m_store->keys(),
                       [&](const QString& key) { return m_store->value(key).value_or(QJsonValue()); });
}

// Writes all rows, not just the changed field. Without a store it does nothing, and the new values
// last only as long as this object.
void SettingsState::saveSettings() {
    if (!m_store)
        return;
    for (const SettingKey& row : settingKeys()) {
        // A row may have no save function; such a row is loaded but not written here.
        if (row.save)
            row.save(*m_store, m_values);
    }
    // Taken after the rows are written, so a later loadSettings() that finds this same content
    // returns early.
    m_lastSignature = signatureOfStore();
}

void SettingsState::resetFactoryDefaults() {
    if (!m_store) {
        try {
            // Read before removing anything: a store that never read its file would write its
            // empty memory back over the keys the reset leaves alone.
            auto store = obtainStore();
            store->reload();
            m_store = std::move(store);
        } catch (const std::exception& e) {
            logLine(QStringLiteral("Error getting the preferences store: ") + errorText(e));
        }
    }
    // No value is written: until the next save the store simply lacks these keys, and a start in
    // between reads the same defaults as those set below.
    for (const SettingKey& row : settingKeys()) {
        if (!row.reset)
            continue;
        if (m_store) {
            for (QLatin1StringView key : row.keys)
                m_store->remove(key);
        }
        row.reset(m_values);
    }
    // A reset that turns launching at log-in off removes the entry too.
    syncLoginRegistration();
    emit changed();
}

// Takes the field as a member pointer, so one body serves every type with ==. The new value is in
// m_values and handed to the store before changed() goes out, so listeners that read values() see
// it.
template <typename T> void SettingsState::update(T Settings::*field, const T& value) {
    // Nothing to store or announce: every announcement makes the listeners look again.
    if (m_values.*field == value)
        return;
    m_values.*field = value;
    saveSettings();
    emit changed();
}

void SettingsState::setDefaultColor(QRgb color) {
    update(&Settings::defaultColor, color);
}

void SettingsState::setQuickPaletteColor(int index, QRgb color) {
    if (index < 0 || index >= m_values.quickColors.size())
        return;
    // Edited as a copy, because update() compares with the current value: a palette changed in
    // place would look unchanged and be neither stored nor announced. The list setters below do
    // the same.
    QList<QRgb> palette = m_values.quickColors;
    palette[index] = color;
    update(&Settings::quickColors, palette);
}

void SettingsState::setThemeMode(AppThemeMode mode) {
    update(&Settings::themeMode, mode);
}
void SettingsState::setToolbarHorizontal(bool on) {
    update(&Settings::isToolbarHorizontal, on);
}
void SettingsState::setAccentColor(QRgb color) {
    update(&Settings::accentColor, color);
}
void SettingsState::setCursorIndicatorEnabled(bool on) {
    update(&Settings::cursorIndicatorEnabled, on);
}
void SettingsState::setRememberContentAfterExit(bool on) {
    update(&Settings::rememberContentAfterExit, on);
}
void SettingsState::setMouseWheelToolGroup(bool on) {
    update(&Settings::mouseWheelToolGroup, on);
}
void SettingsState::setStylusButtonEraser(bool on) {
    update(&Settings::stylusButtonEraser, on);
}
void SettingsState::setInvertedStylusEraser(bool on) {
    update(&Settings::invertedStylusEraser, on);
}
void SettingsState::setAutoOpenScreenshotPreview(bool on) {
    update(&Settings::autoOpenScreenshotPreview, on);
}
void SettingsState::setShowScreenshotSnackbar(bool on) {
    update(&Settings::showScreenshotSnackbar, on);
}
void SettingsState::setUseSeparateStrokeWidths(bool on) {
    update(&Settings::useSeparateStrokeWidths, on);
}
void SettingsState::setClearAnnotationsOnMinimize(bool on) {
    update(&Settings::clearAnnotationsOnMinimize, on);
}
void SettingsState::setKeepDrawingsOnCollapse(bool on) {
    update(&Settings::keepDrawingsOnCollapse, on);
}
void SettingsState::setPrivacyEffect(const PrivacyEffect& effect) {
    update(&Settings::privacyEffect, effect);
}
void SettingsState::setStartOnLogin(bool on) {
    update(&Settings::startOnLogin, on);
    // At once, not at the next start: the user expects the switch to mean what it shows.
    syncLoginRegistration();
}
void SettingsState::setSendCrashData(bool on) {
    update(&Settings::sendCrashData, on);
}
void SettingsState::setCheckForUpdatesOnStartup(bool on) {
    update(&Settings::checkForUpdatesOnStartup, on);
}
void SettingsState::setBlurClearOnMinimize(bool on) {
    update(&Settings::blurClearOnMinimize, on);
}
void SettingsState::setBlurAllowUndoRedo(bool on) {
    update(&Settings::blurAllowUndoRedo, on);
}
void SettingsState::setBlurAllowEraser(bool on) {
    update(&Settings::blurAllowEraser, on);
}
void SettingsState::setBlurAllowClearAll(bool on) {
    update(&Settings::blurAllowClearAll, on);
}
void SettingsState::setWhiteboardColor(QRgb color) {
    update(&Settings::whiteboardColor, color);
}
void SettingsState::setScreenshotOutputMode(ScreenshotOutputMode mode) {
    update(&Settings::screenshotOutputMode, mode);
}
void SettingsState::setScreenshotPath(const std::optional<QString>& path) {
    update(&Settings::screenshotPath, path);
}

void SettingsState::setToolEnabled(DrawingTool tool, bool enabled) {
    QList<ToolConfig> tools = m_values.tools;
    const auto entry =
        std::find_if(tools.begin(), tools.end(), [&](const ToolConfig& t) { return t.tool == tool; });
    if (entry == tools.end())
        return;
    entry->enabled = enabled;
    update(&Settings::tools, tools);
}

void SettingsState::moveTool(int from, int to) {
    QList<ToolConfig> tools = m_values.tools;
    if (from < 0 || to < 0 || from >= tools.size() || to >= tools.size())
        return;
    // The entry ends up at index `to` of the finished list: moving 0 to 2 turns A, B, C, D into B,
    // C, A, D. Equal positions leave the list as it was, and update() does nothing.
    tools.move(from, to);
    update(&Settings::tools, tools);
}

void SettingsState::setShortcut(const QString& action, const QString& keyCombo) {
    QList<ShortcutConfig> shortcuts = m_values.shortcuts;
    const auto entry = std::find_if(shortcuts.begin(), shortcuts.end(),
                                    [&](const ShortcutConfig& s) { return s.action == action; });
    if (entry == shortcuts.end())
        return;
    entry->keyCombo = keyCombo;
    update(&Settings::shortcuts, shortcuts);
}

// A null and an empty QString compare equal, so clearing a shortcut that has no keys is not stored
// or announced again.
void SettingsState::clearShortcut(const QString& action) {
    setShortcut(action, QString());
}

// From {"all"}, toggling "1" gives {"1"}, then "0" gives {"1", "0"}, then "1" gives {"0"}, and "0"
// again falls back to {"all"}. The list is never left empty.
void SettingsState::toggleWhiteboardMonitorId(const QString& id) {
    const QString all = QStringLiteral("all");
    // A reference, so the edit happens in place. update() could not detect it, which is why this
    // method announces and saves by itself, even if "all" was already selected.
    QStringList& ids = m_values.whiteboardMonitorIds;
    if (id == all) {
        ids = {all};
    } else {
        ids.removeAll(all);
        if (ids.removeAll(id) > 0) {
            if (ids.isEmpty())
                ids = {all};
        } else {
            ids.append(id);
        }
    }
    emit changed();
    saveSettings();
}

void SettingsState::setActiveSettingsTab(int index) {
    m_values.activeSettingsTab = index;
    emit changed();
}

void SettingsState::triggerDisplayRefresh() {
    // Listeners can compare the counter with the one they saw last; the number itself has no
    // further meaning.
    ++m_values.displayRefreshCounter;
    emit changed();
}

void SettingsState::setToolbarPosition(QPointF position) {
    m_values.toolbarPosition = position;
    // Bypasses update(), which would save every row and emit changed(). The row under this key
    // must have a save function, since it is called without the check saveSettings() makes.
    if (m_store)
        settingKey(QLatin1StringView("toolbar_position_x")).save(*m_store, m_values);
}

void SettingsState::saveStrokeWidths(const QMap<QString, double>& widths) {
    m_values.strokeWidthsByTool = widths;
    // Unlike a full save, this writes even an empty map: it is what the drawing now holds.
    if (m_store)
        m_store->setString(QStringLiteral("stroke_widths_by_tool"), strokeWidthsText(widths));
}

} // namespace inkvale
