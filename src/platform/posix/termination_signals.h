#pragma once

#include <QObject>

namespace inkvale {

// SIGTERM (logout, kill), SIGINT (Ctrl+C) and SIGHUP (the session or terminal going away)
// arrive as a Qt signal on the interface thread,
// so they can take the same path as quitting from the window: hide, save, exit.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);
};

} // namespace inkvale
