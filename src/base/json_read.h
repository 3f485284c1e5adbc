#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

namespace inkvale {

// Thrown by the fromJson readers: a missing key or a wrong type spoils the whole read,
// and the caller that can recover (the content loader) catches it.
class JsonReadError : public std::runtime_error {
public:
    explicit JsonReadError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace json {

double number(const QJsonObject& o, QLatin1StringView key);
// A number brought within [low, high]: a file may hold 1e308 where a width or a position
// belongs, and nothing drawn or placed from it may overflow.
double numberWithin(const QJsonObject& o, QLatin1StringView key, double low, double high);
// An integral JSON number that a 64-bit integer holds exactly.
qint64 integer(const QJsonObject& o, QLatin1StringView key);
QString string(const QJsonObject& o, QLatin1StringView key);
QJsonArray array(const QJsonObject& o, QLatin1StringView key);
QJsonObject object(const QJsonObject& o, QLatin1StringView key);
QJsonObject asObject(const QJsonValue& v, QLatin1StringView what);

// Present and not null: the number; absent or null: nothing; anything else is an error.
std::optional<double> optionalNumber(const QJsonObject& o, QLatin1StringView key);

} // namespace json
} // namespace inkvale
