#pragma once

#include "models/blur_region.h"
#include "models/stroke.h"
#include "models/text_element.h"

#include <QList>
#include <QString>

#include <optional>

namespace inkvale {

// What the history acts on: the element lists and the two selections. Kept apart from the
// drawing state so that actions touch nothing else (no timers, no modes, no listeners).
struct DrawingContent {
    QList<Stroke> strokes;
    QList<TextElement> textElements;
    QList<BlurRegion> blurRegions;
    std::optional<QString> selectedBlurRegionId;
    std::optional<QString> selectedTextElementId;

    qsizetype indexOfBlurRegion(const QString& id) const;
    qsizetype indexOfTextElement(const QString& id) const;
    bool isEmpty() const { return strokes.isEmpty() && textElements.isEmpty() && blurRegions.isEmpty(); }
};

} // namespace inkvale
