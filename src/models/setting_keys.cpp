/*
 * Connects stored preferences to the fields of Settings through one table of rows, each with its
 * keys, a load, a save and, for some, a reset function. settingKeys builds the table on first use,
 * from helpers for the common kinds (bool, colour, enum) and from loaders of their own for the
 * rest. Load functions read through StoredValues, which picks the source of a value and checks its
 * type. Settings kept as JSON text also pass through loadJsonText, where an exception from parsing
 * ends as a log line instead of stopping the load.
 */
#include "models/setting_keys.h"

#include "base/json_read.h"
#include "base/log.h"
#include "models/element_limits.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace inkvale {

namespace {

using Key = QLatin1StringView;

// Whole means whole in value, not in spelling: 3.0 gives 3, while 3.5 and text give none.
std::optional<qint64> integralNumber(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // 2^63 itself does not fit; every double below it that is whole does.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) >= 9223372036854775808.0)
        return std::nullopt;
    // Asks the JSON value again instead of casting d, because a double rounds large integers:
    // 9007199254740993 would come back as 9007199254740992. The cast is only the fallback.
    return v.toInteger(static_cast<qint64>(d));
}

// Colours are 32-bit ARGB; a wider number keeps its low 32 bits.
QRgb colorFromInteger(qint64 v) {
    // The step through quint64 makes negative numbers well defined: a stored -16777216 becomes
    // 0xFF000000, opaque black.
    return static_cast<QRgb>(static_cast<quint64>(v) & 0xFFFFFFFFu);
}

// Qt reports a syntax error through the error object, not by throwing. Turning it into an
// exception here lets the loaders parse without checks of their own and leaves the reporting to
// loadJsonText.
QJsonDocument parseJson(const QString& text) {
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonReadError(error.errorString());
    return doc;
}

QJsonArray parseArray(const QString& text) {
    const QJsonDocument doc = parseJson(text);
    if (!doc.isArray())
        throw JsonReadError(QStringLiteral("expected a JSON array"));
    return doc.array();
}

QJsonObject parseObject(const QString& text) {
    const QJsonDocument doc = parseJson(text);
    if (!doc.isObject())
        throw JsonReadError(QStringLiteral("expected a JSON object"));
    return doc.object();
}

// Absent or null: none; text: the text; anything else spoils the read.
std::optional<QString> optionalText(const QJsonObject& o, Key key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw JsonReadError(QStringLiteral("\"%1\" is not text").arg(key));
    return v.toString();
}

// T needs a const writeJson(JsonWriter&), as ToolConfig and ShortcutConfig have. An empty list
// still gives a valid empty array, which the loaders can read back.
template <typename T> QString jsonListText(const QList<T>& items) {
    JsonWriter out;
    out.beginArray();
    for (const T& item : items)
        item.writeJson(out);
    out.endArray();
    return QString::fromUtf8(out.take());
}

// The stored text is JSON; a malformed one logs its line and leaves what apply had not yet
// changed.
void loadJsonText(const StoredValues& in, Key key, const QString& failureLine,
                  const std::function<void(const QString&)>& apply) {
    // An absent key and a value that is not text look the same here: both return without a log
    // line, and the field keeps what it had. Only text that fails inside apply is logged.
    const auto text = in.text(key);
    if (!text)
        return;
    try {
        apply(*text);
    } catch (const std::exception& e) {
        logLine(failureLine + QString::fromUtf8(e.what()));
    }
}

// Takes the reset value from a freshly built Settings, so the table need not repeat the default.
// The member pointer is captured by value, since the returned function outlives this call.
template <typename T> std::function<void(Settings&)> resetToInitial(T Settings::*field) {
    return [field](Settings& s) {
        // A named object: g++ 12 crashes on a member pointer applied to a temporary here.
        const Settings initial;
        s.*field = initial.*field;
    };
}

// Loading assigns the field in any case: an absent value, or one of another type such as the text
// "true", gives missing and replaces what the field held. With keptByReset the reset function
// stays empty, and callers must test for that before calling it.
SettingKey boolKey(Key key, bool Settings::*field, bool missing, bool keptByReset = false) {
    SettingKey row{{key},
                   [=](const StoredValues& in, Settings& s) { s.*field = in.boolean(key).value_or(missing); },
                   [=](PreferencesStore& store, const Settings& s) { store.setBool(key, s.*field); },
                   {}};
    // A reset leaves the store without the key, so the next start reads the missing value:
    // the reset applies that same value now.
    if (!keptByReset)
        row.reset = [=](Settings& s) { s.*field = missing; };
    return row;
}

// missing: none keeps the value the field has.
SettingKey colorKey(Key key, QRgb Settings::*field, std::optional<QRgb> missing, bool keptByReset = false) {
    SettingKey row{{key},
                   [=](const StoredValues& in, Settings& s) {
                       // Without a missing colour, an absent or non-integral value leaves the
                       // field alone; with one, the field is overwritten.
                       if (const auto v = in.integer(key))
                           s.*field = colorFromInteger(*v);
                       else if (missing)
                           s.*field = *missing;
                   },
                   [=](PreferencesStore& store, const Settings& s) { store.setInt(key, qint64(s.*field)); },
                   {}};
    // The reset colour comes from a fresh Settings, not from missing. The one row that passes a
    // missing colour, whiteboardColor, is kept by the reset, so the two values never compete.
    if (!keptByReset)
        row.reset = resetToInitial(field);
    return row;
}

template <typename Enum>
SettingKey enumKey(Key key, Enum Settings::*field, Enum (*fromName)(QStringView), QString (*name)(Enum)) {
    return {{key},
            [=](const StoredValues& in, Settings& s) {
                // An absent value keeps the field, but a text that is no known name does not:
                // fromName answers the first enumerator for it, so a stored theme of "blue" loads
                // as "light".
                if (const auto text = in.text(key))
                    s.*field = fromName(*text);
            },
            [=](PreferencesStore& store, const Settings& s) { store.setString(key, name(s.*field)); },
            resetToInitial(field)};
}

// Rearranges the tools already in s.tools and sets their enabled flags; it never adds a tool. With
// tools A, B, C, D and a stored list of C, then A disabled, the result is C, A (disabled), B, D.
// Tools the stored list does not name follow at the end in their present order, so a tool added to
// the program later still shows up for users with an older list.
void loadToolOrder(const StoredValues& in, Settings& s) {
    loadJsonText(in, Key("tool_order"), QStringLiteral("Error loading tool order: "),
                 [&](const QString& text) {
                     const QJsonArray stored = parseArray(text);
                     // The pointer leads into s.tools itself, so writing through it changes the
                     // setting directly. It stays valid because the list is not replaced until the
                     // last step.
                     const auto entryFor = [&](const QString& name) -> ToolConfig* {
                         for (ToolConfig& entry : s.tools) {
                             if (drawingToolName(entry.tool) == name)
                                 return &entry;
                         }
                         return nullptr;
                     };
                     // The flags first: a malformed element stops here, with the list still in its order.
                     QList<DrawingTool> order;
                     for (const QJsonValue& element : stored) {
                         const QJsonObject o = json::asObject(element, Key("tool_order element"));
                         const QString name = json::string(o, Key("tool"));
                         const QJsonValue enabled = o.value(Key("enabled"));
                         // A missing or null flag is accepted and counts as enabled through
                         // toBool(true) below. Any other type throws; flags set by earlier
                         // elements then stay set, while the order is untouched.
                         if (!enabled.isUndefined() && !enabled.isNull() && !enabled.isBool())
                             throw JsonReadError(QStringLiteral("\"enabled\" is not a bool"));
                         ToolConfig* entry = entryFor(name);
                         // An unknown tool name is skipped, not treated as an error, so one such
                         // entry does not cost the user the rest of the order.
                         if (!entry)
                             continue;
                         entry->enabled = enabled.toBool(true);
                         // A tool listed twice keeps its first position but takes the enabled flag
                         // of its last entry. Without this check it would appear twice in the
                         // list.
                         if (!order.contains(entry->tool))
                             order.append(entry->tool);
                     }
                     QList<ToolConfig> reordered;
                     // Copies the entries only now, after all flags are set, so the copies carry
                     // the new flags.
                     for (DrawingTool tool : order)
                         reordered.append(*entryFor(drawingToolName(tool)));
                     for (const ToolConfig& entry : s.tools) {
                         if (!order.contains(entry.tool))
                             reordered.append(entry);
                     }
                     s.tools = reordered;
                 });
}

// Reads at most the first four elements; later ones are not even checked. A shorter list gives a
// shorter palette, without filling up from the defaults. The palette is built aside and assigned
// last, so one bad element among the four keeps the old colours as a whole.
void loadQuickColors(const StoredValues& in, Settings& s) {
    loadJsonText(in, Key("quick_colors"), QStringLiteral("Error loading quick colors: "),
                 [&](const QString& text) {
                     const QJsonArray stored = parseArray(text);
                     QList<QRgb> palette;
                     for (qsizetype i = 0; i < std::min<qsizetype>(stored.size(), 4); ++i) {
                         const auto v = integralNumber(stored.at(i));
                         if (!v)
                             throw JsonReadError(QStringLiteral("element %1 is not an integer").arg(i));
                         palette.append(colorFromInteger(*v));
                     }
                     s.quickColors = palette;
                 });
}

// Overrides the key combinations of actions already in s.shortcuts; an unknown action matches no
// entry and has no effect. Entries change while the list is read: if the third element is
// malformed, the first two remain applied. An element without an action or a keyCombo is skipped,
// and for a repeated action the last one wins.
void loadShortcuts(const StoredValues& in, Settings& s) {
    loadJsonText(in, Key("shortcuts"), QStringLiteral("Error loading shortcuts: "), [&](const QString& text) {
        const QJsonArray stored = parseArray(text);
        for (const QJsonValue& element : stored) {
            const QJsonObject o = json::asObject(element, Key("shortcuts element"));
            const auto action = optionalText(o, Key("action"));
            const auto keyCombo = optionalText(o, Key("keyCombo"));
            if (!action || !keyCombo)
                continue;
            // Labels always come from the table, never from the file.
            for (ShortcutConfig& entry : s.shortcuts) {
                if (entry.action == *action)
                    entry.keyCombo = *keyCombo;
            }
        }
    });
}

// Replaces the whole map instead of merging into it, so a tool absent from the stored text has no
// width afterwards. A single value that is not a number throws before the assignment and leaves
// the old map complete.
void loadStrokeWidths(const StoredValues& in, Settings& s) {
    loadJsonText(in, Key("stroke_widths_by_tool"), QStringLiteral("Error loading stroke widths: "),
                 [&](const QString& text) {
                     const QJsonObject stored = parseObject(text);
                     QMap<QString, double> widths;
                     for (auto it = stored.begin(); it != stored.end(); ++it) {
                         if (!it.value().isDouble())
                             throw JsonReadError(
                                 QStringLiteral("width of \"%1\" is not a number").arg(it.key()));
                         widths.insert(it.key(), it.value().toDouble());
                     }
                     s.strokeWidthsByTool = widths;
                 });
}

void loadPrivacyEffect(const StoredValues& in, Settings& s) {
    // Tests for the key with get, not text, so that a present value of any type rules out the
    // older key. If neither key is stored, the effect stays as it is.
    if (!in.get(Key("privacy_effect"))) {
        // Older versions kept a blur strength on another scale; it does not carry over.
        if (in.number(Key("blur_intensity")))
            s.privacyEffect = PrivacyEffect{};
        return;
    }
    loadJsonText(in, Key("privacy_effect"), QStringLiteral("Error loading privacy effect: "),
                 [&](const QString& text) { s.privacyEffect = PrivacyEffect::fromJson(parseObject(text)); });
}

// The list wins over the older single display, and a value that is not a list counts as absent.
// The field is assigned on every path, ending with "all" when nothing usable is stored; a stored
// empty list is taken as it is.
void loadWhiteboardMonitorIds(const StoredValues& in, Settings& s) {
    if (const auto ids = in.textList(Key("whiteboardMonitorIds")))
        s.whiteboardMonitorIds = *ids;
    else if (const auto single = in.text(Key("whiteboardMonitorId"))) // older versions chose one display
        s.whiteboardMonitorIds = {*single};
    else
        s.whiteboardMonitorIds = {QStringLiteral("all")};
}

// The order of the rows is the order of loading. Rows hold their keys as views, not copies, so a
// key must be a string literal or otherwise live as long as the table.
std::vector<SettingKey> buildSettingKeys() {
    std::vector<SettingKey> rows;
    rows.push_back({{Key("tool_order")},
                    loadToolOrder,
                    [](PreferencesStore& store, const Settings& s) {
                        store.setString(Key("tool_order"), jsonListText(s.tools));
                    },
                    [](Settings& s) { s.tools = defaultToolTable(); }});
    rows.push_back(colorKey(Key("default_color"), &Settings::defaultColor, std::nullopt));
    rows.push_back({{Key("quick_colors")},
                    loadQuickColors,
                    [](PreferencesStore& store, const Settings& s) {
                        JsonWriter out;
                        out.beginArray();
                        // The colour is widened from an unsigned type, so it is written as a
                        // positive number: 0xFFC084FC becomes 4290807036, which colorFromInteger
                        // turns back into the same colour.
                        for (QRgb c : s.quickColors)
                            out.value(qint64(c));
                        out.endArray();
                        store.setString(Key("quick_colors"), QString::fromUtf8(out.take()));
                    },
                    resetToInitial(&Settings::quickColors)});
    rows.push_back({{Key("shortcuts")},
                    loadShortcuts,
                    [](PreferencesStore& store, const Settings& s) {
                        store.setString(Key("shortcuts"), jsonListText(s.shortcuts));
                    },
                    [](Settings& s) { s.shortcuts = defaultShortcutTable(); }});
    rows.push_back(enumKey(Key("theme_mode"), &Settings::themeMode, appThemeModeFromName, appThemeModeName));
    rows.push_back(boolKey(Key("toolbar_horizontal"), &Settings::isToolbarHorizontal, false));
    rows.push_back(boolKey(Key("cursor_indicator_enabled"), &Settings::cursorIndicatorEnabled, false));
    rows.push_back(enumKey(Key("screenshot_output_mode"), &Settings::screenshotOutputMode,
                           screenshotOutputModeFromName, screenshotOutputModeName));
    rows.push_back(
        {{Key("screenshot_path")},
         [](const StoredValues& in, Settings& s) { s.screenshotPath = in.text(Key("screenshot_path")); },
         [](PreferencesStore& store, const Settings& s) {
             // No path is stored as the absence of the key. Loading mirrors this by assigning none
             // when the key is missing, so a cleared path does not return at the next start.
             if (s.screenshotPath)
                 store.setString(Key("screenshot_path"), *s.screenshotPath);
             else
                 store.remove(Key("screenshot_path"));
         },
         resetToInitial(&Settings::screenshotPath)});
    rows.push_back(boolKey(Key("remember_content_after_exit"), &Settings::rememberContentAfterExit, false));
    rows.push_back(boolKey(Key("mouse_wheel_tool_group"), &Settings::mouseWheelToolGroup, false));
    rows.push_back(boolKey(Key("start_on_login"), &Settings::startOnLogin, false));
    rows.push_back(boolKey(Key("send_crash_data"), &Settings::sendCrashData, false));
    rows.push_back(boolKey(Key("check_for_updates_on_startup"), &Settings::checkForUpdatesOnStartup, true));
    rows.push_back(boolKey(Key("blur_clear_on_minimize"), &Settings::blurClearOnMinimize, false));
    rows.push_back(boolKey(Key("blur_allow_undo_redo"), &Settings::blurAllowUndoRedo, true));
    rows.push_back(boolKey(Key("blur_allow_eraser"), &Settings::blurAllowEraser, true));
    rows.push_back(boolKey(Key("blur_allow_clear_all"), &Settings::blurAllowClearAll, true));
    // Has no reset function, so the choice of displays survives a factory reset.
    rows.push_back({{Key("whiteboardMonitorIds")},
                    loadWhiteboardMonitorIds,
                    [](PreferencesStore& store, const Settings& s) {
                        store.setStringList(Key("whiteboardMonitorIds"), s.whiteboardMonitorIds);
                    },
                    {}});
    // The final true keeps this colour through a factory reset, like the whiteboard displays
    // above.
    rows.push_back(colorKey(Key("whiteboardColor"), &Settings::whiteboardColor, 0xFFFAFAFA, true));
    rows.push_back(boolKey(Key("stylus_button_eraser"), &Settings::stylusButtonEraser, true));
    rows.push_back(boolKey(Key("inverted_stylus_eraser"), &Settings::invertedStylusEraser, true));
    rows.push_back(boolKey(Key("auto_open_screenshot_preview"), &Settings::autoOpenScreenshotPreview, true));
    rows.push_back(boolKey(Key("show_screenshot_snackbar"), &Settings::showScreenshotSnackbar, true));
    rows.push_back(boolKey(Key("use_separate_stroke_widths"), &Settings::useSeparateStrokeWidths, true));
    rows.push_back(
        boolKey(Key("clear_annotations_on_minimize"), &Settings::clearAnnotationsOnMinimize, false));
    rows.push_back(
        boolKey(Key("keep_drawings_visible_on_collapse"), &Settings::keepDrawingsOnCollapse, false));
    // In this row and the next two, the first true is the value for a missing key and the second
    // keeps the setting through a factory reset.
    rows.push_back(boolKey(Key("enable_browser_extension"), &Settings::enableBrowserExtension, true, true));
    rows.push_back(boolKey(Key("auto_browser_mode"), &Settings::autoBrowserMode, true, true));
    rows.push_back(boolKey(Key("show_browser_draw_tool"), &Settings::showBrowserDrawTool, true, true));
    rows.push_back({{Key("stroke_widths_by_tool")},
                    loadStrokeWidths,
                    [](PreferencesStore& store, const Settings& s) {
                        // An empty map means "nothing remembered yet", not "forget the stored widths".
                        if (!s.strokeWidthsByTool.isEmpty())
                            store.setString(Key("stroke_widths_by_tool"),
                                            strokeWidthsText(s.strokeWidthsByTool));
                    },
                    resetToInitial(&Settings::strokeWidthsByTool)});
    // The older blur_intensity key is read by the loader but not owned by this row. If it remains
    // in the store after a reset, loading it only yields the default effect, the same as the reset
    // gives.
    rows.push_back({{Key("privacy_effect")},
                    loadPrivacyEffect,
                    [](PreferencesStore& store, const Settings& s) {
                        store.setString(Key("privacy_effect"), QString::fromUtf8(s.privacyEffect.toJson()));
                    },
                    resetToInitial(&Settings::privacyEffect)});
    // One row owns both coordinates, so they are loaded, saved and reset together. settingKey
    // finds it by toolbar_position_x, its first key.
    rows.push_back({{Key("toolbar_position_x"), Key("toolbar_position_y")},
                    [](const StoredValues& in, Settings& s) {
                        const auto x = in.number(Key("toolbar_position_x"));
                        const auto y = in.number(Key("toolbar_position_y"));
                        // Within reach of any desktop: a stored 1e300 would overflow the placing.
                        const auto reach = [](double v) {
                            return std::clamp(v, -elementLimits::maxCoordinate, elementLimits::maxCoordinate);
                        };
                        // A lone coordinate is ignored; otherwise the position would mix a stored
                        // value with an unrelated one.
                        if (x && y)
                            s.toolbarPosition = QPointF(reach(*x), reach(*y));
                    },
                    [](PreferencesStore& store, const Settings& s) {
                        store.setDouble(Key("toolbar_position_x"), s.toolbarPosition.x());
                        store.setDouble(Key("toolbar_position_y"), s.toolbarPosition.y());
                    },
                    resetToInitial(&Settings::toolbarPosition)});
    rows.push_back(colorKey(Key("accent_color"), &Settings::accentColor, std::nullopt));
    return rows;
}

} // namespace

// Members of the file carry the store's key prefix, while the store itself is asked with the bare
// key. A null member counts as absent and falls through to the store.
std::optional<QJsonValue> StoredValues::get(QLatin1StringView key) const {
    if (m_fileValues) {
        const QJsonValue v = m_fileValues->value(m_store.keyPrefix() + key);
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    return m_store.value(key);
}

// The source is chosen before the type is checked, here and in the readers below. A file member of
// the wrong type therefore gives none, even if the store's copy would have fitted.
std::optional<bool> StoredValues::boolean(QLatin1StringView key) const {
    const auto v = get(key);
    return v && v->isBool() ? std::optional(v->toBool()) : std::nullopt;
}

std::optional<qint64> StoredValues::integer(QLatin1StringView key) const {
    const auto v = get(key);
    return v ? integralNumber(*v) : std::nullopt;
}

// Whole and fractional numbers both pass, since Qt's isDouble is true for integers as well.
std::optional<double> StoredValues::number(QLatin1StringView key) const {
    const auto v = get(key);
    return v && v->isDouble() ? std::optional(v->toDouble()) : std::nullopt;
}

std::optional<QString> StoredValues::text(QLatin1StringView key) const {
    const auto v = get(key);
    return v && v->isString() ? std::optional(v->toString()) : std::nullopt;
}

std::optional<QStringList> StoredValues::textList(QLatin1StringView key) const {
    const auto v = get(key);
    if (!v || !v->isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& element : v->toArray()) {
        // Text is kept as it is and a whole number loses its fraction, so 2.0 becomes "2".
        // Anything else is taken as compact JSON: a QJsonDocument holds only an array or an
        // object, so the element is wrapped in an array and the brackets are cut off again,
        // turning [true] into "true".
        if (element.isString())
            list.append(element.toString());
        else if (const auto whole = integralNumber(element))
            list.append(QString::number(*whole));
        else
            list.append(QString::fromUtf8(QJsonDocument(QJsonArray{element}).toJson(QJsonDocument::Compact))
                            .mid(1)
                            .chopped(1));
    }
    return list;
}

// QMap iterates in key order, so equal maps give the same text whatever order the widths were
// added in.
QString strokeWidthsText(const QMap<QString, double>& widths) {
    JsonWriter out;
    out.beginObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        out.field(it.key(), it.value());
    out.endObject();
    return QString::fromUtf8(out.take());
}

// The static is built once, on the first call, and initialised safely even if threads race for it.
// References to its rows stay valid until the program exits.
const std::vector<SettingKey>& settingKeys() {
    static const std::vector<SettingKey> rows = buildSettingKeys();
    return rows;
}

const SettingKey& settingKey(QLatin1StringView key) {
    for (const SettingKey& row : settingKeys()) {
        // Only the first key of a row is compared, so asking for toolbar_position_y finds nothing.
        // An unknown key ends the program through qFatal; pass only keys that lead a row. The
        // message prints the key with %s, which needs the terminating zero a string literal has.
        if (row.keys.front() == key)
            return row;
    }
    qFatal("unknown setting key %s", key.data());
}

} // namespace inkvale
