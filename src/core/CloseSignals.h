// SIGTERM and SIGINT (the session logging out, `kill`, Ctrl+C in a terminal) close the player
// the way closing its window does, so that the library is closed, the play counts are written and
// the lock file goes.
//
// The signal handler only writes one byte to a pipe (a self-pipe; write() is safe in a handler);
// a QSocketNotifier on the pipe's other end emits closeRequested on the event loop, where the
// close can run as any other handler does. A second signal while the close is under way (a
// message box waiting for an answer, a folder import finishing its file) ends the program at
// once, as the signal would have without this class. One instance per process.
#pragma once

#include <QObject>

class QSocketNotifier;

class CloseSignals : public QObject {
    Q_OBJECT
public:
    CloseSignals();
    ~CloseSignals() override;
    bool Installed() const { return notifier_ != nullptr; }

signals:
    void closeRequested(int signal);

private:
    void Drain();

    QSocketNotifier* notifier_ = nullptr;
};
