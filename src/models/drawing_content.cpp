/*
 * Looks up a region or text by id, scanning from the front: the first match wins when ids repeat,
 * and -1 means none.
 */
#include "models/drawing_content.h"

namespace inkvale {

qsizetype DrawingContent::indexOfBlurRegion(const QString& id) const {
    for (qsizetype i = 0; i < blurRegions.size(); ++i) {
        if (blurRegions[i].id == id)
            return i;
    }
    return -1;
}

qsizetype DrawingContent::indexOfTextElement(const QString& id) const {
    for (qsizetype i = 0; i < textElements.size(); ++i) {
        if (textElements[i].id() == id)
            return i;
    }
    return -1;
}

} // namespace inkvale
