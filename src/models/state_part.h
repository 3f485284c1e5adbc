#pragma once

#include <QList>
#include <QObject>

#include <functional>

namespace inkvale {

class StatePart;

// The parts of the drawing announce their own changes. An operation that spans parts holds a
// ChangeBatch, so that each part it changed, and then the drawing as a whole, announce once,
// after the operation, when the state is whole again. One announcement per operation keeps
// the canvas from rebuilding for every field a single user action touches.
class ChangeHub {
public:
    // Runs before the parts announce, and may change parts itself (the still that nothing can
    // show any more is dropped here).
    void setBeforeAnnouncing(std::function<void()> step) { m_beforeAnnouncing = std::move(step); }
    // Runs once after the parts of one change have announced; told whether any part changed,
    // or only the stroke in progress.
    void setOnAnyChange(std::function<void(bool partsChanged)> listener) {
        m_onAnyChange = std::move(listener);
    }

    // A part changed; nullptr when what changed belongs to the drawing as a whole (the stroke
    // in progress). Announced at once, or at the end of the outermost batch.
    void changed(StatePart* part);
    // Announces nothing any more (the drawing is disposed).
    void close() { m_closed = true; }

private:
    friend class ChangeBatch;
    void announce();

    int m_depth = 0;
    bool m_anything = false;
    bool m_closed = false;
    QList<StatePart*> m_pending;
    std::function<void()> m_beforeAnnouncing;
    std::function<void(bool)> m_onAnyChange;
};

// Holds back announcements for as long as it lives; batches nest.
class ChangeBatch {
public:
    explicit ChangeBatch(ChangeHub& hub) : m_hub(hub) { ++m_hub.m_depth; }
    ~ChangeBatch();
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

private:
    ChangeHub& m_hub;
};

// One part of the drawing with one duty. It announces its own changes with changed(), through
// the hub it shares with the other parts.
class StatePart : public QObject {
    Q_OBJECT
public:
    explicit StatePart(ChangeHub& hub, QObject* parent = nullptr) : QObject(parent), m_hub(hub) {}

signals:
    void changed();

protected:
    void notify() { m_hub.changed(this); }
    // Sets field to value and announces, unless it already held it: a setter that changes
    // nothing announces nothing.
    template <typename T> void assign(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        notify();
    }
    ChangeHub& hub() const { return m_hub; }

private:
    friend class ChangeHub;
    ChangeHub& m_hub;
};

} // namespace inkvale
