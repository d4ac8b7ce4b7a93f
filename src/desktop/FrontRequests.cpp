#include "desktop/FrontRequests.h"

#include "core/CueFile.h"
#include "core/Dialogs.h"
#include "core/FolderWatch.h"
#include "core/Paths.h"
#include "import/frmAdd.h"
#include "prefs/frmInfo.h"
#include "skin/frmPlayer.h"
#include "skin/frmSkin.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr qint16 kFrontMarker = 3; // the record asks for the window, it names nothing
constexpr int kAnswerWaitMs = 5000;
} // namespace

QString FrontRequestPath(const QString& programFolder) {
    return InProgramFolder(programFolder, QStringLiteral("cuefront.jkp"));
}

bool AskRunningCopyForward(const QString& programFolder, int waitMs, QString* error) {
    const QString path = FrontRequestPath(programFolder);
    const QByteArray native = QFile::encodeName(path);
    // Never through a link; a request already there is shared with the copy that wrote it.
    const int fd =
        open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const QByteArray record = EncodeCueRecord(kFrontMarker, 0);
        const bool written = write(fd, record.constData(), 4) == 4;
        const bool closed = close(fd) == 0;
        if (!written || !closed) {
            *error = QStringLiteral("cannot write %1: %2")
                         .arg(path, QString::fromLocal8Bit(strerror(errno)));
            unlink(native.constData());
            return false;
        }
    } else if (errno != EEXIST) {
        *error = QStringLiteral("cannot create %1: %2")
                     .arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (WaitUntilGone(path, waitMs, waitMs))
        return true;
    *error = QStringLiteral("it did not answer within %1 seconds").arg(waitMs / 1000);
    TakeCueFile(path); // withdrawn: a later first copy must not find it
    return false;
}

void BringRunningCopyForward(frmPlayer& player) {
    QString error;
    if (!AskRunningCopyForward(player.ProgramFolderPath(), kAnswerWaitMs, &error))
        player.dialogs.MsgBox(QStringLiteral("Jukora is already running from this folder, but its "
                                             "window could not be brought forward (%1).")
                                  .arg(error),
                              MsgButtons::Ok, ProgramTitle(), MsgIcon::Warning);
    player.Form_Unload();
}

FrontRequests::FrontRequests(frmPlayer& player) : QObject(&player), player_(player) {
    WatchFolder(this, player.ProgramFolderPath(), [this] { Take(); });
    Take(); // a request written while this copy started
}

void FrontRequests::Take() {
    if (player_.IsUnloaded() || player_.AnotherCopyRunning())
        return;
    const CueTaken taken = TakeCueFile(FrontRequestPath(player_.ProgramFolderPath()));
    if (taken.what == CueTaken::What::Record || taken.what == CueTaken::What::Unreadable)
        ComeForward();
}

// The window the user works in comes forward: an open add-media or preferences window, else the
// mini player, else the main window; restored first when it is minimised.
void FrontRequests::ComeForward() {
    QWidget* front = &player_;
    for (QWidget* window :
         {static_cast<QWidget*>(player_.skin()), static_cast<QWidget*>(player_.info()),
          static_cast<QWidget*>(player_.addIfLoaded())})
        if (window && window->isVisible())
            front = window;
    if (front == &player_ && !player_.isVisible())
        return; // the main window is hidden on purpose (the program is ending)
    if (front->isMinimized())
        front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
    front->raise();
    front->activateWindow();
}
