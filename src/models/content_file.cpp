/*
 * Turns a drawing into JSON text and back. Reading from disk goes through a size-bounded file read
 * and then the same decoding as bytes in memory, and failures in either step surface as
 * JsonReadError. Decoding fills the regions before the texts, because texts without an id need to
 * know which ids are taken.
 */
#include "models/content_file.h"

#include "base/json_read.h"
#include "base/json_writer.h"
#include "base/regular_file.h"

#include <QJsonDocument>
#include <QSet>
#include <QStandardPaths>

namespace inkvale {

namespace {

// An absent or null key gives an empty list, while any other value that is not an array throws, so
// a damaged list is not taken for an empty one.
template <typename T, typename Read>
QList<T> readList(const QJsonObject& root, QLatin1StringView key, Read read) {
    const QJsonValue v = root.value(key);
    QList<T> out;
    if (v.isUndefined() || v.isNull())
        return out;
    if (!v.isArray())
        throw JsonReadError(QStringLiteral("\"%1\" is not an array").arg(key));
    const QJsonArray items = v.toArray();
    out.reserve(items.size());
    for (const QJsonValue& item : items)
        out.append(read(json::asObject(item, key)));
    return out;
}

template <typename T> void writeList(JsonWriter& w, QStringView key, const QList<T>& items) {
    w.key(key);
    w.beginArray();
    for (const auto& item : items)
        item.writeJson(w);
    w.endArray();
}

} // namespace

QByteArray ContentFile::encode(const QList<Stroke>& strokes, const QList<TextElement>& texts,
                               const QList<BlurRegion>& regions, bool whiteboardMode) {
    JsonWriter w;
    w.beginObject();
    writeList(w, u"strokes", strokes);
    writeList(w, u"textElements", texts);
    writeList(w, u"blurRegions", regions);
    w.field(u"whiteboardMode", whiteboardMode);
    w.endObject();
    return w.take();
}

SavedContent ContentFile::decode(const QByteArray& bytes, qint64 nowMs) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonReadError(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject())
        throw JsonReadError(QStringLiteral("the content is not a JSON object"));
    const QJsonObject root = doc.object();
    SavedContent c;
    c.strokes = readList<Stroke>(root, QLatin1StringView("strokes"),
                                 [](const QJsonObject& o) { return Stroke::fromJson(o); });
    c.blurRegions = readList<BlurRegion>(root, QLatin1StringView("blurRegions"),
                                         [](const QJsonObject& o) { return BlurRegion::fromJson(o); });
    // A text saved without an id gets one in the usual form (milliseconds, counted up from now)
    // that no other element of this drawing has: the canvas and the selection find texts by id.
    QSet<QString> usedIds;
    // Region ids are reserved too, so a fresh text id cannot equal one of them.
    for (const BlurRegion& r : std::as_const(c.blurRegions))
        usedIds.insert(r.id);
    // Saved text ids are gathered before any text is built, so a text without an id cannot take
    // one that a later text holds. A value of the wrong type yields an empty array here and is
    // reported by readList below.
    for (const QJsonValue& item : root.value(QLatin1StringView("textElements")).toArray()) {
        const QJsonValue id = item.toObject().value(QLatin1StringView("id"));
        if (id.isString())
            usedIds.insert(id.toString());
    }
    qint64 nextFreshId = nowMs;
    c.textElements =
        readList<TextElement>(root, QLatin1StringView("textElements"), [&](const QJsonObject& o) {
            // With nowMs 1000 and "1000" already used, the first text without an id gets "1001".
            // Recording it below makes the next such text move on to "1002".
            while (usedIds.contains(QString::number(nextFreshId)))
                ++nextFreshId;
            TextElement text = TextElement::fromJson(o, nextFreshId);
            usedIds.insert(text.id());
            return text;
        });
    // Kept as the raw value: a missing key stays undefined and a wrong type does not throw.
    c.whiteboardMode = root.value(QLatin1StringView("whiteboardMode"));
    return c;
}

SavedContent ContentFile::readFile(const QString& path, qint64 nowMs) {
    // Only a plain file, and bounded: a pipe would block the start for good, a device never ends.
    RegularFileRead read = readRegularFile(path, maxFileBytes);
    if (read.status != RegularFileRead::Status::ok)
        throw JsonReadError(read.error);
    return decode(read.bytes, nowMs);
}

QString ContentFile::defaultPath() {
    // Only composes the path; the folder is neither created nor checked here.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') +
           QLatin1StringView(fileName);
}

} // namespace inkvale
