// Runs the real jukora-install headless, its folder, HOME and the XDG folders in temporary
// folders, driven by its script variable, and checks what it shows and what it leaves on disk.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {
// Writes a QString to a stream as UTF-8 between double quotes, the form googletest looks for under
// the name PrintTo when it prints values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// The expected texts below are compared whole against the message field of a "box" line, so a
// change of one character in the installer's wording fails these tests.
const QString kTitle = QStringLiteral("Jukora 2 - Install");
const QString kFilesMissing = QStringLiteral(
    "Not all files have been installed successfully, please check files are present and try "
    "again.");
const QString kNotLocal = QStringLiteral(
    "Application must be stored on a hard drive e.g. '/home/you/Jukora/' not a server");
// The explicit length is needed because the literal holds a NUL: 15 bytes of "SQLite format 3",
// one NUL and 11 bytes of "new library" make 27, and the const char* constructor alone would stop
// at the NUL.
const QByteArray kNewLibrary("SQLite format 3\0new library", 27);
// Four letters, three NULs, one byte of value 3 and the 13 bytes of "new component" make the 21
// given; without the length the array would end after "qres".
const QByteArray kNewComponent("qres\0\0\0\3new component", 21);
// The player stand-in writes its own path into "started" beside it.
const QByteArray kFakePlayer("#!/bin/sh\nprintf '%s' \"$0\" > \"$(dirname \"$0\")/started\"\n");

// A web host script that does nothing and exits with 0 at once, so that copying and starting it
// costs nothing.
const QByteArray kFakeWebHost("#!/bin/sh\nexit 0\n");

// A missing or unreadable file reads as "<missing>" rather than as empty bytes, so it never
// matches an expected empty content and shows plainly in a failed comparison.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Parent folders are made first, so callers can write deep paths into a fresh home. The
// ASSERT_TRUE only leaves this helper, not the calling test, which then goes on and fails on the
// file's content.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The condition is tested before the clock, so one that already holds returns true even with ms of
// 0. Otherwise it polls every 20 ms, about 500 times for 10000 ms, and gives false once more than
// ms have passed.
bool WaitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Hidden entries count, "." and ".." do not, and the names are sorted case-sensitively, so
// "Jukora" and "PlayLists" come before "dbMedia.mdb" in the fixed lists compared against. A folder
// that does not exist also gives an empty list.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// One run of the installer as read from its standard output: each line is split at tabs, and its
// first column names the kind of line ("field", "box", "status", "made", "started").
struct Transcript {
    // Stays -1 when the run timed out and was killed; Start sets -2 for a crash.
    int exitCode = -1;
    QList<QStringList> lines;

    // Returns every line of the given kind without its first column, the rest joined with '|',
    // e.g. "box", "Title", "none", "ok", "Text" becomes "Title|none|ok|Text"; the order of output
    // is kept.
    QStringList Kind(const QString& kind) const {
        QStringList found;
        for (const QStringList& line : lines)
            if (line.value(0) == kind)
                found += line.mid(1).join(u'|');
        return found;
    }
    // The third column of the first "field" line with that name; "<no field>" when there is none,
    // so a missing field fails the comparison visibly.
    QString Field(const QString& name) const {
        for (const QStringList& line : lines)
            if (line.value(0) == QLatin1String("field") && line.value(1) == name)
                return line.value(2);
        return QStringLiteral("<no field>");
    }
};

// One installer with its own folder (a copy of the program beside the files it installs), and a
// home of its own.
struct Installer {
    // Removed with everything under it when the Installer goes, so each test starts from nothing.
    QTemporaryDir root;
    // Members are initialised in declaration order, so root exists before home and setup read its
    // path.
    QString home = root.path() + QStringLiteral("/home");
    QString setup = root.path() + QStringLiteral("/setup");
    // The built program at first; LayOutSetup points this at its copy inside setup.
    QString installer = QStringLiteral(JUKORA_INSTALL_BINARY);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    // Only the folders are made here; setup stays empty until LayOutSetup fills it.
    Installer() {
        QDir().mkpath(home);
        QDir().mkpath(setup);
        // Inherited values are removed so the installer cannot see the real user's data folders,
        // session bus or a program folder given by the environment; with XDG_DATA_HOME gone the
        // proposed folder falls under HOME, as the first test checks.
        for (const char* name : {"XDG_DATA_HOME", "DBUS_SESSION_BUS_ADDRESS",
                                 "JUKORA_PROGRAM_FOLDER", "XDG_DATA_DIRS"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("HOME"), home);
        // Points the configuration folder into the temporary home, where a test writes its own
        // user-dirs.dirs to move the desktop folder.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        // Lets the installer's window come up without any display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Keeps runtime files inside the temporary root.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
    }
    // The installer's folder with the stand-in player and small library and component files.
    void LayOutSetup() {
        // The installer runs from a copy so its own folder is setup, where its files lie; removing
        // setup/Jukora makes it report missing files. QFile::copy does not overwrite, so a second
        // call keeps the earlier copy and the same path.
        QFile::copy(installer, setup + QStringLiteral("/jukora-install"));
        installer = setup + QStringLiteral("/jukora-install");
        Write(setup + QStringLiteral("/Jukora"), kFakePlayer);
        // Owner-only read, write and execute, so the installed copy is executable and can be
        // started.
        QFile::setPermissions(setup + QStringLiteral("/Jukora"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Write(setup + QStringLiteral("/dbMedia.mdb"), kNewLibrary);
        Write(setup + QStringLiteral("/KorvexX2.OCX"), kNewComponent);
        Write(setup + QStringLiteral("/jukora-web"), kFakeWebHost);
    }
    // Ends with a slash, exactly as the installer shows it in txtPath, so paths are built by
    // appending a name without a separator.
    QString Default() const { return home + QStringLiteral("/.local/share/Orvane/Jukora/"); }
    // Has no trailing slash, so callers add "/" before a file name.
    QString SystemFolder() const { return home + QStringLiteral("/.local/lib"); }

    // jukora-install from a terminal: its exit code and what it printed.
    std::pair<int, QString> Terminal(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = environment;
        // Only the variable is dropped; the run is otherwise the same environment as Start uses.
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the terminal's way needs no display
        process.setProcessEnvironment(env);
        process.start(installer, arguments);
        // A timeout is recorded as a failure, and the exit code and output are then read anyway.
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() +
                                                      process.readAllStandardError())};
    }

    // Each script line becomes one line of JUKORA_INSTALL_SCRIPT with a final newline, so an empty
    // script sends a single newline.
    Transcript Start(const QStringList& script) {
        QProcess process;
        QProcessEnvironment env = environment;
        env.insert(QStringLiteral("JUKORA_INSTALL_SCRIPT"), script.join(u'\n') + u'\n');
        process.setProcessEnvironment(env);
        // Relative paths resolve inside the temporary root, where the bad-folder test checks that
        // nothing but home and setup appears.
        process.setWorkingDirectory(root.path());
        // Errors go straight to the test's own error output; only standard output is parsed into
        // the transcript.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(installer, {});
        Transcript run;
        // Killed and waited for after 60 s so no installer outlives the test; the transcript then
        // has exit code -1 and no lines.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(5000);
            ADD_FAILURE() << "jukora-install did not end";
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        // Empty lines are dropped, so no transcript line has an empty list and value(0) always
        // names a kind.
        for (const QString& line :
             QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            run.lines += line.split(u'\t');
        return run;
    }
};

// The ten status lines of a complete run, at 10 to 100: each step text appears twice except the
// first and the last, e.g. "80|Creating desktop shortcut" and "90|Creating desktop shortcut" when
// the shortcut is made.
QStringList FullRunStatuses(const QString& firstText, const QString& lastSteps) {
    return {QStringLiteral("10|") + firstText,       QStringLiteral("20|Copying Jukora"),
            QStringLiteral("30|Copying Jukora"),     QStringLiteral("40|Copying Database"),
            QStringLiteral("50|Copying Database"),   QStringLiteral("60|Copying Components"),
            QStringLiteral("70|Copying Components"), QStringLiteral("80|") + lastSteps,
            QStringLiteral("90|") + lastSteps,       QStringLiteral("100|Installation Finished")};
}

TEST(Installer, LoadProposesTheUsersDataFolderAndWarnsAboutARunningCopy) {
    Installer setup;
    setup.LayOutSetup();
    // An empty script only loads the window; the run ends with code 3, the same code expected from
    // the runs stopped by bad folders and missing files.
    Transcript run = setup.Start({});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.Field(QStringLiteral("txtPath")), setup.Default());
    EXPECT_EQ(run.Field(QStringLiteral("lblSYSPath")), setup.SystemFolder());
    EXPECT_EQ(run.Field(QStringLiteral("lblStatus")), QStringLiteral("Ready to install"));
    EXPECT_EQ(run.Kind(QStringLiteral("box")),
              QStringList{QStringLiteral(
                  "Jukora Installation...|critical|ok|Please ensure if you already have an "
                  "earlier version of Jukora that it is closed now.")});
    // Merely loading makes no folders under the home.
    EXPECT_FALSE(QFileInfo::exists(setup.home + QStringLiteral("/.local")));

    const QString data = setup.root.path() + QStringLiteral("/data");
    // The same Installer is started again with XDG_DATA_HOME set, and the proposal follows it.
    setup.environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    run = setup.Start({});
    EXPECT_EQ(run.Field(QStringLiteral("txtPath")), data + QStringLiteral("/Orvane/Jukora/"));
}

TEST(Installer, FirstInstallMakesTheMissingLevelsOutermostFirstAndStartsThePlayer) {
    Installer setup;
    setup.LayOutSetup();
    const QString F = setup.Default();
    Transcript run = setup.Start({QStringLiteral("install")});
    ASSERT_EQ(run.exitCode, 0);
    const QString local = setup.home + QStringLiteral("/.local/");
    // Each folder made is listed with a trailing slash, outermost first, ending with the install
    // folder itself.
    EXPECT_EQ(run.Kind(QStringLiteral("made")),
              (QStringList{local, local + QStringLiteral("share/"),
                           local + QStringLiteral("share/Orvane/"), F}));
    EXPECT_EQ(run.Kind(QStringLiteral("status")),
              FullRunStatuses(QStringLiteral("Creating Directories"),
                              QStringLiteral("Creating desktop shortcut")));
    // Index 1 because index 0 is the running-copy warning every run shows on loading.
    EXPECT_EQ(run.Kind(QStringLiteral("box")).value(1),
              kTitle + QStringLiteral("|none|ok|Installation has finished successfully"));
    EXPECT_EQ(run.Kind(QStringLiteral("started")), QStringList{F + QStringLiteral("Jukora|1")});

    EXPECT_EQ(Read(F + QStringLiteral("Jukora")), kFakePlayer);
    EXPECT_TRUE(QFileInfo(F + QStringLiteral("Jukora")).isExecutable());
    EXPECT_EQ(Read(F + QStringLiteral("dbMedia.mdb")), kNewLibrary);
    EXPECT_EQ(Read(setup.SystemFolder() + QStringLiteral("/KorvexX2.OCX")), kNewComponent);
    // The player runs on after the installer has ended, so its "started" file is waited for rather
    // than expected at once.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(F + QStringLiteral("started")); }, 10000))
        << "the installed player was not started";
    EXPECT_EQ(Read(F + QStringLiteral("started")), (F + QStringLiteral("Jukora")).toUtf8());
    // Nothing half-written or temporary is left beside the installed files.
    EXPECT_EQ(Entries(F), (QStringList{QStringLiteral("Jukora"), QStringLiteral("Other"),
                                       QStringLiteral("PlayLists"), QStringLiteral("dbMedia.mdb"),
                                       QStringLiteral("jukora-web"), QStringLiteral("started")}));

    // A second installation into the same folder: nothing to make, the library question, and
    // Yes replaces the library and drops the old library's journal.
    Write(F + QStringLiteral("dbMedia.mdb"), "the user's library");
    // The second run must remove this journal together with the old library.
    Write(F + QStringLiteral("dbMedia.mdb-wal"), "journal of the user's library");
    // Answers are queued before "install" and used in order by the questions asked during it.
    run = setup.Start({QStringLiteral("answer Yes"), QStringLiteral("install")});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.Kind(QStringLiteral("made")).isEmpty());
    // A second run into the existing folder starts with a different first status.
    EXPECT_EQ(run.Kind(QStringLiteral("status")).value(0),
              QStringLiteral("10|Starting installation"));
    EXPECT_EQ(run.Kind(QStringLiteral("box")).value(1),
              QStringLiteral("Clear current library?|none|yesno|You already have a media library "
                             "present, would you like to clear your current library?"));
    EXPECT_EQ(Read(F + QStringLiteral("dbMedia.mdb")), kNewLibrary);
    EXPECT_FALSE(QFileInfo::exists(F + QStringLiteral("dbMedia.mdb-wal")));
}

TEST(Installer, NoToClearLibraryKeepsTheLibraryAndStillInstallsTheRest) {
    Installer setup;
    setup.LayOutSetup();
    const QString F = setup.Default();
    // 70000 bytes, more than 64 KiB, filled with i*31 mod 251 (0, 31, 62, ... and 28 at i = 9), so
    // any truncation, shift or replacement of the kept library changes the comparison.
    QByteArray library(70000, '\0');
    for (int i = 0; i < library.size(); ++i)
        library[i] = static_cast<char>(i * 31 % 251);
    Write(F + QStringLiteral("dbMedia.mdb"), library);
    Write(F + QStringLiteral("dbMedia.mdb-wal"), "journal");
    // The player is replaced even though the library is kept.
    Write(F + QStringLiteral("Jukora"), "an older player");
    const Transcript run = setup.Start({QStringLiteral("answer No"), QStringLiteral("install")});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.Kind(QStringLiteral("box")).value(1).startsWith(u"Clear current library?"));
    EXPECT_EQ(Read(F + QStringLiteral("dbMedia.mdb")), library);
    EXPECT_EQ(Read(F + QStringLiteral("dbMedia.mdb-wal")), QByteArray("journal"));
    EXPECT_EQ(Read(F + QStringLiteral("Jukora")), kFakePlayer);
    EXPECT_EQ(Read(setup.SystemFolder() + QStringLiteral("/KorvexX2.OCX")), kNewComponent);
}

TEST(Installer, AComponentAlreadyInTheSystemFolderIsLeftAsItIs) {
    Installer setup;
    setup.LayOutSetup();
    const QString component = setup.SystemFolder() + QStringLiteral("/KorvexX2.OCX");
    Write(component, "the user's own skin");
    const Transcript run = setup.Start({QStringLiteral("install")});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(Read(component), QByteArray("the user's own skin"));
    EXPECT_EQ(Read(setup.Default() + QStringLiteral("Jukora")), kFakePlayer);
}

TEST(Installer, FoldersThatAreNotLocalAbsolutePathsStopBeforeAnythingIsMade) {
    Installer setup;
    setup.LayOutSetup();
    // Each case gives a folder the installer must refuse and the exact message it must show.
    const struct {
        const char* path;
        QString message;
    } cases[] = {
        {"Orvane/Jukora/", kNotLocal},
        {"//server/share/Jukora/", kNotLocal},
        {"C:\\Program Files\\Orvane\\Jukora\\",
         QStringLiteral("Directories should be seperated by a slash '/'")},
    };
    // One Installer serves every case, since a refused folder changes nothing on disk.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Transcript run = setup.Start(
            {QStringLiteral("path ") + QLatin1String(c.path), QStringLiteral("install")});
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(run.Kind(QStringLiteral("box")).value(1),
                  kTitle + QStringLiteral("|none|ok|") + c.message);
        // No status and no folder made: the check comes before the first step.
        EXPECT_TRUE(run.Kind(QStringLiteral("status")).isEmpty());
        EXPECT_TRUE(run.Kind(QStringLiteral("made")).isEmpty());
    }
    // Nothing was made relative to the working directory either, such as "Orvane" for the relative
    // case.
    EXPECT_EQ(Entries(setup.root.path()),
              (QStringList{QStringLiteral("home"), QStringLiteral("setup")}));
}

TEST(Installer, WithoutTheShortcutTheLastStepsReadFinishingInstallation) {
    Installer setup;
    setup.LayOutSetup();
    // "desktop 0" unticks the shortcut, which changes the text of steps 80 and 90.
    const Transcript run = setup.Start({QStringLiteral("desktop 0"), QStringLiteral("install")});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Kind(QStringLiteral("status")),
              FullRunStatuses(QStringLiteral("Creating Directories"),
                              QStringLiteral("Finishing Installation")));
    EXPECT_FALSE(QFileInfo::exists(setup.home + QStringLiteral("/Desktop/Jukora.desktop")));
    // The applications menu lists Jukora either way.
    EXPECT_TRUE(QFileInfo::exists(
        setup.home + QStringLiteral("/.local/share/applications/example.orvane.Jukora.desktop")));
}

// Exactly one source file is removed, the player.
TEST(Installer, AMissingSourceFileStopsAtTheProgramCopyAndLeavesNothingHalfWritten) {
    Installer setup;
    setup.LayOutSetup();
    QFile::remove(setup.setup + QStringLiteral("/Jukora"));
    Transcript run = setup.Start({QStringLiteral("install")});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.Kind(QStringLiteral("box")).value(1),
              kTitle + QStringLiteral("|none|ok|") + kFilesMissing);
    EXPECT_TRUE(run.Kind(QStringLiteral("status")).isEmpty());
    // Passes whether the default folder was never made or was left empty.
    EXPECT_TRUE(Entries(setup.Default()).isEmpty());

    // A level below one named "Jukora" is made too, and the program goes there.
    setup.LayOutSetup();
    const QString deeper = setup.root.path() + QStringLiteral("/apps/Jukora/Data/");
    run = setup.Start({QStringLiteral("path ") + deeper, QStringLiteral("install")});
    // The deeper level below the folder named "Jukora" appears among the folders made.
    EXPECT_TRUE(run.Kind(QStringLiteral("made")).contains(deeper));
    EXPECT_TRUE(QFileInfo(deeper + QStringLiteral("Jukora")).isFile());
}

TEST(Installer, ALevelThatCannotBeMadeIsReportedOnce) {
    Installer setup;
    setup.LayOutSetup();
    // A file stands where a folder of the chosen path must be made.
    Write(setup.home + QStringLiteral("/blocked"), "a file where a folder should be");
    const Transcript run =
        setup.Start({QStringLiteral("path ") + setup.home + QStringLiteral("/blocked/Jukora"),
                     QStringLiteral("install")});
    EXPECT_EQ(run.exitCode, 3);
    // mid(1) skips the running-copy warning; exactly one box remains, naming the level that failed
    // with a trailing slash.
    EXPECT_EQ(run.Kind(QStringLiteral("box")).mid(1),
              QStringList{kTitle + QStringLiteral("|none|ok|The folder '") + setup.home +
                          QStringLiteral("/blocked/' could not be created, please check that you "
                                         "may write there and try again.")});
}

// Starts a launcher file as the desktop does, through GLib's own reading of the launcher format.
bool Launch(const QString& launcher) {
    QProcess gio;
    gio.setProcessChannelMode(QProcess::ForwardedChannels);
    gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), launcher});
    return gio.waitForFinished(10000) && gio.exitStatus() == QProcess::NormalExit &&
           gio.exitCode() == 0;
}

TEST(Installer, TheDesktopLauncherRunsTheInstalledPlayerFromAFolderWithBlanks) {
    Installer setup;
    setup.LayOutSetup();
    // Moves the desktop folder to "$HOME/My Desk" through the user-dirs file read from
    // XDG_CONFIG_HOME.
    Write(setup.home + QStringLiteral("/.config/user-dirs.dirs"),
          "XDG_DESKTOP_DIR=\"$HOME/My Desk\"\n");
    // The install folder holds a blank, double quotes, "$HOME" and backticks, all special in a
    // launcher's Exec line or in a shell; the launch below proves the Exec line still reaches this
    // exact path.
    const QString F = setup.root.path() + QStringLiteral("/My \"Apps\" $HOME `x`/Orvane/Jukora/");
    const Transcript run = setup.Start({QStringLiteral("path ") + F, QStringLiteral("install")});
    ASSERT_EQ(run.exitCode, 0);
    const QString launcher = setup.home + QStringLiteral("/My Desk/Jukora.desktop");
    ASSERT_TRUE(QFileInfo(launcher).isExecutable());
    const QByteArray entry = Read(launcher);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("\nName=Jukora\n"));
    // The desktop shortcut takes no file argument; the menu entry below does, with " %f".
    EXPECT_FALSE(entry.contains("%f"));
    const QString icon =
        setup.home + QStringLiteral("/.local/share/icons/hicolor/scalable/apps/jukora.svg");
    EXPECT_TRUE(entry.contains("\nIcon=" + icon.toUtf8() + '\n'));
    EXPECT_TRUE(Read(icon).contains("<svg"));

    const QString started = F + QStringLiteral("started");
    // The first "started" comes from the install itself; it is removed so the next one can come
    // only from the launcher.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(started); }, 10000));
    QFile::remove(started);
    ASSERT_TRUE(Launch(launcher));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(started); }, 10000));
    EXPECT_EQ(Read(started), (F + QStringLiteral("Jukora")).toUtf8());

    // The menu entry offers Jukora for its media types without making it the default.
    const QString menu =
        setup.home + QStringLiteral("/.local/share/applications/example.orvane.Jukora.desktop");
    // The same types as the Debian package's menu entry.
    const auto types = [](const QByteArray& text) {
        // Cuts out the MimeType line from its leading newline up to the next newline; a text
        // without one gives empty bytes.
        const qsizetype at = text.indexOf("\nMimeType=");
        return at < 0 ? QByteArray() : text.mid(at, text.indexOf('\n', at + 1) - at);
    };
    // Checked on its own because two texts without a MimeType line would compare equal.
    EXPECT_TRUE(Read(menu).contains("\nMimeType=audio/mpeg;")) << Read(menu).constData();
    EXPECT_EQ(types(Read(menu)), types(Read(QStringLiteral(JUKORA_PACKAGED_MENU_ENTRY))));
    EXPECT_TRUE(Read(menu).contains(" %f\n"));
    QFile::remove(started);
    ASSERT_TRUE(Launch(menu));
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(started); }, 10000));
    // No mimeapps.list anywhere under the home shows that no default application was written.
    QDirIterator anywhere(setup.home, {QStringLiteral("mimeapps.list")}, QDir::Files,
                          QDirIterator::Subdirectories);
    EXPECT_FALSE(anywhere.hasNext());
}

TEST(Installer, AShortcutThatCannotBePlacedIsReportedAndTheInstallationFinishes) {
    Installer setup;
    setup.LayOutSetup();
    // A file named Desktop blocks the shortcut folder.
    Write(setup.home + QStringLiteral("/Desktop"), "a file where the desktop folder should be");
    const Transcript run = setup.Start({QStringLiteral("install")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(
        run.Kind(QStringLiteral("box")).mid(1),
        (QStringList{kTitle + QStringLiteral("|none|ok|Shortcut could not be placed on the "
                                             "desktop or it already exists."),
                     kTitle + QStringLiteral("|none|ok|Installation has finished successfully")}));
    // All ten statuses still appear despite the failed shortcut.
    EXPECT_EQ(run.Kind(QStringLiteral("status")).size(), 10);
    EXPECT_TRUE(WaitFor(
        [&] { return QFileInfo::exists(setup.Default() + QStringLiteral("started")); }, 10000));
}

// The process whose program is the given file, or 0.
qint64 ProcessRunning(const QString& program) {
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        // A process whose exe link cannot be read gives an empty target and never matches.
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program)
            return id;
    }
    return 0;
}

TEST(Installer, TheBuiltInstallerFolderInstallsAndStartsTheRealPlayer) {
    Installer setup;
    // No LayOutSetup: the installer is started straight from the built distribution folder, so it
    // installs the real files found there.
    const QString dist = QStringLiteral(JUKORA_DIST_INSTALL);
    setup.installer = dist + QStringLiteral("/jukora-install");
    const QString F = setup.Default();
    const Transcript run = setup.Start({QStringLiteral("install")});
    // The player was started by the installer and waits for its first answer: it is ended here,
    // before anything else is checked, so that no check can leave it running.
    qint64 player = 0;
    // The lambda stores the process id as it finds it, so the id is at hand for the kill below.
    const bool running = WaitFor(
        [&] { return (player = ProcessRunning(F + QStringLiteral("Jukora"))) != 0; }, 15000);
    if (running)
        ::kill(static_cast<pid_t>(player), SIGKILL);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(running) << "the installed player is not running";
    // The installed files must be byte for byte the same as those in the distribution folder.
    for (const char* name : {"Jukora", "dbMedia.mdb"})
        EXPECT_EQ(Read(F + QLatin1String(name)), Read(dist + u'/' + QLatin1String(name))) << name;
    const QString component = setup.SystemFolder() + QStringLiteral("/KorvexX2.OCX");
    EXPECT_EQ(Read(component), Read(dist + QStringLiteral("/KorvexX2.OCX")));
    // The installed component is opened as a Qt resource file, and the listed images must exist
    // inside it.
    ASSERT_TRUE(QResource::registerResource(component));
    for (const char* image : {":/skin/frmPlayer/imgBG.png", ":/skin/frmPlayer/imgPlayOver.png",
                              ":/skin/frmSkin/imgBG@2x.png"})
        EXPECT_TRUE(QFileInfo::exists(QLatin1String(image))) << image;
    // Unregistered so the images do not stay visible under ":/" for later tests.
    QResource::unregisterResource(component);
}
} // namespace

// Everything but the library and playlists goes; what was there before, or is gone already, is
// no failure, and a second uninstall is harmless.
TEST(Uninstaller, RemovesWhatWasInstalledTwiceAndKeepsTheLibrary) {
    Installer setup;
    setup.LayOutSetup();
    const QString F = setup.Default();
    // Installed twice, the second time keeping the library, before uninstalling.
    ASSERT_EQ(setup.Start({QStringLiteral("install")}).exitCode, 0);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(F + QStringLiteral("started")); }, 10000));
    QFile::remove(F + QStringLiteral("started"));
    // A playlist of the user's that no uninstall may remove.
    Write(F + QStringLiteral("PlayLists/Mine.m3u"), "a playlist of the user's");
    ASSERT_EQ(setup.Start({QStringLiteral("answer No"), QStringLiteral("install")}).exitCode, 0);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(F + QStringLiteral("started")); }, 10000));
    QFile::remove(F + QStringLiteral("started"));
    const QString data = setup.home + QStringLiteral("/.local/share");
    // Every file the installer places outside the library, each checked present first.
    const QStringList placed = {F + QStringLiteral("Jukora"),
                                F + QStringLiteral("jukora-web"),
                                setup.SystemFolder() + QStringLiteral("/KorvexX2.OCX"),
                                data +
                                    QStringLiteral("/applications/example.orvane.Jukora.desktop"),
                                setup.home + QStringLiteral("/Desktop/Jukora.desktop"),
                                data + QStringLiteral("/icons/hicolor/scalable/apps/jukora.svg")};
    for (const QString& path : placed)
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // Removed by hand, so the uninstall must report it as already gone and not fail.
    QFile::remove(F + QStringLiteral("jukora-web")); // deleted by hand

    // While a player runs from the folder (holding its lock), nothing is touched.
    auto lock = std::make_unique<QLockFile>(F + QStringLiteral("jukora.lock"));
    // A timeout of 0 takes the lock only if it is free, without waiting.
    ASSERT_TRUE(lock->tryLock(0));
    auto [code, said] = setup.Terminal({QStringLiteral("--uninstall")});
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(said.contains(QStringLiteral("Nothing was removed"))) << said.toStdString();
    EXPECT_TRUE(QFileInfo::exists(F + QStringLiteral("Jukora")));
    lock.reset();

    std::tie(code, said) = setup.Terminal({QStringLiteral("--uninstall")});
    EXPECT_EQ(code, 0) << said.toStdString();
    for (const QString& path : placed)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    // The newline after the name makes the match the whole path, not a prefix of a longer one.
    EXPECT_TRUE(said.contains(QStringLiteral("removed ") + F + QStringLiteral("Jukora\n")));
    EXPECT_TRUE(said.contains(QStringLiteral("already gone ") + F + QStringLiteral("jukora-web")));
    EXPECT_EQ(Read(F + QStringLiteral("dbMedia.mdb")), kNewLibrary);
    EXPECT_EQ(Read(F + QStringLiteral("PlayLists/Mine.m3u")), "a playlist of the user's");
    EXPECT_TRUE(said.contains(QStringLiteral("kept ") + F + QStringLiteral("dbMedia.mdb")));
    // The folders made for the launchers go with them once empty.
    EXPECT_FALSE(QFileInfo::exists(setup.home + QStringLiteral("/Desktop")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/icons")));

    // Nothing is left to remove; the run still succeeds and the library is untouched.
    std::tie(code, said) = setup.Terminal({QStringLiteral("--uninstall")});
    EXPECT_EQ(code, 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("removed"))) << said.toStdString();
    EXPECT_EQ(Read(F + QStringLiteral("dbMedia.mdb")), kNewLibrary);

    // With the library: the install folder and the levels made for it go too.
    std::tie(code, said) =
        setup.Terminal({QStringLiteral("--uninstall"), QStringLiteral("--remove-library")});
    EXPECT_EQ(code, 0) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/Orvane"))) << said.toStdString();
    std::tie(code, said) = setup.Terminal({QStringLiteral("--uninstall")});
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(said.contains(QStringLiteral("nothing was removed"))) << said.toStdString();
    // --remove-library alone and an unknown option are both refused with code 2.
    EXPECT_EQ(setup.Terminal({QStringLiteral("--remove-library")}).first, 2);
    EXPECT_EQ(setup.Terminal({QStringLiteral("--frobnicate")}).first, 2);
}

TEST(Uninstaller, TheWindowKeepsAUsersOwnSkinAndAsksTwiceBeforeTheLibrary) {
    Installer setup;
    setup.LayOutSetup();
    const QString F = setup.Default();
    const QString skin = setup.SystemFolder() + QStringLiteral("/KorvexX2.OCX");
    Write(skin, "the user's own skin");
    ASSERT_EQ(setup.Start({QStringLiteral("install")}).exitCode, 0);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(F + QStringLiteral("started")); }, 10000));
    QFile::remove(F + QStringLiteral("started"));

    // The box ticked, but the second question answered No: the library stays.
    Transcript run = setup.Start({QStringLiteral("library 1"), QStringLiteral("answer Yes"),
                                  QStringLiteral("answer Yes"), QStringLiteral("answer No"),
                                  QStringLiteral("uninstall")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Kind(QStringLiteral("box")).size(), 5); // running copy, 1 + 2 asked, report
    EXPECT_FALSE(QFileInfo::exists(F + QStringLiteral("Jukora")));
    EXPECT_EQ(Read(skin), QByteArray("the user's own skin"));
    EXPECT_EQ(Read(F + QStringLiteral("dbMedia.mdb")), kNewLibrary);

    // The same run with every answer Yes removes the whole install folder, while the user's own
    // skin stays.
    run = setup.Start({QStringLiteral("library 1"), QStringLiteral("answer Yes"),
                       QStringLiteral("answer Yes"), QStringLiteral("answer Yes"),
                       QStringLiteral("uninstall")});
    EXPECT_EQ(run.exitCode, 0);
    // On failure, all the boxes shown are printed, one per line.
    EXPECT_FALSE(QFileInfo::exists(F)) << run.Kind(QStringLiteral("box")).join(u'\n').toStdString();
    EXPECT_EQ(Read(skin), QByteArray("the user's own skin"));
}
