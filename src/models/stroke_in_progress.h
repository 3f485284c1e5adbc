#pragma once

#include "models/drawing_point.h"
#include "models/drawing_tool.h"
#include "models/stroke.h"

#include <QList>
#include <QRgb>

#include <memory>
#include <optional>

namespace inkvale {

// The brush of a stroke in progress, fixed when it starts: a colour, width or tool chosen
// mid-gesture never changes it. Strokes drawn on screen always have a round cap.
struct StrokeBrush {
    DrawingTool tool = DrawingTool::cursor;
    QRgb color = 0;
    double width = 0;
    StrokeCap cap = StrokeCap::round;

    StrokePaint paint() const { return StrokePaint::of(tool, color, width, cap); }

    friend bool operator==(const StrokeBrush&, const StrokeBrush&) = default;
};

// The stroke in progress as one frame saw it: its brush and its first size() samples. It reads
// the samples from the stroke's own list, which only grows at its end while a snapshot of it
// lives (a shape's moving end makes a new list), so taking a snapshot copies nothing and neither
// does appending after one was taken.
class StrokeSnapshot {
public:
    // A finished stroke seen as in progress: it shares the stroke's samples. Implicit, so that tests
    // and benchmarks can build frames from plain strokes.
    StrokeSnapshot(const Stroke& stroke);

    qsizetype size() const { return m_size; }
    // The i-th sample, 0 <= i < size().
    const DrawingPoint& at(qsizetype i) const { return (*m_samples)[i]; }
    const StrokeBrush& brush() const { return m_brush; }
    DrawingTool tool() const { return m_brush.tool; }

    // Whether both read the same samples with the same brush.
    bool isSameAs(const StrokeSnapshot& other) const {
        return m_samples == other.m_samples && m_size == other.m_size && m_brush == other.m_brush;
    }
    // Whether `later` has this snapshot's brush and samples, and maybe more samples after them:
    // answered at once when both read the same list, sample by sample otherwise.
    bool isStartOf(const StrokeSnapshot& later) const;

    // A copy of the samples, and the stroke they make (both cost a pass over the samples).
    QList<DrawingPoint> points() const;
    Stroke toStroke() const;

private:
    friend class StrokeInProgress;
    StrokeSnapshot(std::shared_ptr<const QList<DrawingPoint>> samples, qsizetype size, StrokeBrush brush)
        : m_samples(std::move(samples)), m_size(size), m_brush(brush) {}

    std::shared_ptr<const QList<DrawingPoint>> m_samples;
    qsizetype m_size = 0;
    StrokeBrush m_brush;
};

// The stroke being drawn: the samples of the gesture so far and the brush fixed at its start.
class StrokeInProgress {
public:
    void start(const DrawingPoint& first, const StrokeBrush& brush);
    // The pens and the laser keep every sample; a shape keeps its first and its latest one. Does
    // nothing before start().
    void add(const DrawingPoint& sample);

    bool isEmpty() const { return !m_samples || m_samples->isEmpty(); }
    const QList<DrawingPoint>& points() const;
    const StrokeBrush& brush() const { return m_brush; }

    // What a frame needs to draw the stroke, without copying a sample; none when empty.
    std::optional<StrokeSnapshot> snapshot() const;
    // The stroke as it would be finished now (a copy of the samples); none when empty.
    std::optional<Stroke> toStroke() const;

private:
    std::shared_ptr<QList<DrawingPoint>> m_samples;
    StrokeBrush m_brush;
};

} // namespace inkvale
