/*
 * Runs the installer window. A click on Install repeats InstallRun, and each run checks the typed
 * folder, makes at most one missing folder level and starts over until every level exists. The run
 * then copies the program, jukora-web, the library and the system component from the installer's
 * own folder and writes the launchers, noting each placed file and made folder in the
 * InstallRecord. A finished run starts a timer whose ticks fill the progress bar, make PlayLists
 * and Other, and at full width start the installed player and close the window. Every message box
 * goes through InstallDialogs.
 */
#include "installer/frmInstall.h"

#include "core/Version.h"

#include "installer/InstallDialogs.h"
#include "installer/InstallFiles.h"
#include "installer/InstallPlaces.h"
#include "installer/InstallRecord.h"
#include "installer/Uninstall.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {
const QString kTitle = QStringLiteral("Jukora 2 - Install");
const QString kProgram = QStringLiteral("Jukora");
const QString kWebHost = QStringLiteral("jukora-web");
const QString kLibrary = QStringLiteral("dbMedia.mdb");
const QString kComponent = QStringLiteral("sysKorvexX2.OCX");
const QString kSystemMark = QStringLiteral("sys");
// One tick of the progress timer; with ten units added per tick and a full bar at 100, the
// progress run lasts ten ticks, about one second.
constexpr int kTickMs = 100;
// The bar's width in pixels at full progress; kFullWidth progress units map onto it, so a progress
// of 50 draws 50 * 200 / 100 = 100 pixels.
constexpr int kBarPixels = 200;
constexpr int kFullWidth = 100;
// Each run ends after making one missing level; a path has far fewer levels than this.
constexpr int kMaxRuns = 4096;

// Texts of the stages InstallRun can stop at; stage 3, a folder that cannot be made, shows its own
// text in WalkLevels, and stages 4, 5, 6 and any unknown number get the default.
QString StageMessage(int stage) {
    switch (stage) {
    case 1:
        return QStringLiteral("Directories should be seperated by a slash '/'");
    case 2:
        return QStringLiteral(
            "Application must be stored on a hard drive e.g. '/home/you/Jukora/' not a server");
    case 7:
        return QStringLiteral("Shortcut could not be placed on the desktop or it already exists.");
    default:
        return QStringLiteral("Not all files have been installed successfully, please check files "
                              "are present and try again.");
    }
}

// The folder as a local absolute path: it starts at "/", and neither it nor the nearest of its
// parents that exists lies on a network file system.
bool IsLocalFolder(const QString& path) {
    // Only the leading slash and the network test look at the path itself: a relative path such as
    // "Jukora/" fails here, while a local folder that does not exist yet passes.
    return path.startsWith(u'/') && QDir(QStringLiteral("/")).exists() && !IsNetworkPath(path);
}
} // namespace

// Builds the widgets and wires them; Form_Load must still be called to fill in the default folder
// and the system folder. Return in the path field acts as the Install button.
frmInstall::frmInstall(InstallDialogs& dialogs_, const QString& ownFolder_)
    : dialogs(dialogs_), ownFolder(ownFolder_) {
    setObjectName(QStringLiteral("frmInstall"));
    setWindowTitle(kTitle);
    Label1 = new QLabel(QStringLiteral("Install to:"), this);
    txtPath = new QLineEdit(this);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setAccessibleName(QStringLiteral("Install to")); // what screen readers say
    chkDesktop = new QCheckBox(QStringLiteral("Place shortcut on desktop"), this);
    chkDesktop->setChecked(true);
    cmdInstall = new QPushButton(QStringLiteral("Install"), this);
    chkRemoveLibrary = new QCheckBox(QStringLiteral("Also remove my library and playlists"), this);
    cmdUninstall = new QPushButton(QStringLiteral("Uninstall"), this);
    Label2 = new QLabel(QStringLiteral("Status:"), this);
    lblStatus = new QLabel(QStringLiteral("Ready to install"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    Picture1 = new QFrame(this);
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setAccessibleName(QStringLiteral("Install progress"));
    // Two pixels wider and taller than the bar, which sits at (1, 1), so the box's frame leaves a
    // one-pixel border round a bar up to kBarPixels wide.
    Picture1->setFixedSize(kBarPixels + 2, 14);
    lblProgress = new QLabel(Picture1);
    lblProgress->setAutoFillBackground(true);
    lblProgress->setStyleSheet(QStringLiteral("background-color: #4fb3d9;"));
    // The bar starts empty; SetProgressWidth changes only its width.
    lblProgress->setGeometry(1, 1, 0, 12);
    lblProg = new QLabel(kProgram, this);
    QFont big = lblProg->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblProg->setFont(big);
    Label3 = new QLabel(QStringLiteral("2.1"), this);
    lblSYSPath = new QLabel(this);
    lblSYSPath->setObjectName(QStringLiteral("lblSYSPath"));
    lblSYSPath->setEnabled(false);
    tmrInstall = new QTimer(this);
    tmrInstall->setInterval(kTickMs);
    connect(tmrInstall, &QTimer::timeout, this, &frmInstall::tmrInstall_Timer);
    connect(cmdInstall, &QPushButton::clicked, this, &frmInstall::cmdInstall_Click);
    connect(txtPath, &QLineEdit::returnPressed, this, &frmInstall::cmdInstall_Click);
    connect(cmdUninstall, &QPushButton::clicked, this, &frmInstall::cmdUninstall_Click);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblProg, 0, 0);
    grid->addWidget(Label3, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(txtPath, 1, 1, 1, 2);
    grid->addWidget(chkDesktop, 2, 1);
    grid->addWidget(cmdInstall, 2, 2);
    grid->addWidget(Label2, 3, 0);
    grid->addWidget(lblStatus, 3, 1);
    grid->addWidget(Picture1, 4, 1, 1, 2);
    grid->addWidget(lblSYSPath, 5, 0, 1, 3);
    grid->addWidget(chkRemoveLibrary, 6, 1);
    grid->addWidget(cmdUninstall, 6, 2);
    grid->setColumnStretch(1, 1);
    resize(460, sizeHint().height());
}

// Resets the progress state before any run: width 0 and no folders made yet, so the first tick
// says "Starting installation" unless the walk makes a folder.
void frmInstall::Form_Load() {
    txtPath->setText(DefaultInstallFolder());
    SetProgressWidth(0);
    DirsCreated = false;
    lblSYSPath->setText(SystemFolder());
    dialogs.MsgBox(QStringLiteral("Please ensure if you already have an earlier version of Jukora "
                                  "that it is closed now."),
                   BoxButtons::Ok, QStringLiteral("Jukora Installation..."), BoxIcon::Critical);
}

void frmInstall::cmdInstall_Click() {
    // A running timer means an earlier run already finished; a second click or Return is ignored
    // rather than installing again.
    if (ProgressRunning())
        return;
    // Each Restart means WalkLevels made one folder, so the run is repeated from the top with the
    // path read again. For "/home/u/a/b/" with a and b missing, run 1 makes /home/u/a/, run 2
    // makes /home/u/a/b/ and run 3 installs. If kMaxRuns is used up, the click ends without a
    // message.
    for (int run = 0; run < kMaxRuns; ++run)
        if (InstallRun() != RunEnd::Restart)
            return;
}

frmInstall::RunEnd frmInstall::InstallRun() {
    QString path = txtPath->text();
    // The slash is written back so later runs and installFolder see the same text: "/opt/jukora"
    // becomes "/opt/jukora/", and file names are then appended to it directly.
    if (!path.endsWith(u'/')) {
        path += u'/';
        txtPath->setText(path);
    }
    // Stage 1: the levels are "/" separated.
    if (path.contains(u'\\'))
        return Fail(1);
    // Stage 2: the root of a local file system.
    if (!IsLocalFolder(path))
        return Fail(2);
    // Splitting "/home/u/J/" gives "", "home", "u", "J", "": the root's empty name first and an
    // empty name after the final slash.
    const RunEnd walked = WalkLevels(path.split(u'/'));
    if (walked != RunEnd::Done)
        return walked;
    installFolder = path;
    // The record is written once the folders are made: it lies in the data folder, which may be
    // one of them.
    record = InstallRecord::Load();
    // Folders made across all the restarted runs are taken over here and foldersMade is left
    // empty, so a later install does not note them twice.
    for (const QString& folder : std::exchange(foldersMade, {}))
        record.Add(InstallRecord::Kind::Folder, folder);
    // The library is noted by the install folder alone; CopyFile never notes the library file
    // itself.
    record.Add(InstallRecord::Kind::Library, installFolder);
    // Checked in order, and each failure stops the run at its own stage; files copied before a
    // failure stay in place and remain noted.
    if (!CopyFile(kProgram) || !CopyFile(kWebHost))
        return Fail(4);
    if (!CopyFile(kLibrary))
        return Fail(5);
    if (!CopyFile(kComponent))
        return Fail(6);
    // A failure of the launchers shows stage 7's message but does not stop the run.
    if (!MakeLaunchers())
        Fail(7); // reported; the installation still finishes
    // Starting the timer is what makes ProgressRunning true, and that blocks further install runs
    // and the uninstall.
    cmdInstall->setEnabled(false);
    tmrInstall->start();
    return RunEnd::Done;
}

// Stage 3: each missing level is made, then the run starts over, so the levels are made outermost
// first, down to the last level (also below a level named "Jukora": the program is copied into
// the folder named, whatever its parents are called); level 0 is the root's empty name. Done
// when every level exists.
frmInstall::RunEnd frmInstall::WalkLevels(const QStringList& levels) {
    // Trailing empty names are skipped to find the deepest level; empty names inside, as in
    // "/a//b/", are passed over in the loop, so that path walks "/a/" and then "/a/b/".
    int last = static_cast<int>(levels.size()) - 1;
    while (last > 0 && levels[last].isEmpty())
        --last;
    QString reached = QStringLiteral("/");
    for (int i = 1; i <= last; ++i) {
        if (levels[i].isEmpty())
            continue;
        reached += levels[i] + u'/';
        // isDir is also false when a file holds the name; mkdir then fails and the run stops with
        // the message below.
        if (!QFileInfo(reached).isDir()) {
            if (!MakeDirectory(reached)) {
                dialogs.MsgBox(QStringLiteral("The folder '%1' could not be created, please check "
                                              "that you may write there and try again.")
                                   .arg(reached),
                               BoxButtons::Ok, kTitle, BoxIcon::None);
                return RunEnd::Stopped;
            }
            // Returns after one folder even when deeper levels are missing; the loop in
            // cmdInstall_Click brings the walk back here.
            return RunEnd::Restart;
        }
    }
    return RunEnd::Done;
}

// Always Stopped, so callers can return it directly; the launcher step in InstallRun ignores it
// and goes on.
frmInstall::RunEnd frmInstall::Fail(int stage) {
    dialogs.MsgBox(StageMessage(stage), BoxButtons::Ok, kTitle, BoxIcon::None);
    return RunEnd::Stopped;
}

// mkdir makes a single level, so the parent must exist; WalkLevels ensures this by going outermost
// first. An existing folder returns true without being noted. A new folder goes to foldersMade for
// the record and sets DirsCreated, which the first progress tick reports.
bool frmInstall::MakeDirectory(const QString& thepath) {
    if (QFileInfo(thepath).isDir())
        return true;
    if (!QDir().mkdir(thepath))
        return false;
    foldersMade << thepath;
    DirsCreated = true;
    emit folderMade(thepath);
    return true;
}

bool frmInstall::FileExists(const QString& FileName) {
    return QFileInfo(FileName).isFile();
}

bool frmInstall::CopyFile(const QString& FileName) {
    const QString& F = installFolder;
    // Names starting with the system mark go to SystemFolder without the mark: "sysKorvexX2.OCX"
    // is copied from the installer's folder as SystemFolder()/KorvexX2.OCX, and any missing parent
    // folders are noted.
    if (FileName.startsWith(kSystemMark)) {
        const QString name = FileName.mid(kSystemMark.size());
        const QString S = SystemFolder();
        if (FileExists(S + u'/' + name))
            return true; // not the installer's: the uninstaller leaves it
        return MakeFolders(S) && CopyIntoPlace(ownFolder + u'/' + name, S + u'/' + name) &&
               Placed(S + u'/' + name);
    }
    // An existing library is replaced only on Yes; No counts as success, so the run goes on with
    // the old library.
    if (FileName == kLibrary && FileExists(F + FileName)) {
        if (dialogs.MsgBox(QStringLiteral("You already have a media library present, would you "
                                          "like to clear your current library?"),
                           BoxButtons::YesNo, QStringLiteral("Clear current library?"),
                           BoxIcon::None) != BoxAnswer::Yes)
            return true;
        // The journal of the old library must not be applied to the new file.
        return CopyIntoPlace(ownFolder + u'/' + FileName, F + FileName, [&F, &FileName] {
            // Each of the two journal names is checked: a missing journal is fine, while one that
            // exists but cannot be deleted makes the step false.
            for (const char* suffix : {"-wal", "-shm"}) {
                QFile journal(F + FileName + QLatin1String(suffix));
                if (journal.exists() && !journal.remove())
                    return false;
            }
            return true;
        });
    }
    // The library is the user's from now on: the record names it only as the install folder's.
    return CopyIntoPlace(ownFolder + u'/' + FileName, F + FileName) &&
           (FileName == kLibrary || Placed(F + FileName));
}

// Walks upward from the cleaned path and prepends each missing level until one exists or the root
// is reached, so the list runs outermost first: for /a/b/c with b missing it holds /a/b then
// /a/b/c. The levels are noted only after mkpath succeeds.
bool frmInstall::MakeFolders(const QString& path) {
    QStringList missing;
    for (QFileInfo level(QDir::cleanPath(path)); !level.exists() && !level.isRoot();
         level = QFileInfo(level.absolutePath()))
        missing.prepend(level.absoluteFilePath());
    if (!QDir().mkpath(path))
        return false;
    for (const QString& folder : std::as_const(missing))
        record.Add(InstallRecord::Kind::Folder, folder);
    return true;
}

// Always true, so it can end a chain of && after the steps that placed the file.
bool frmInstall::Placed(const QString& file) {
    record.Add(InstallRecord::Kind::File, file);
    return true;
}

// Returns only the desktop launcher's result, which is true when its box is unticked; a missing
// icon or menu entry does not make it false.
bool frmInstall::MakeLaunchers() {
    const QString program = installFolder + kProgram;
    bool placed = true;
    QFile icon(QStringLiteral(":/jukora.svg"));
    const bool iconPlaced =
        icon.open(QIODevice::ReadOnly) && MakeFolders(QFileInfo(IconFile()).absolutePath()) &&
        WriteIntoPlace(IconFile(), icon.readAll(),
                       QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (iconPlaced)
        Placed(IconFile());
    // Without the written icon file the launchers name the icon "jukora" instead of a path.
    const QString iconName = iconPlaced ? IconFile() : QStringLiteral("jukora");
    // rwxr-xr-x: the launchers are executable for everyone and writable only by the owner.
    constexpr QFileDevice::Permissions kLauncherMode =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // The applications menu lists Jukora and offers it for its media types; it does not make it
    // the default for any of them.
    const QString menuEntry =
        ApplicationsFolder() + u'/' + QLatin1String(kApplicationId) + QStringLiteral(".desktop");
    // Any failure here, including one in MakeFolders, only shows a message; the menu entry is
    // noted only when it was written.
    if (!MakeFolders(ApplicationsFolder()) ||
        !WriteIntoPlace(menuEntry, DesktopEntry(program, iconName, true), kLauncherMode) ||
        !Placed(menuEntry))
        dialogs.MsgBox(QStringLiteral("Jukora could not be added to the applications menu."),
                       BoxButtons::Ok, kTitle, BoxIcon::None);
    if (chkDesktop->isChecked()) {
        const QString launcher = DesktopFolder() + QStringLiteral("/Jukora.desktop");
        placed = MakeFolders(DesktopFolder()) &&
                 WriteIntoPlace(launcher, DesktopEntry(program, iconName, false), kLauncherMode);
        // MarkTrusted runs only for a launcher that was written and noted.
        if (placed && Placed(launcher))
            MarkTrusted(launcher);
    }
    return placed;
}

// True from the end of a successful install run until the last tick stops the timer.
bool frmInstall::ProgressRunning() const {
    return tmrInstall->isActive();
}

// The width is stored unclamped and only the drawn bar stops at kFullWidth: 110 draws min(110,
// 100) * 200 / 100 = 200 pixels.
void frmInstall::SetProgressWidth(int width) {
    progressWidth = width;
    lblProgress->resize(std::min(width, kFullWidth) * kBarPixels / kFullWidth,
                        lblProgress->height());
}

// Emits statusShown with the current width, so a listener sees each step together with the width
// it was shown at.
void frmInstall::ShowStatus(const QString& text) {
    lblStatus->setText(text);
    emit statusShown(progressWidth, text);
}

// The copies were made in InstallRun; these ticks only show the steps. Starting from 0, the widths
// are 10 for the first branch, then 20 and 30, 40 and 50, 60 and 70, 80 and 90, and 100 ends the
// run. So PlayLists is tried once and Other twice, and neither folder is noted in the record.
void frmInstall::tmrInstall_Timer() {
    SetProgressWidth(progressWidth + 10);
    const int w = progressWidth;
    // A subfolder that cannot be made (or is there already) is no failure of the run.
    if (w < 20) {
        ShowStatus(DirsCreated ? QStringLiteral("Creating Directories")
                               : QStringLiteral("Starting installation"));
        QDir().mkdir(installFolder + QStringLiteral("PlayLists/"));
    } else if (w < 40) {
        ShowStatus(QStringLiteral("Copying Jukora"));
        QDir().mkdir(installFolder + QStringLiteral("Other/"));
    } else if (w < 60) {
        ShowStatus(QStringLiteral("Copying Database"));
    } else if (w < 80) {
        ShowStatus(QStringLiteral("Copying Components"));
    } else if (w < 100) {
        ShowStatus(chkDesktop->isChecked() ? QStringLiteral("Creating desktop shortcut")
                                           : QStringLiteral("Finishing Installation"));
    } else {
        // Stopped before the message box, so no further tick arrives while the box waits.
        tmrInstall->stop();
        ShowStatus(QStringLiteral("Installation Finished"));
        dialogs.MsgBox(QStringLiteral("Installation has finished successfully"), BoxButtons::Ok,
                       kTitle, BoxIcon::None);
        StartPlayer();
        close();
    }
}

void frmInstall::StartPlayer() {
    // The installed player finds its program folder beside itself; a folder named for the
    // installer's own environment must not lead it elsewhere.
    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("JUKORA_PROGRAM_FOLDER"));
    environment.remove(QStringLiteral("JUKORA_INSTALL_SCRIPT"));
    player.setProcessEnvironment(environment);
    player.setProgram(installFolder + kProgram);
    // startDetached lets the player outlive the installer; the outcome also goes out through
    // playerStarted.
    const bool started = player.startDetached();
    emit playerStarted(player.program(), started);
    if (!started)
        dialogs.MsgBox(
            QStringLiteral("Jukora could not be started from '%1'.").arg(player.program()),
            BoxButtons::Ok, kTitle, BoxIcon::None);
}

// The uninstall, for the person at the window: asked once; the library and playlists only when
// their box is ticked and the removal is confirmed twice.
void frmInstall::cmdUninstall_Click() {
    if (ProgressRunning())
        return;
    const QString title = QStringLiteral("Jukora 2 - Uninstall");
    if (dialogs.MsgBox(QStringLiteral("Remove Jukora, jukora-web, the menu entry and the desktop "
                                      "shortcut that this installer put in place?"),
                       BoxButtons::YesNo, title, BoxIcon::None) != BoxAnswer::Yes)
        return;
    // The tick alone does not delete anything: a No to either question turns it off, and the
    // uninstall still runs, keeping the library.
    bool removeLibrary = chkRemoveLibrary->isChecked();
    if (removeLibrary)
        removeLibrary =
            dialogs.MsgBox(QStringLiteral("Your media library and your playlists will be deleted "
                                          "too. Delete them?"),
                           BoxButtons::YesNo, title, BoxIcon::Critical) == BoxAnswer::Yes &&
            dialogs.MsgBox(QStringLiteral("Deleted, your library and playlists cannot be brought "
                                          "back. Delete them for good?"),
                           BoxButtons::YesNo, title, BoxIcon::Critical) == BoxAnswer::Yes;
    const UninstallResult result = Uninstall(removeLibrary);
    // The report is trimmed to fit the message box; it also lists what was kept and what was
    // already gone.
    dialogs.MsgBox(UninstallReport(result).trimmed(), BoxButtons::Ok, title, BoxIcon::None);
}
