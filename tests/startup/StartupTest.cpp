/*
 * Drives the player form through startup in-process, stepping its timers by hand instead of
 * through an event loop. Each Startup test builds a player over a fixture program folder with
 * scripted dialogs and a recording command sender, calls Form_Load, then runs the reload timer's
 * ticks. Results are read from the dialogs shown, the commands recorded, the player's state and
 * lists, and the library and cue file on disk. The second-copy tests first take the folder's
 * InstanceLock themselves, so the player under test acts as a later copy that must hand its song
 * or front request over and unload. A last test checks the skin's mouse-over images on a player
 * built directly.
 */
#include "core/CueFile.h"
#include "desktop/FrontRequests.h"
#include "import/frmAdd.h"
#include "skin/frmPlayer.h"
#include "skin/frmSkin.h"
#include "support/PlayerTest.h"
#include "support/TestSupport.h"

#include "skin/ListBox.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Compared exactly in the empty-library tests, so any change to the player's wording must be made
// here too.
const QString kEmptyQuestion =
    QStringLiteral("Your media library is currently empty, would you like to add files now?");

class Startup : public PlayerTest<> {
protected:
    // Builds a player through MakePlayer with the given command line and runs its Form_Load; tests
    // that call it twice keep the same folder, so the second player sees what the first wrote to
    // the library.
    void Load(const QString& commandLine = QString()) {
        MakePlayer(commandLine);
        player->Form_Load();
    }
    // Runs the reload timer's ticks by hand while it is on: the reload happens on the third.
    void RunReload() {
        // Stops early once Timer1 is off, so a reload that has finished or never started gets no
        // extra ticks; with the timer off after Form_Load, no tick runs at all.
        for (int i = 0; i < 3 && player->Timer1.isActive(); ++i)
            player->Timer1_Timer();
    }
    // Makes the music subfolder on first use and leaves an empty file there, returning its full
    // path; the file is closed when the QFile goes out of scope.
    QString MusicFile(const QString& name) {
        QDir(folder.Path()).mkpath(QStringLiteral("music"));
        const QString path = folder.File(QStringLiteral("music/") + name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }
    int PlayCount(int songid) const { return folder.PlayCount(songid); }
};

} // namespace

// With no library file, Form_Load shows the one missing-file message and leaves the player open
// with both titles set, but with the reload timer off, so no list is ever filled.
TEST_F(Startup, MissingLibraryIsReportedAndThePlayerStaysOpenWithoutLists) {
    QFile::remove(folder.Library());
    Load();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt,
              QStringLiteral("Jukora file missing - dbMedia.mdb\r\nPlease re-install or download "
                             "the file from 'http://www.orvane.example/media/downloads/'"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Jukora - File missing"));
    EXPECT_EQ(dialogs.shown[0].buttons, MsgButtons::Ok);
    EXPECT_FALSE(player->Timer1.isActive());
    EXPECT_FALSE(player->IsUnloaded());
    EXPECT_EQ(player->windowTitle(), QStringLiteral("Jukora - V2.1"));
    EXPECT_EQ(player->skin()->windowTitle(), QStringLiteral("Jukora - V2.1"));
    EXPECT_FALSE(QFile::exists(folder.Library())); // never created by the player
}

// The scripted Yes is consumed by the empty-library question during the reload; the add window it
// opens is reached through addIfLoaded, which is null in the No case below.
TEST_F(Startup, EmptyLibraryAsksOnceAndYesOpensTheAddMediaWindow) {
    dialogs.answers = {MsgResult::Yes};
    Load();
    EXPECT_TRUE(player->Timer1.isActive());
    RunReload();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt, kEmptyQuestion);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Jukora - Empty library"));
    EXPECT_EQ(dialogs.shown[0].buttons, MsgButtons::YesNo);
    ASSERT_NE(player->addIfLoaded(), nullptr);
    EXPECT_TRUE(player->addIfLoaded()->isVisible());
    EXPECT_FALSE(player->state.FirstLoad);
    EXPECT_EQ(player->lstPlayLists->ListCount(), 0);
    EXPECT_EQ(player->lstArtist->ListCount(), 1); // "[All Artists]" only
    EXPECT_FALSE(player->tmrPlay.isActive());

    // Files are added; the next activation reloads silently and fills the lists.
    player->addIfLoaded()->addfile(QStringLiteral("/m/a - b.mp3"), QStringLiteral("a "),
                                   QStringLiteral("b"));
    // Closing the add window hides it; the next reload is started by Form_Activate, and it must
    // not ask again, so the dialog count stays at one.
    player->addIfLoaded()->imgBackOver_Click();
    EXPECT_FALSE(player->addIfLoaded()->isVisible());
    player->Form_Activate();
    RunReload();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(player->lstPlayLists->ListCount(), 2);
    EXPECT_EQ(player->lstTracks->ListCount(), 1);
    // The title was given as lower-case b and the list shows it capitalized, numbered 1, spacing
    // included.
    EXPECT_EQ(player->lstTracks->List(0), QStringLiteral("1        B"));
    EXPECT_TRUE(player->tmrPlay.isActive());
}

// No answer is scripted here; afterwards neither the second activation's reload asks again nor is
// an add window created.
TEST_F(Startup, EmptyLibraryAnsweredNoAsksNothingMore) {
    Load();
    RunReload();
    player->Form_Activate();
    RunReload();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(player->addIfLoaded(), nullptr);
}

// Three songs by two artists: the artist list has its all-artists row at index 0 plus the two
// artists, while tracks, lstMaybe and both skin combo boxes hold all three rows.
TEST_F(Startup, ReloadFillsTheListsInStep) {
    folder.AddSong(1, QStringLiteral("Blue River"), QStringLiteral("Northwind"),
                   QStringLiteral("/m/1.mp3"));
    folder.AddSong(2, QStringLiteral("Over The Hill"), QStringLiteral("the holloways"),
                   QStringLiteral("/m/2.mp3"));
    folder.AddSong(3, QStringLiteral("Tide"), QStringLiteral("Northwind"),
                   QStringLiteral("/m/3.mp3"));
    Load();
    RunReload();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(player->Timer1.isActive());
    EXPECT_TRUE(player->tmrPlay.isActive());
    // The tick counter is back at zero once the reload completes;
    // TheCommandLineIsHandledAtTheFirstReloadOnly sets it to zero by hand before restarting
    // Timer1.
    EXPECT_EQ(player->state.LoadTicks, 0);
    EXPECT_EQ(player->lstPlayLists->ListIndex(), 0);
    EXPECT_EQ(player->lstPlayLists->List(1), QStringLiteral("[Top 20]"));
    ASSERT_EQ(player->lstArtist->ListCount(), 3);
    EXPECT_EQ(player->lstArtist->List(1), QStringLiteral("Northwind"));
    EXPECT_EQ(player->lstArtist->List(2), QStringLiteral("the holloways"));
    ASSERT_EQ(player->lstTracks->ListCount(), 3);
    EXPECT_EQ(player->state.lstMaybe.ListCount(), 3);
    // lstMaybe holds song ids as text; its third entry is song 3.
    EXPECT_EQ(player->state.lstMaybe.List(2), QStringLiteral("3"));
    EXPECT_EQ(player->skin()->cmbTracks->ListCount(), 3);
    EXPECT_EQ(player->skin()->cmbArtists->ListCount(), 3);
}

// Five thousand x bytes are not a usable library: the player must name the file in its message
// instead of asking the empty-library question, and must not rewrite it.
TEST_F(Startup, UnusableLibraryIsReportedNotTakenForEmptyAndLeftUntouched) {
    QFile::remove(folder.Library());
    {
        QFile file(folder.Library());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'x'));
    }
    const QByteArray before = ReadBytes(folder.Library());
    Load();
    RunReload();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Jukora - Library unusable"));
    EXPECT_TRUE(dialogs.shown[0].prompt.contains(folder.Library()));
    EXPECT_EQ(dialogs.CountTitled(QStringLiteral("Jukora - Empty library")), 0);
    EXPECT_FALSE(player->Timer1.isActive());
    EXPECT_FALSE(player->IsUnloaded());
    // Destroying the player first means any close-time writes to the library have already happened
    // when the bytes are compared again.
    player.reset();
    EXPECT_EQ(ReadBytes(folder.Library()), before);
}

TEST_F(Startup, LibrarySongOnTheCommandLineIsPlayedAndStopsAtItsEnd) {
    const QString path = MusicFile(QStringLiteral("Northwind - Blue River.mp3"));
    // The stored filepath carries two trailing spaces and the command line is quoted, so song 4 is
    // only found if both the spaces and the quotes are set aside in the lookup.
    folder.AddSong(4, QStringLiteral("Blue River"), QStringLiteral("Northwind"),
                   path + QStringLiteral("  "));
    Load(QLatin1Char('"') + path + QLatin1Char('"'));
    RunReload();
    EXPECT_TRUE(player->state.StartedFromCommand);
    EXPECT_TRUE(player->state.songplaying);
    EXPECT_EQ(player->state.lblNowPlaying, QStringLiteral("4"));
    // The open command uses the path as it stands on disk, not the padded one stored in the
    // library.
    EXPECT_TRUE(sender.commands.contains(QStringLiteral("open \"") + path +
                                         QStringLiteral("\" alias song")));
    EXPECT_EQ(PlayCount(4), 1);
}

TEST_F(Startup, ShortFormPathIsLookedUpInItsLongForm) {
    const QString path = MusicFile(QStringLiteral("Old~Song.mp3"));
    folder.AddSong(2, QStringLiteral("Old Song"), QStringLiteral("Unknown"), path);
    // The command line names the file with the folder and file name cased differently, and song 2
    // must still be found and played.
    Load(folder.Path() + QStringLiteral("/MUSIC/old~song.mp3"));
    RunReload();
    EXPECT_EQ(player->state.lblNowPlaying, QStringLiteral("2"));
}

TEST_F(Startup, SongOnTheCommandLineIsQueuedWhileSomethingPlays) {
    folder.FillSongs(3);
    folder.MakeSongFiles(3);
    Load(folder.SongFile(2));
    // With songplaying set before the three ticks, the command-line song goes to the cue list
    // instead of starting, and CuePending stays set.
    player->state.songplaying = true; // as if Play had been pressed before the reload
    player->Timer1_Timer();
    player->Timer1_Timer();
    player->Timer1_Timer();
    EXPECT_EQ(player->state.lstCuedSongsPath.Items(), QStringList{QStringLiteral("2")});
    // The cue list shows artist and title from the fixture's rows, while lstCuedSongsPath holds
    // only the id.
    EXPECT_EQ(player->lstCuedSongs->List(0), QStringLiteral("Artist 0 - Title 2"));
    EXPECT_TRUE(player->state.CuePending);
}

// FillSongs(2) leaves ids 1 and 2, so the two command-line files become rows 3 and 4; the first
// name splits into artist and title, the second has no separator and gets artist Unknown and title
// Live.
TEST_F(Startup, NewFileOnTheCommandLineIsAddedAndPlayed) {
    folder.FillSongs(2);
    const QString first = MusicFile(QStringLiteral("Artist - Title.mp3"));
    Load(QLatin1Char('"') + first + QLatin1Char('"'));
    RunReload();
    Load(MusicFile(QStringLiteral("Live.At.Home.mp3")));
    RunReload();
    RecordSource songs(QStringLiteral("tblSong"));
    songs.SetDatabaseName(folder.Library());
    songs.Open();
    songs.MoveLast();
    EXPECT_EQ(songs.Number(QStringLiteral("songid")), 4);
    EXPECT_EQ(songs.Text(QStringLiteral("Title")), QStringLiteral("Live"));
    EXPECT_EQ(songs.Text(QStringLiteral("artist")), QStringLiteral("Unknown"));
    songs.MoveFirst();
    // MoveFirst and two MoveNext calls reach the third row, the first command-line file.
    songs.MoveNext();
    songs.MoveNext();
    EXPECT_EQ(songs.Text(QStringLiteral("artist")), QStringLiteral("Artist"));
    EXPECT_EQ(songs.Text(QStringLiteral("Title")), QStringLiteral("Title"));
    EXPECT_EQ(songs.Text(QStringLiteral("filepath")), first);
    EXPECT_TRUE(sender.commands.contains(QLatin1String("open \"") + first +
                                         QLatin1String("\" alias song")));
    EXPECT_EQ(player->state.lblNowPlaying, QStringLiteral("4"));
}

// The file is added during the first reload, which restarts Timer1 so that a second reload lists
// it; the empty-library question is never asked.
TEST_F(Startup, NewFileOnTheCommandLineOfAnEmptyLibraryIsAddedListedPlayedAndNotAskedAbout) {
    Load(MusicFile(QStringLiteral("Artist - Title.mp3")));
    RunReload();
    EXPECT_EQ(dialogs.CountTitled(QStringLiteral("Jukora - Empty library")), 0);
    // The library is no longer empty: the lists are loaded again and show the new song.
    ASSERT_TRUE(player->Timer1.isActive());
    RunReload();
    ASSERT_EQ(player->lstTracks->ListCount(), 1);
    EXPECT_EQ(player->lstArtist->List(1), QStringLiteral("Artist"));
    EXPECT_TRUE(player->tmrPlay.isActive());
    EXPECT_TRUE(sender.commands.contains(QStringLiteral("play song")));
    EXPECT_EQ(player->state.lblNowPlaying, QStringLiteral("1"));
    RecordSource songs(QStringLiteral("tblSong"));
    songs.SetDatabaseName(folder.Library());
    songs.Open();
    EXPECT_EQ(songs.RecordCount(), 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

// The reloads after the add window, a drop or an activation leave the command line alone.
TEST_F(Startup, TheCommandLineIsHandledAtTheFirstReloadOnly) {
    folder.FillSongs(3);
    folder.MakeSongFiles(3);
    Load(folder.SongFile(2));
    RunReload();
    ASSERT_EQ(player->state.lblNowPlaying, QStringLiteral("2"));
    ASSERT_EQ(PlayCount(2), 1);
    const auto opens = sender.commands.filter(QStringLiteral("open ")).size();
    for (int reload = 0; reload < 2; ++reload) {
        // Resetting LoadTicks and restarting Timer1 repeats the reloads that the add window, a
        // drop or an activation start; the command-line song must not be opened, queued or counted
        // again.
        player->state.LoadTicks = 0;
        player->Timer1.start();
        RunReload();
    }
    EXPECT_TRUE(player->state.lstCuedSongsPath.Items().isEmpty());
    EXPECT_EQ(player->lstCuedSongs->ListCount(), 0);
    EXPECT_EQ(PlayCount(2), 1);
    EXPECT_EQ(sender.commands.filter(QStringLiteral("open ")).size(), opens);
    // A new file on the command line is added and played once, however often the lists reload.
    Load(MusicFile(QStringLiteral("Northwind - Tide.mp3")));
    RunReload();
    for (int reload = 0; reload < 2; ++reload) {
        player->state.LoadTicks = 0;
        player->Timer1.start();
        RunReload();
    }
    EXPECT_EQ(player->lstTracks->ListCount(), 4);
    // Counts the new file's open commands across its first reload and the two extra ones; exactly
    // one is allowed.
    EXPECT_EQ(sender.commands.filter(QStringLiteral("Tide.mp3\" alias song")).size(), 1);
    EXPECT_EQ(player->state.lblNowPlaying, QStringLiteral("4"));
    EXPECT_TRUE(dialogs.shown.empty());
}

// A second InstanceLock on the same folder fails while the player runs and succeeds after close,
// so close must release the lock; the upper-case Close All must come before the lower-case close
// all.
TEST_F(Startup, ShutdownClosesEveryDeviceAndReleasesTheLock) {
    folder.FillSongs(1);
    Load();
    RunReload();
    InstanceLock other(folder.Path());
    EXPECT_FALSE(other.TryAcquire());
    bool ended = false;
    QObject::connect(player.get(), &frmPlayer::Unloaded, [&] { ended = true; });
    player->close();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(player->IsUnloaded());
    // indexOf gives -1 when a command is absent, so the ASSERT_GE below makes sure the first one
    // was sent before positions are compared.
    const qsizetype aliases = sender.commands.indexOf(QStringLiteral("Close All"));
    const qsizetype devices = sender.commands.indexOf(QStringLiteral("close all"));
    ASSERT_GE(aliases, 0);
    EXPECT_GT(devices, aliases);
    EXPECT_FALSE(player->tmrPlay.isActive());
    EXPECT_FALSE(player->tmrCueSong.isActive());
    EXPECT_TRUE(other.TryAcquire());
}

TEST_F(Startup, CueFileOfASecondCopyQueuesTheSongAndIsDeleted) {
    folder.FillSongs(8);
    Load();
    RunReload();
    EXPECT_TRUE(player->tmrCueSong.isActive());
    // songplaying is set so the handed-over song is queued rather than played; one tick of
    // tmrCueSong reads the file and deletes it.
    player->state.songplaying = true;
    QFile cue(player->CueFilePath());
    ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
    cue.write(QByteArray("\x01\x00\x07\x00", 4));
    cue.close();
    player->tmrCueSong_Timer();
    EXPECT_EQ(player->state.lstCuedSongsPath.Items(), QStringList{QStringLiteral("7")});
    EXPECT_FALSE(QFile::exists(player->CueFilePath()));
    // A file that is not one record is removed without effect.
    ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
    // A record one byte short must still be deleted, and the queue keeps its single entry.
    cue.write(QByteArray("\x01\x00\x07", 3));
    cue.close();
    player->tmrCueSong_Timer();
    EXPECT_EQ(player->state.lstCuedSongsPath.ListCount(), 1);
    EXPECT_FALSE(QFile::exists(player->CueFilePath()));
}

// A song another copy added to the library and handed over is listed at once, with its artist,
// while the lists keep what the user had chosen.
TEST_F(Startup, ASongAnotherCopyAddedIsListedAtOnceAndTheChoiceStays) {
    // Song 5 is added after the lists were filled and then handed over through the cue file, so it
    // plays at once; the artist list and combo must gain the new artist while the chosen artist
    // and track stay selected.
    folder.FillSongs(4);
    Load();
    RunReload();
    player->SelectArtist(1);
    player->lstTracks->SetListIndex(0);
    const QString artist = player->lstArtist->Text();
    const QString track = player->lstTracks->Text();
    ASSERT_FALSE(track.isEmpty());
    folder.AddSong(5, QStringLiteral("New Song"), QStringLiteral("Zed Newcomer"),
                   QStringLiteral("/m/5.mp3"));
    // Written is expected because no cue file exists yet.
    ASSERT_EQ(WriteCueFileExclusive(player->CueFilePath(), 5), CueWrite::Written);
    player->tmrCueSong_Timer();
    EXPECT_EQ(player->state.lblNowPlaying, QStringLiteral("5"));
    EXPECT_TRUE(player->lstArtist->Items().contains(QStringLiteral("Zed Newcomer")));
    EXPECT_TRUE(player->skin()->cmbArtists->Items().contains(QStringLiteral("Zed Newcomer")));
    EXPECT_EQ(player->lstArtist->Text(), artist);
    EXPECT_EQ(player->lstTracks->Text(), track);
}

// Something at the cue file's name that cannot be removed blocks every later hand-off: the
// user is told once, with its path, and it is left alone.
TEST_F(Startup, AFolderInTheWayOfTheCueFileIsReportedOnce) {
    // A directory with content sits where the cue file goes; two ticks must still give only one
    // message, and the directory must survive them.
    folder.FillSongs(3);
    Load();
    RunReload();
    ASSERT_TRUE(QDir(folder.Path()).mkpath(CueFileName() + QStringLiteral("/kept")));
    player->tmrCueSong_Timer();
    player->tmrCueSong_Timer();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].prompt.contains(player->CueFilePath()));
    EXPECT_TRUE(QFileInfo(folder.File(CueFileName() + QStringLiteral("/kept"))).isDir());
    // Once it is gone, hand-offs work again.
    ASSERT_TRUE(QDir(folder.File(CueFileName())).removeRecursively());
    ASSERT_EQ(WriteCueFileExclusive(player->CueFilePath(), 2), CueWrite::Written);
    player->tmrCueSong_Timer();
    EXPECT_EQ(player->state.lblNowPlaying, QStringLiteral("2"));
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// The test holds the instance lock itself, so the player acts as a second copy: Form_Load writes
// the cue record for song 258 and unloads straight away, without filling the lists.
TEST_F(Startup, SecondCopyHandsALibrarySongOverAndEnds) {
    folder.FillSongs(300);
    folder.MakeSongFiles(300);
    InstanceLock running(folder.Path());
    ASSERT_TRUE(running.TryAcquire());
    Load(folder.SongFile(258));
    EXPECT_FALSE(player->tmrCueSong.isActive()); // hand-offs are for the running copy
    // Handed over at once, without the reload's wait and without filling the lists.
    EXPECT_TRUE(player->IsUnloaded());
    EXPECT_FALSE(player->Timer1.isActive());
    EXPECT_EQ(player->lstTracks->ListCount(), 0);
    // Compared as raw bytes, so any change to the record layout shows up here.
    EXPECT_EQ(ReadBytes(folder.File(CueFileName())), QByteArray("\x01\x00\x02\x01", 4));
    EXPECT_FALSE(sender.commands.contains(QStringLiteral("play song")));
    // The second copy still sends close all on unload, although it never sent play song.
    EXPECT_TRUE(sender.commands.contains(QStringLiteral("close all")));
    EXPECT_TRUE(dialogs.shown.empty());
}

// A cue record for song 3 is still waiting when this copy starts; the thread removes it after 500
// ms, as a running copy taking it would, and Load must wait for that, then write song 9's record
// in its place without any message.
TEST_F(Startup, SecondCopyWaitsForAPendingHandOffThenHandsItsOwnOver) {
    folder.FillSongs(9);
    InstanceLock running(folder.Path());
    ASSERT_TRUE(running.TryAcquire());
    const QString cue = folder.File(CueFileName());
    ASSERT_EQ(WriteCueFileExclusive(cue, 3), CueWrite::Written);
    folder.MakeSongFiles(9);
    std::thread runningCopy([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        QFile::remove(cue);
    });
    Load(folder.SongFile(9));
    runningCopy.join();
    EXPECT_TRUE(player->IsUnloaded());
    EXPECT_EQ(ReadBytes(cue), EncodeCueRecord(1, 9));
    EXPECT_TRUE(dialogs.shown.empty());
}

// The same start, but nothing removes the waiting record: Load gives up, shows the song's path in
// its message, and leaves the other record as it was.
TEST_F(Startup, SecondCopyGivesUpWithAMessageWhenNothingIsTaken) {
    folder.FillSongs(9);
    InstanceLock running(folder.Path());
    ASSERT_TRUE(running.TryAcquire());
    const QString cue = folder.File(CueFileName());
    ASSERT_EQ(WriteCueFileExclusive(cue, 3), CueWrite::Written);
    folder.MakeSongFiles(9);
    Load(folder.SongFile(9));
    EXPECT_TRUE(player->IsUnloaded());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].prompt.contains(folder.SongFile(9)));
    EXPECT_EQ(ReadBytes(cue), EncodeCueRecord(1, 3));
}

// A second start without a file asks the running copy forward and ends without a window or a
// list of its own; a running copy that does not answer is reported, and the request withdrawn.
TEST_F(Startup, SecondCopyWithoutAFileBringsTheRunningCopyForwardAndEnds) {
    folder.FillSongs(5);
    InstanceLock running(folder.Path());
    ASSERT_TRUE(running.TryAcquire());
    const QString request = FrontRequestPath(folder.Path());
    std::atomic<bool> asked = false;
    // Stands in for the running copy: polls every 10 ms for up to 400 rounds for the front
    // request, then removes the request file, which is what lets Load end without a message.
    std::thread runningCopy([&] {
        for (int i = 0; i < 400 && !asked; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            asked = ReadBytes(request) == EncodeCueRecord(3, 0);
        }
        QFile::remove(request);
    });
    Load();
    runningCopy.join();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(player->IsUnloaded());
    EXPECT_FALSE(player->isVisible());
    EXPECT_FALSE(player->Timer1.isActive());
    EXPECT_TRUE(dialogs.shown.empty());

    // Cleared so that the single message counted next comes from this Load; with no reader, the
    // request must be reported and its file removed.
    dialogs.shown.clear();
    Load(); // nobody takes the request now
    EXPECT_TRUE(player->IsUnloaded());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].prompt.contains(QStringLiteral("already running")));
    EXPECT_FALSE(QFileInfo::exists(request));
}

// Built without the Startup fixture and loaded without a reload: each skin image is a pair of
// normal and over widgets in the same place, and a mouse move over one normal image shows its over
// image and hides those shown before it.
TEST(Skin, OverImageShowsUnderTheMouseAndNoMouseOversRestores) {
    ProgramFolderFixture folder;
    ScriptedDialogs dialogs;
    RecordingSender sender;
    frmPlayer player(PlayerServices{dialogs, sender, folder.Path(), QString()});
    player.Form_Load();
    EXPECT_TRUE(player.imgPlay.normal->isVisible());
    EXPECT_FALSE(player.imgPlay.over->isVisible());
    EXPECT_FALSE(player.imgPause.normal->isVisible()); // the other half of the toggle
    EXPECT_EQ(player.imgPlay.over->geometry(), player.imgPlay.normal->geometry());
    // Stop's position is compared in twips.
    EXPECT_EQ(TwipsOf(player.imgStop.normal), TwipsRect(1200, 6960, 435, 435));

    emit player.imgPlay.normal->mouseMoved();
    emit player.imgStop.normal->mouseMoved();
    EXPECT_TRUE(player.imgPlay.over->isVisible());
    EXPECT_TRUE(player.imgStop.over->isVisible());
    emit player.imgCue.normal->mouseMoved(); // restores the others first
    EXPECT_FALSE(player.imgPlay.over->isVisible());
    EXPECT_TRUE(player.imgCue.over->isVisible());
    // The pinning pair reacts only once something went to the video window.
    emit player.imgSeperate.normal->mouseMoved();
    EXPECT_FALSE(player.imgSeperate.over->isVisible());
    // VideoStarted is set directly; until then the Seperate image ignores mouse moves.
    player.state.VideoStarted = true;
    emit player.imgSeperate.normal->mouseMoved();
    EXPECT_TRUE(player.imgSeperate.over->isVisible());
}
