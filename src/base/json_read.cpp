/*
 * Reads typed values out of parsed JSON and throws JsonReadError where the data does not fit. Each
 * reader checks the type before it converts, because Qt's own conversions would quietly answer a
 * default such as 0 or an empty string. The readers of required keys look them up through
 * require(); optionalNumber() does its own lookup, since an absent key is no error there.
 */
#include "base/json_read.h"

#include <algorithm>
#include <cmath>

namespace inkvale::json {

namespace {
// A key that holds null counts as present here; the type check of the calling reader then refuses
// it.
QJsonValue require(const QJsonObject& o, QLatin1StringView key) {
    const auto it = o.constFind(key);
    if (it == o.constEnd())
        throw JsonReadError(QStringLiteral("missing key \"%1\"").arg(key));
    return it.value();
}

[[noreturn]] void wrongType(QLatin1StringView key, const char* expected) {
    throw JsonReadError(QStringLiteral("key \"%1\" is not %2").arg(key, QLatin1StringView(expected)));
}
} // namespace

double number(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = require(o, key);
    if (!v.isDouble())
        wrongType(key, "a number");
    return v.toDouble();
}

double numberWithin(const QJsonObject& o, QLatin1StringView key, double low, double high) {
    // Only the size is forgiven: with high at 100, 1e308 becomes 100, while a missing key or a
    // string still throws. low must not exceed high, or std::clamp is undefined.
    return std::clamp(number(o, key), low, high);
}

qint64 integer(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = require(o, key);
    if (!v.isDouble())
        wrongType(key, "an integer");
    const double d = v.toDouble();
    // 2^63 itself does not fit; every double below it that is integral does.
    if (!std::isfinite(d) || d != std::floor(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        wrongType(key, "an integer");
    // Asks the JSON value again rather than casting d, which is exact only up to 2^53:
    // 9007199254740993 would come out as 9007199254740992.
    return v.toInteger(static_cast<qint64>(d));
}

QString string(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = require(o, key);
    if (!v.isString())
        wrongType(key, "a string");
    return v.toString();
}

QJsonArray array(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = require(o, key);
    if (!v.isArray())
        wrongType(key, "an array");
    return v.toArray();
}

QJsonObject object(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = require(o, key);
    if (!v.isObject())
        wrongType(key, "an object");
    return v.toObject();
}

QJsonObject asObject(const QJsonValue& v, QLatin1StringView what) {
    if (!v.isObject())
        throw JsonReadError(QStringLiteral("%1 is not an object").arg(what));
    return v.toObject();
}

std::optional<double> optionalNumber(const QJsonObject& o, QLatin1StringView key) {
    const auto it = o.constFind(key);
    // The end test must come first, as the iterator may not be dereferenced there.
    if (it == o.constEnd() || it->isNull())
        return std::nullopt;
    if (!it->isDouble())
        wrongType(key, "a number");
    return it->toDouble();
}

} // namespace inkvale::json
