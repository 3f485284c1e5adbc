#include "models/stroke_in_progress.h"

namespace inkvale {

namespace {

bool keepsEverySample(DrawingTool tool) {
    return tool == DrawingTool::freehand || tool == DrawingTool::highlighter ||
           tool == DrawingTool::laserPointer;
}

} // namespace

StrokeSnapshot::StrokeSnapshot(const Stroke& stroke)
    : m_samples(std::make_shared<const QList<DrawingPoint>>(stroke.points())),
      m_size(stroke.points().size()), m_brush{stroke.tool(), stroke.color(), stroke.strokeWidth(),
                                              stroke.strokeCap()} {}

bool StrokeSnapshot::isStartOf(const StrokeSnapshot& later) const {
    if (!(m_brush == later.m_brush) || later.m_size < m_size)
        return false;
    if (m_samples == later.m_samples)
        return true;
    for (qsizetype i = 0; i < m_size; ++i) {
        if (at(i) != later.at(i))
            return false;
    }
    return true;
}

QList<DrawingPoint> StrokeSnapshot::points() const {
    // Element by element: a copy that shared the list would make the next append copy it all.
    return QList<DrawingPoint>(m_samples->cbegin(), m_samples->cbegin() + m_size);
}

Stroke StrokeSnapshot::toStroke() const {
    return Stroke(points(), m_brush.color, m_brush.width, m_brush.cap, m_brush.tool);
}

void StrokeInProgress::start(const DrawingPoint& first, const StrokeBrush& brush) {
    // A list of its own: snapshots of the stroke before keep reading theirs.
    m_samples = std::make_shared<QList<DrawingPoint>>(QList<DrawingPoint>{first});
    m_brush = brush;
}

void StrokeInProgress::add(const DrawingPoint& sample) {
    if (isEmpty())
        return;
    if (!keepsEverySample(m_brush.tool) && m_samples->size() > 1) {
        // The moving end is replaced, which a snapshot must not see: a new list when one is out.
        if (m_samples.use_count() > 1)
            m_samples = std::make_shared<QList<DrawingPoint>>(QList<DrawingPoint>{m_samples->first()});
        else
            m_samples->removeLast();
    }
    m_samples->append(sample);
}

const QList<DrawingPoint>& StrokeInProgress::points() const {
    static const QList<DrawingPoint> none;
    return m_samples ? *m_samples : none;
}

std::optional<StrokeSnapshot> StrokeInProgress::snapshot() const {
    if (isEmpty())
        return std::nullopt;
    return StrokeSnapshot(m_samples, m_samples->size(), m_brush);
}

std::optional<Stroke> StrokeInProgress::toStroke() const {
    if (isEmpty())
        return std::nullopt;
    return snapshot()->toStroke();
}

} // namespace inkvale
