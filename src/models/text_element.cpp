/*
 * Builds, hit-tests and stores text annotations. The values sit in shared const data, so a change
 * means a new object, made by copyWith with the same id and timestamp. Times are held in
 * microseconds but stored in milliseconds, so a time that is not a whole millisecond does not
 * survive saving and loading exactly.
 */
#include "models/text_element.h"

#include "base/clock.h"
#include "base/json_read.h"
#include "base/json_writer.h"
#include "models/drawing_point.h"
#include "models/element_limits.h"

namespace inkvale {

namespace {
constexpr double hitMargin = 8.0;
constexpr double charWidthFactor = 0.6;
constexpr double lineHeightFactor = 1.2;
} // namespace

TextElement::TextElement(QString id, QString text, QPointF position, QRgb color, double fontSize,
                         qint64 timestampUs)
    : d(std::make_shared<const Data>(
          Data{std::move(id), std::move(text), position, color, fontSize, timestampUs})) {}

TextElement TextElement::copyWith(const TextElementChanges& c) const {
    return TextElement(d->id, c.text.value_or(d->text), c.position.value_or(d->position),
                       c.color.value_or(d->color), c.fontSize.value_or(d->fontSize), d->timestampUs);
}

bool TextElement::hitTest(QPointF p) const {
    const double left = d->position.x() - hitMargin;
    const double top = d->position.y() - hitMargin;
    const double right = d->position.x() + d->text.size() * d->fontSize * charWidthFactor + hitMargin;
    const double bottom = d->position.y() + d->fontSize * lineHeightFactor + hitMargin;
    return left <= p.x() && p.x() < right && top <= p.y() && p.y() < bottom;
}

// The id and timestamp count too, so two annotations that look alike but were created separately
// can differ.
bool TextElement::hasSameValue(const TextElement& o) const {
    return d->id == o.d->id && d->text == o.d->text && d->position == o.d->position &&
           d->color == o.d->color && d->fontSize == o.d->fontSize && d->timestampUs == o.d->timestampUs;
}

void TextElement::writeJson(JsonWriter& out) const {
    out.beginObject();
    out.field(u"id", QStringView(d->id));
    out.field(u"text", QStringView(d->text));
    out.field(u"px", d->position.x());
    out.field(u"py", d->position.y());
    out.field(u"color", qint64(d->color));
    out.field(u"fontSize", d->fontSize);
    out.field(u"ts", millisFromMicros(d->timestampUs));
    out.endObject();
}

TextElement TextElement::fromJson(const QJsonObject& json, qint64 nowMs) {
    const QJsonValue idValue = json.value(QLatin1StringView("id"));
    QString id;
    // Only a missing or null id is replaced; one that is present is read like any other string
    // field.
    if (idValue.isUndefined() || idValue.isNull())
        id = QString::number(nowMs);
    else
        id = json::string(json, QLatin1StringView("id"));
    QString text = json::string(json, QLatin1StringView("text"));
    const double px = json::numberWithin(json, QLatin1StringView("px"), -elementLimits::maxCoordinate,
                                         elementLimits::maxCoordinate);
    const double py = json::numberWithin(json, QLatin1StringView("py"), -elementLimits::maxCoordinate,
                                         elementLimits::maxCoordinate);
    // Keeps the low 32 bits, so a negative stored number still gives a valid colour value.
    const auto color = static_cast<QRgb>(json::integer(json, QLatin1StringView("color")) & 0xFFFFFFFF);
    const double fontSize = json::numberWithin(json, QLatin1StringView("fontSize"),
                                               elementLimits::minFontSize, elementLimits::maxFontSize);
    const qint64 ts = microsFromStoredMillis(json::integer(json, QLatin1StringView("ts")));
    return TextElement(std::move(id), std::move(text), QPointF(px, py), color, fontSize, ts);
}

// Reads the clock on each call, though the time is used only when the id is absent.
TextElement TextElement::fromJson(const QJsonObject& json) {
    return fromJson(json, millisFromMicros(systemClock()()));
}

// 5000000 microseconds give "5000". Two calls within the same millisecond give the same id.
QString newElementId(qint64 nowUs) {
    return QString::number(millisFromMicros(nowUs));
}

} // namespace inkvale
