// The installer's window "Jukora 2 - Install": the install folder, the desktop-shortcut choice,
// the install run (folders, the three files, the launchers) and the progress run that ends by
// starting the installed player. Each source file is taken from the installer's own folder.
#pragma once

#include "installer/InstallRecord.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class InstallDialogs;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class frmInstall final : public QWidget {
    Q_OBJECT
public:
    frmInstall(InstallDialogs& dialogs, const QString& ownFolder);

    // Proposes the install folder, shows the system folder and warns about a running copy.
    void Form_Load();
    // The install run. Stops with a message at the stage that failed, the window staying open;
    // when everything is in place it starts the progress run.
    void cmdInstall_Click();
    // Asks, then uninstalls, and shows what was removed and what was kept.
    void cmdUninstall_Click();
    // One step of the progress run (every 100 ms once started).
    void tmrInstall_Timer();

    // Creates the folder when it does not exist. False when it cannot be created.
    bool MakeDirectory(const QString& thepath);
    // True for an existing file; false for a folder, a missing path or any failure.
    static bool FileExists(const QString& FileName);
    // Installs one file of the list by its rule. False when the file could not be put in place.
    bool CopyFile(const QString& FileName);

    bool ProgressRunning() const;

    QLabel* Label1;
    QLineEdit* txtPath;
    QCheckBox* chkDesktop;
    QPushButton* cmdInstall;
    QLabel* Label2;
    QLabel* lblStatus;
    QFrame* Picture1;
    QLabel* lblProgress;
    QLabel* lblProg;
    QLabel* Label3;
    QLabel* lblSYSPath;
    QTimer* tmrInstall;
    QCheckBox* chkRemoveLibrary; // unticked: the uninstall keeps the library and playlists
    QPushButton* cmdUninstall;

signals:
    void statusShown(int width, const QString& text);
    void folderMade(const QString& path);
    void playerStarted(const QString& program, bool started);

private:
    enum class RunEnd { Stopped, Restart, Done };
    RunEnd InstallRun();
    RunEnd WalkLevels(const QStringList& levels);
    RunEnd Fail(int stage);
    bool MakeLaunchers();
    void SetProgressWidth(int width);
    void ShowStatus(const QString& text);
    void StartPlayer();
    // Makes the folder with its missing parents, noting each one made in the record.
    bool MakeFolders(const QString& path);
    // Notes a file the installer put in place in its record; true.
    bool Placed(const QString& file);

    InstallDialogs& dialogs;
    const QString ownFolder;
    QString installFolder;   // the install folder of the last run, ending in "/"
    InstallRecord record;    // what this and earlier installs put in place
    QStringList foldersMade; // by this install's walk, until they go into the record
    bool DirsCreated = false;
    int progressWidth = 0;
};
