// Playlist files of other players brought into a real library file, by every way in, and the
// edit panel's playlist going out as M3U8 to a real player.
#include "playlists/PlaylistImport.h"
#include "desktop/FileDrops.h"
#include "desktop/PlayerActions.h"
#include "import/FileListBox.h"
#include "import/frmAdd.h"
#include "playlists/PlaylistExport.h"
#include "playlists/PlaylistIntake.h"
#include "playlists/PlaylistReaders.h"
#include "skin/ListBox.h"
#include "skin/frmPlayer.h"
#include "support/PlayerTest.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
QStringList L(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << S(text);
    return list;
}
const QString kImported = QStringLiteral("Jukora - Playlist imported");
const QString kNotImported = QStringLiteral("Jukora - Playlist not imported");

class PlaylistImport : public PlayerTest<> {
protected:
    // Save in the edit panel writes into this PlayLists folder (see the Save test), so every test
    // starts with it in place.
    void SetUp() override { QDir(folder.Path()).mkpath(QStringLiteral("PlayLists")); }
    // An (empty) media file in the folder "music"; the type goes by the name alone.
    QString Music(const QString& name) const {
        const QString path = folder.File(QStringLiteral("music/") + name);
        EXPECT_TRUE(WriteWholeFile(path, QByteArray("media")));
        return path;
    }
    // The playlist is written beside the media files in "music", so its relative entries resolve
    // against that folder.
    QString Playlist(const QString& name, const QByteArray& bytes) const {
        const QString path = folder.File(QStringLiteral("music/") + name);
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }
    PlaylistImportResult Import(const QString& path) const {
        return PlaylistImporter(folder.Library()).Import(path);
    }
    // A snapshot of all three tables, row by row in key order; comparing two snapshots shows
    // whether an import left anything behind.
    QStringList Library() const {
        return folder.Rows("SELECT * FROM tblSong ORDER BY songid") +
               folder.Rows("SELECT * FROM tblPlayList ORDER BY playlistid") +
               folder.Rows("SELECT * FROM tblPlayListTracks ORDER BY TrackID");
    }
    QStringList Tracks() const {
        return folder.Rows("SELECT TrackID, playlistid, songid FROM tblPlayListTracks "
                           "ORDER BY TrackID");
    }
    // A playlist of three new files, with a relative, an absolute and a file:// entry.
    QString RoadTrip() {
        Music(QStringLiteral("Alpha - One.mp3"));
        Music(QStringLiteral("sub/Beta - Two.wav"));
        const QString third = Music(QStringLiteral("Gamma - Drei é.mp3"));
        return Playlist(QStringLiteral("Road trip.m3u8"),
                        "#EXTM3U\nAlpha - One.mp3\nsub/Beta - Two.wav\n" +
                            QUrl::fromLocalFile(third).toEncoded() + "\n");
    }
    // The edit list is selected by the playlist's shown text; Items().indexOf gives the row to
    // pass to SetListIndex before the click handler runs.
    void OpenEdit(const QString& playlist) {
        player->imgEditOver_Click();
        player->lstEditPlayList->SetListIndex(
            static_cast<int>(player->lstEditPlayList->Items().indexOf(playlist)));
        player->lstEditPlayList_Click();
    }
    // Shared by every way in: the imported playlist is the selected one, its three tracks are
    // listed, and exactly one "imported" dialog was shown.
    void ExpectRoadTripShown() {
        EXPECT_EQ(player->lstPlayLists->Text(), QStringLiteral("Road trip"));
        EXPECT_EQ(player->lstTracks->ListCount(), 3);
        EXPECT_EQ(dialogs.CountTitled(kImported), 1);
    }
};
} // namespace

TEST_F(PlaylistImport, EveryUsableEntryComesInInOrderAndTheRestIsListed) {
    // A song already in the library under this path must be reused, not added again.
    const QString known = Music(QStringLiteral("known.mp3"));
    folder.AddSong(1, QStringLiteral("Known"), QStringLiteral("K"), known);
    Music(QStringLiteral("Alpha - One.mp3"));
    Music(QStringLiteral("sub/Beta - Two.wav"));
    Music(QStringLiteral("Gamma - Drei é.mp3"));
    Music(QStringLiteral("notes.txt"));
    Playlist(QStringLiteral("other.m3u"), "Alpha - One.mp3\n");
    // Nine entries in all; the EXTINF line describes the next entry and is not counted among them.
    const QString path = Playlist(
        QStringLiteral("Road trip.m3u8"),
        "#EXTM3U\r\n#EXTINF:12,Alpha - One\r\n" + folder.File(S("music/Alpha - One.mp3")).toUtf8() +
            "\r\nsub/Beta - Two.wav\r\n"
            "file://" +
            QUrl::toPercentEncoding(folder.File(S("music/Gamma - Drei é.mp3")), "/") + "\r\n" +
            known.toUtf8() +
            "\r\ngone.mp3\r\nhttp://radio.example/live.mp3\r\nnotes.txt\r\nother.m3u\r\n"
            "./Alpha - One.mp3\r\n");
    const PlaylistImportResult result = Import(path);
    ASSERT_TRUE(result.Imported()) << result.problem.toStdString();
    EXPECT_EQ(result.name, QStringLiteral("Road trip"));
    // The artist and title come from the "Artist - Title" file name, and the expected title shows
    // each word's first letter raised, so "Drei é" is stored as "Drei É".
    EXPECT_EQ(folder.Rows("SELECT songid, artist, Title, filepath FROM tblSong ORDER BY songid"),
              (QStringList{
                  QStringLiteral("1|K|Known|") + known,
                  QStringLiteral("2|Alpha|One|") + folder.File(S("music/Alpha - One.mp3")),
                  QStringLiteral("3|Beta|Two|") + folder.File(S("music/sub/Beta - Two.wav")),
                  QStringLiteral("4|Gamma|Drei É|") + folder.File(S("music/Gamma - Drei é.mp3"))}));
    EXPECT_EQ(folder.Rows("SELECT * FROM tblPlayList"), L({"1|Road trip"}));
    EXPECT_EQ(Tracks(), (L({"1|1|2", "2|1|3", "3|1|4", "4|1|1", "5|1|2"})));
    const QString report = PlaylistImporter::Report(path, result);
    // 9 entries minus the 4 skipped leaves 5. Songs 2, 3 and 4 are the new ones, and song 1 and
    // the repeat of song 2 are reused.
    EXPECT_TRUE(report.contains(QStringLiteral("5 of 9 entries came in, 3 of them new")));
    EXPECT_TRUE(report.contains(QStringLiteral("4 entries were skipped:\r\n"
                                               "gone.mp3 (the file does not exist)\r\n"
                                               "http://radio.example/live.mp3 (it is not a file "
                                               "on this computer)\r\n"
                                               "notes.txt (Jukora does not play files of this "
                                               "type)\r\nother.m3u (a playlist inside a playlist "
                                               "is not followed)")))
        << report.toStdString();
}

TEST_F(PlaylistImport, PlaylistsAsOtherPlayersWriteThemComeInWhole) {
    // Each name mixes non-ASCII letters, spaces and a dash, so every reader's decoding of names
    // and addresses is checked on the same three files.
    const QString one = Music(QStringLiteral("Ünal - Söz.mp3"));
    const QString two = Music(QStringLiteral("Café - Crème Brûlée.wav"));
    const QString three = Music(QStringLiteral("x - Third.mp3"));
    // A media player's M3U8: UTF-8, EXTINF with lengths, percent-encoded file addresses.
    const QString m3u8 =
        Playlist(QStringLiteral("vlc.m3u8"),
                 "#EXTM3U\n#EXTINF:185,Ünal - Söz\n" + QUrl::fromLocalFile(one).toEncoded() +
                     "\n#EXTINF:201,Café\n" + QUrl::fromLocalFile(two).toEncoded() +
                     "\n#EXTINF:3,x\n" + QUrl::fromLocalFile(three).toEncoded() + "\n");
    // A PLS as the shoutcast-era players write it, CR LF and numbered keys.
    const QString pls =
        Playlist(QStringLiteral("winamp.pls"),
                 "[playlist]\r\nFile1=" + one.toUtf8() +
                     "\r\nTitle1=Ünal - Söz\r\nLength1=185\r\n"
                     "File2=Café - Crème Brûlée.wav\r\nTitle2=Café\r\nLength2=-1\r\n"
                     "File3=" +
                     three.toUtf8() + "\r\nNumberOfEntries=3\r\nVersion=2\r\n");
    // An old M3U in Latin-1.
    const QString latin1 =
        Playlist(QStringLiteral("old.m3u"),
                 QStringLiteral("Ünal - Söz.mp3\r\nCafé - Crème Brûlée.wav\r\nx - Third.mp3\r\n")
                     .toLatin1());
    const QString xspf =
        Playlist(QStringLiteral("mix.xspf"),
                 "<?xml version=\"1.0\"?><playlist version=\"1\" "
                 "xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>" +
                     QUrl::toPercentEncoding(QStringLiteral("Ünal - Söz.mp3")) +
                     "</location></track><track><location>" + QUrl::fromLocalFile(two).toEncoded() +
                     "</location></track><track><location>x%20-%20Third.mp3"
                     "</location></track></trackList></playlist>");
    int playlist = 0;
    // The four playlists are imported one after another, so playlist n is the n-th of this list.
    for (const QString& path : {m3u8, pls, latin1, xspf}) {
        const PlaylistImportResult result = Import(path);
        ASSERT_TRUE(result.Imported()) << path.toStdString() << result.problem.toStdString();
        EXPECT_TRUE(result.skipped.empty()) << path.toStdString();
        ++playlist;
        // Each playlist, whatever its format, must hold songs 1, 2 and 3 in order: later imports
        // find the songs by their paths.
        EXPECT_EQ(folder.Rows(QStringLiteral("SELECT songid FROM tblPlayListTracks WHERE "
                                             "playlistid = %1 ORDER BY TrackID")
                                  .arg(playlist)
                                  .toUtf8()),
                  (L({"1", "2", "3"})))
            << path.toStdString();
    }
    // Four imports of the same three files still leave exactly three songs.
    EXPECT_EQ(folder.Rows("SELECT COUNT(*) FROM tblSong"), L({"3"}));
}

TEST_F(PlaylistImport, ATakenNameGetsTheNextNumber) {
    // The second name carries spaces around it and still counts as taken, so the next free number
    // is 3, not 2.
    folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Road trip'), (2, ' Road trip (2) ');");
    const QString path = RoadTrip();
    EXPECT_EQ(Import(path).name, QStringLiteral("Road trip (3)"));
    // A repeat import of the same file is a new playlist with the next number.
    EXPECT_EQ(Import(path).name, QStringLiteral("Road trip (4)"));
    // The second import reuses the songs of the first.
    EXPECT_EQ(folder.Rows("SELECT COUNT(*) FROM tblSong"), L({"3"}));
    // With the extension dropped, ".m3u" leaves no name, and the fixed fallback name is used.
    EXPECT_EQ(PlaylistImporter::UniqueName(QStringLiteral(".m3u"), {}),
              QStringLiteral("Imported playlist"));
    // Only the last suffix is dropped, so "a.b.pls" gives "a.b"; that is taken, so it becomes "a.b
    // (2)".
    EXPECT_EQ(PlaylistImporter::UniqueName(QStringLiteral("a.b.pls"), {QStringLiteral("a.b")}),
              QStringLiteral("a.b (2)"));
}

TEST_F(PlaylistImport, AFailedImportLeavesNothingInTheLibrary) {
    folder.AddSong(5, QStringLiteral("Old"), QStringLiteral("O"), QStringLiteral("/m/old.mp3"));
    // Taken here but imported only after the entries' table has been filled, so it fails as well.
    const QString good = RoadTrip();
    // The entries' table is full: the songs the import added before it are not left behind.
    folder.Exec("INSERT INTO tblPlayListTracks VALUES (32767, 9, 5);");
    const QStringList before = Library();
    // One line longer than the limit by 10 bytes, after a valid first line.
    QByteArray huge = "Alpha - One.mp3\n" + QByteArray(kMaxPlaylistLine + 10, 'a') + "\n";
    // One case for each refusal: a full table, control bytes, an over-long line, unclosed XML, a
    // PLS with no usable entry, a playlist naming only itself, a file that does not exist, and a
    // folder.
    const QStringList bad{
        good,
        Playlist(QStringLiteral("binary.m3u"), QByteArray("Alpha - One.mp3\n\0\x01\x02", 19)),
        Playlist(QStringLiteral("huge.m3u8"), huge),
        Playlist(QStringLiteral("broken.xspf"), "<playlist><trackList><track><location>"
                                                "Alpha - One.mp3</location></track>"),
        Playlist(QStringLiteral("nothing.pls"), "[playlist]\nFile1=gone.mp3\nFile2=ftp://x/y\n"),
        Playlist(QStringLiteral("self.m3u"), "self.m3u\n../music/self.m3u\n"),
        folder.File(QStringLiteral("music/missing.m3u")),
        folder.File(QStringLiteral("music"))};
    for (const QString& path : bad) {
        const PlaylistImportResult result = Import(path);
        EXPECT_FALSE(result.Imported()) << path.toStdString();
        EXPECT_EQ(PlaylistImporter::ReportTitle(result), kNotImported);
        EXPECT_TRUE(PlaylistImporter::Report(path, result)
                        .contains(QStringLiteral("Nothing was added to the library.")));
    }
    // The good playlist fails only for the full table, and its problem says so.
    EXPECT_TRUE(Import(good).problem.contains(QStringLiteral("full")));
    // Compared with the snapshot, nothing changed: the songs added before the table filled are
    // gone again.
    EXPECT_EQ(Library(), before);
}

// --- The ways in ---

TEST_F(PlaylistImport, OnTheCommandLineItBecomesTheSelectedPlaylist) {
    const QString path = RoadTrip();
    // The playlist path is passed to the player as a command-line argument.
    LoadAndReload(MakePlayer(path, {path}));
    ExpectRoadTripShown();
    // Importing only selects the playlist; it does not start playback.
    EXPECT_TRUE(player->state.lblNowPlaying.isEmpty()); // nothing plays
    // The next reload of the lists keeps showing it.
    player->state.LoadTicks = 0;
    for (int i = 0; i < 3; ++i)
        player->Timer1_Timer();
    // The selection survives the list reload driven by the timer ticks.
    EXPECT_EQ(player->lstPlayLists->Text(), QStringLiteral("Road trip"));
}

TEST_F(PlaylistImport, DroppedOnTheWindowItBecomesTheSelectedPlaylist) {
    const QString path = RoadTrip();
    StartPlayer();
    PlayerActions actions(*player);
    FileDrops drops(actions);
    // A drop of one file on the window goes through the player's actions to the import.
    drops.Handle({path});
    ExpectRoadTripShown();
}

TEST_F(PlaylistImport, PickedInTheAddWindowItIsImportedAndTheWindowCloses) {
    const QString path = RoadTrip();
    StartPlayer();
    frmAdd* add = player->add();
    // The Add window's file-type list offers all four playlist extensions as one choice.
    EXPECT_GE(add->cmbPattern->findText(QStringLiteral("*.m3u; *.m3u8; *.pls; *.xspf")), 0);
    add->SetDirPath(folder.File(QStringLiteral("music")));
    // With only *.m3u8 shown, the music folder lists just Road trip.m3u8, since no other file
    // there has that extension.
    add->cmbPattern->setEditText(QStringLiteral("*.m3u8"));
    ASSERT_EQ(add->File1->count(), 1);
    add->File1->setCurrentRow(0);
    add->imgAddOver_Click();
    // Adding a playlist closes the Add window and shows the playlist in the player.
    EXPECT_FALSE(add->IsLoaded());
    ExpectRoadTripShown();
}

TEST_F(PlaylistImport, ASecondCopyImportsAndTheRunningCopyShowsIt) {
    const QString path = RoadTrip();
    StartPlayer();
    PlaylistHandOvers handOvers(*player);
    RecordingSender otherSender;
    // A second player on the same folder, started with the playlist as its argument, as if the
    // player were launched again while running.
    frmPlayer second(PlayerServices{dialogs, otherSender, folder.Path(), path, {path}});
    second.Form_Load();
    // The second copy imports and then unloads at once, without staying open.
    EXPECT_TRUE(second.IsUnloaded());
    // One row only: the running copy shows the second copy's import and does not import it again.
    EXPECT_EQ(folder.Rows("SELECT Name FROM tblPlayList"), L({"Road trip"}));
    ASSERT_TRUE(WaitFor([&] { return player->lstPlayLists->Text() == S("Road trip"); }, 5000));
    ExpectRoadTripShown();
    // The hand-over file is removed once the running copy has taken it in.
    EXPECT_FALSE(QFile::exists(PlaylistHandOverPath(folder.Path())));
}

// --- Going out ---

TEST_F(PlaylistImport, SaveWritesAnM3u8AndExportAsWritesPathsRelativeWhenTheyCan) {
    RoadTrip();
    StartPlayer();
    ASSERT_TRUE(Import(folder.File(QStringLiteral("music/Road trip.m3u8"))).Imported());
    StartPlayer();
    player->imgEditOver_Click();
    player->lstEditPlayList->SetListIndex(
        static_cast<int>(player->lstEditPlayList->Items().indexOf(QStringLiteral("Road trip"))));
    player->lstEditPlayList_Click();
    // Save in the edit panel writes PlayLists/<name>.m3u8 with absolute paths and a length of -1
    // in each EXTINF line.
    player->imgSaveOver_Click();
    const QByteArray beside = ReadBytes(folder.File(QStringLiteral("PlayLists/Road trip.m3u8")));
    EXPECT_EQ(beside, "#EXTM3U\n#EXTINF:-1,Alpha - One\n" +
                          folder.File(S("music/Alpha - One.mp3")).toUtf8() +
                          "\n#EXTINF:-1,Beta - Two\n" +
                          folder.File(S("music/sub/Beta - Two.wav")).toUtf8() +
                          "\n#EXTINF:-1,Gamma - Drei É\n" +
                          folder.File(S("music/Gamma - Drei é.mp3")).toUtf8() + "\n");

    // The export menu holds a single action, checked by its text below.
    PlaylistExportMenu menu(*player);
    const QTemporaryDir elsewhere;
    ASSERT_EQ(menu.menu()->actions().size(), 1);
    EXPECT_EQ(menu.menu()->actions().front()->text(), QStringLiteral("Export as M3U8…"));
    // The dialog stub answers save dialogs in this order: a path with no extension in the music
    // folder, a file in another folder, and a file in a folder that does not exist. A fourth
    // dialog finds the list empty and counts as cancelled.
    dialogs.savePaths = {folder.File(QStringLiteral("music/car")),
                         elsewhere.filePath(QStringLiteral("list.m3u8")),
                         folder.File(QStringLiteral("no/such/folder/x.m3u8"))};
    menu.menu()->actions().front()->trigger();
    // ".m3u8" is added to the bare "car", and since every track lies under the music folder, the
    // entries are written relative to it.
    EXPECT_EQ(ReadBytes(folder.File(QStringLiteral("music/car.m3u8"))),
              "#EXTM3U\n#EXTINF:-1,Alpha - One\nAlpha - One.mp3\n#EXTINF:-1,Beta - Two\n"
              "sub/Beta - Two.wav\n#EXTINF:-1,Gamma - Drei É\nGamma - Drei é.mp3\n");
    menu.ExportAs();
    // Outside the music folder no path can be relative, so the bytes match the absolute Save
    // output.
    EXPECT_EQ(ReadBytes(elsewhere.filePath(QStringLiteral("list.m3u8"))), beside);
    menu.ExportAs();
    // A folder that does not exist gives one "not saved" dialog and no file.
    EXPECT_EQ(dialogs.CountTitled(QStringLiteral("Jukora - Playlist not saved")), 1);
    menu.ExportAs(); // cancelled: nothing more is written or said
    EXPECT_EQ(dialogs.CountTitled(QStringLiteral("Jukora - Playlist not saved")), 1);
}

// The exported M3U8 played by mpv, a player no one here wrote: every entry opened, in order.
TEST_F(PlaylistImport, AnExportedM3u8IsPlayedWholeByMpv) {
    // The names carry a '#', non-ASCII letters and a subfolder, all of which a player must read
    // back from the M3U8.
    const QStringList names{QStringLiteral("Alpha - One.wav"), QStringLiteral("Ünal - Söz #2.wav"),
                            QStringLiteral("sub/C - Three.wav")};
    QByteArray list = "#EXTM3U\n";
    for (const QString& name : names) {
        const QString path = folder.File(QStringLiteral("music/") + name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        // A real, short WAV file, so that mpv can open and finish each entry.
        ASSERT_TRUE(QFile::copy(QStringLiteral(JUKORA_TEST_MEDIA "/short.wav"), path));
        list += path.toUtf8() + "\n";
    }
    ASSERT_TRUE(Import(Playlist(QStringLiteral("Mix.m3u8"), list)).Imported());
    StartPlayer();
    OpenEdit(QStringLiteral("Mix"));
    player->imgSaveOver_Click();
    const QString exported = folder.File(QStringLiteral("PlayLists/Mix.m3u8"));
    ASSERT_TRUE(QFile::exists(exported));
    PlaylistExportMenu menu(*player);
    // Exported into the music folder, this copy holds relative paths; the Save copy holds absolute
    // ones.
    dialogs.savePaths = {folder.File(QStringLiteral("music/relative.m3u8"))};
    menu.ExportAs();
    for (const QString& playlist : {exported, folder.File(QStringLiteral("music/relative.m3u8"))}) {
        QProcess mpv;
        mpv.setProcessChannelMode(QProcess::MergedChannels);
        // The options give mpv no user config, no video, a null audio output, four times the
        // speed, and verbose messages, so its log names each file it plays.
        mpv.start(QStringLiteral("mpv"),
                  {QStringLiteral("--no-config"), QStringLiteral("--no-video"),
                   QStringLiteral("--ao=null"), QStringLiteral("--speed=4"),
                   QStringLiteral("--msg-level=all=v"), QStringLiteral("--playlist=") + playlist});
        // Up to 30 seconds for mpv to play all three files.
        ASSERT_TRUE(mpv.waitForFinished(30000)) << "mpv did not end";
        const QString log = QString::fromUtf8(mpv.readAll());
        EXPECT_EQ(mpv.exitCode(), 0) << log.toStdString();
        QStringList played;
        const QRegularExpression playing(QStringLiteral("^Playing: (.*)$"),
                                         QRegularExpression::MultilineOption);
        // QDir::cleanPath removes "." and ".." parts, so a path mpv joins from the playlist's
        // folder compares equal to the plain absolute name.
        for (auto it = playing.globalMatch(log); it.hasNext();)
            played << QDir::cleanPath(it.next().captured(1));
        QStringList expected;
        for (const QString& name : names)
            expected << folder.File(QStringLiteral("music/") + name);
        EXPECT_EQ(played, expected) << log.toStdString();
        // One successful end per entry: three files, three successes.
        EXPECT_EQ(log.count(QStringLiteral("finished playback, success")), 3) << log.toStdString();
    }
}
