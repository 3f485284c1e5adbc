#pragma once

#include "models/drawing_content.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace inkvale {

// The saved drawing: the three element lists and whether the whiteboard was on.
struct SavedContent {
    QList<Stroke> strokes;
    QList<TextElement> textElements;
    QList<BlurRegion> blurRegions;
    QJsonValue whiteboardMode; // only exactly true turns the whiteboard on
};

// The content file's text form: one compact JSON object, keys in a fixed order.
class ContentFile {
public:
    static constexpr const char* fileName = "drawing_content.json";
    // Well above any real drawing (2,000 strokes of 200 points are ~20 MB); past it a file
    // is refused instead of being parsed into gigabytes.
    static constexpr qint64 maxFileBytes = 256LL * 1024 * 1024;

    static QByteArray encode(const QList<Stroke>& strokes, const QList<TextElement>& texts,
                             const QList<BlurRegion>& regions, bool whiteboardMode);
    // Throws JsonReadError on anything that is not a complete, well-typed drawing.
    static SavedContent decode(const QByteArray& bytes, qint64 nowMs);

    // Reads and decodes the file at path; throws JsonReadError when it cannot be read whole
    // or is not a complete drawing. Call only for a file that exists.
    static SavedContent readFile(const QString& path, qint64 nowMs);

    // The default location: the per-user application data folder.
    static QString defaultPath();
};

} // namespace inkvale
