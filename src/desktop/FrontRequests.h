// A second start without a file brings the running copy forward instead of starting a second
// player on the same library.
//
// The second copy writes the marker file "cuefront.jkp" in the program folder (the cue file's
// 4-byte layout, marker 3; created exclusively, so a request still pending is simply shared) and
// waits until the running copy has taken it. The running copy takes it as soon as it appears (a
// watcher on the program folder, with a poll once a second for file systems that report
// nothing), removes it, and raises the window the user works in. It needs nothing but the program
// folder both copies already share: no session bus, no socket.
#pragma once

#include <QObject>
#include <QString>

class frmPlayer;

QString FrontRequestPath(const QString& programFolder);

// The second copy's side: asks the running copy to come forward and waits up to `waitMs` for it
// to take the request. False (with why in `error`) when the request could not be written or was
// not taken in time; a request not taken is withdrawn.
bool AskRunningCopyForward(const QString& programFolder, int waitMs, QString* error);

// The second copy without a file: asks, says so when the running copy does not answer, and ends
// (Form_Unload) without showing a window of its own.
void BringRunningCopyForward(frmPlayer& player);

// The running copy's side.
class FrontRequests : public QObject {
    Q_OBJECT
public:
    explicit FrontRequests(frmPlayer& player);
    void Take();

private:
    void ComeForward();

    frmPlayer& player_;
};
