// The real player on real media (no sound card: ao=null): a library of three short songs plays
// through in order and starts again at the first.
#include "media/MpvMciService.h"
#include "playback/frmVideo.h"
#include "skin/ListBox.h"
#include "skin/frmPlayer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The real media service and a main window on the library `folder` holds.
struct RealPlayer {
    explicit RealPlayer(const ProgramFolderFixture& folder)
        : player(PlayerServices{dialogs, media, folder.Path(), QString()}) {
        LoadAndReload(player);
    }
    // Starts track `row` of the list shown, as a double click does.
    void PlayTrack(int row) {
        player.lstTracks->SetListIndex(row);
        player.lstTracks_DblClick();
    }
    ScriptedDialogs dialogs;
    MpvMciService media;
    frmPlayer player;
};

} // namespace

TEST(EndToEnd, ThreeSongsPlayInOrderThenTheFirstAgain) {
    ProgramFolderFixture folder;
    for (int id = 1; id <= 3; ++id) {
        const QString path = folder.File(QStringLiteral("song%1.wav").arg(id));
        ASSERT_TRUE(QFile::copy(QStringLiteral(JUKORA_TEST_MEDIA "/two.wav"), path));
        folder.AddSong(id, QStringLiteral("Song %1").arg(id), QStringLiteral("Band"), path);
    }
    RealPlayer real(folder);
    frmPlayer& player = real.player;
    ScriptedDialogs& dialogs = real.dialogs;
    ASSERT_TRUE(player.tmrPlay.isActive());
    QStringList played;
    real.PlayTrack(0);
    QElapsedTimer clock;
    clock.start();
    while (played.size() < 4 && clock.elapsed() < 12000) {
        if (played.isEmpty() || played.last() != player.state.lblNowPlaying)
            played << player.state.lblNowPlaying;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_LT(clock.elapsed(), 9000);
    EXPECT_EQ(played, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                   QStringLiteral("1")}));
    RecordSource songs(QStringLiteral("tblSong"));
    songs.SetDatabaseName(folder.Library());
    songs.Open();
    QList<int> counts;
    for (songs.MoveFirst(); !songs.Eof(); songs.MoveNext())
        counts << songs.Number(QStringLiteral("playcount"));
    EXPECT_EQ(counts, (QList<int>{2, 1, 1}));
    EXPECT_TRUE(dialogs.shown.empty());
}

// On real libmpv: a missing file and a text file named ".mp3" are shown as unplayable in the
// title strip, not counted, and the next item plays; no box stops the music.
TEST(EndToEnd, FilesThatCannotBePlayedAreSkipped) {
    ProgramFolderFixture folder;
    const QString text = folder.File(QStringLiteral("notes.mp3"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("These are my notes, not music.\n");
    }
    const QString song = folder.File(QStringLiteral("song.wav"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(JUKORA_TEST_MEDIA "/two.wav"), song));
    folder.AddSong(1, QStringLiteral("Gone"), QStringLiteral("Band"),
                   folder.File(QStringLiteral("gone.mp3")));
    folder.AddSong(2, QStringLiteral("Notes"), QStringLiteral("Band"), text);
    folder.AddSong(3, QStringLiteral("Song"), QStringLiteral("Band"), song);
    RealPlayer real(folder);
    frmPlayer& player = real.player;
    ScriptedDialogs& dialogs = real.dialogs;
    real.PlayTrack(0);
    EXPECT_EQ(player.lblTrack->text(),
              QStringLiteral("Band - Gone: cannot be played (file not found)"));
    QStringList shown{player.lblTrack->text()};
    QElapsedTimer clock;
    clock.start();
    while (player.state.lblNowPlaying != QStringLiteral("3") && clock.elapsed() < 8000) {
        if (shown.last() != player.lblTrack->text())
            shown << player.lblTrack->text();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(shown.value(1),
              QStringLiteral("Band - Notes: cannot be played (not a file Jukora can play)"));
    EXPECT_EQ(player.state.lblNowPlaying, QStringLiteral("3"));
    EXPECT_GE(clock.elapsed(), 2 * player.unplayableNoticeMs - 100); // each note stayed up a moment
    EXPECT_EQ(player.lblTrack->text(), QStringLiteral("Band - Song"));
    EXPECT_EQ(folder.PlayCount(1), 0);
    EXPECT_EQ(folder.PlayCount(2), 0);
    EXPECT_EQ(folder.PlayCount(3), 1);
    EXPECT_TRUE(player.state.songplaying);
    EXPECT_TRUE(dialogs.shown.empty());
}

// On real libmpv, songs of 0.6 s and 1.6 s: each ends at its true end and what follows takes over
// there by the rules in their order: the play order, a song queued during the last second of a
// song (instead of the next of the order, already prepared), repeat, and the stop of a song
// handed in on the command line.
TEST(EndToEnd, WhatFollowsTakesOverAtTheTrueEnd) {
    ProgramFolderFixture folder;
    const char* files[] = {"tiny.wav", "short.wav", "tiny.wav"};
    for (int id = 1; id <= 3; ++id) {
        const QString path = folder.File(QStringLiteral("song%1.wav").arg(id));
        ASSERT_TRUE(QFile::copy(
            QStringLiteral(JUKORA_TEST_MEDIA "/") + QLatin1String(files[id - 1]), path));
        folder.AddSong(id, QStringLiteral("Song %1").arg(id), QStringLiteral("Band"), path);
    }
    RealPlayer real(folder);
    frmPlayer& player = real.player;
    ScriptedDialogs& dialogs = real.dialogs;
    real.PlayTrack(0);
    // A song starts when another takes its place or the position goes back to the start.
    QStringList played{player.state.lblNowPlaying};
    QList<qint64> lasted; // how long each song played before the next took over
    QElapsedTimer clock, song;
    clock.start();
    song.start();
    qint32 lastPosition = 0;
    while (player.state.songplaying && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint32 position = MP3::SongPositionMs(player.media);
        const QString now = player.state.lblNowPlaying;
        const bool started = now != played.last() || position + 200 < lastPosition;
        lastPosition = position;
        if (!started && played.size() == 2 && song.elapsed() > 1100 && !player.state.CuePending)
            player.CueASong(1); // in the last second of song 2, whose follower is prepared
        if (!started || !player.state.songplaying)
            continue;
        lasted << song.elapsed();
        song.restart();
        played << now;
        if (played.size() == 4)
            player.imgnorepeatover_Click(); // song 3 again at its end
        if (played.size() == 5) {
            player.imgrepeatover_Click();
            player.state.StartedFromCommand = true; // this one stops at its end
        }
    }
    EXPECT_FALSE(player.state.songplaying);
    EXPECT_EQ(played, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"),
                                   QStringLiteral("3"), QStringLiteral("3")}));
    const QList<qint64> lengths{600, 1600, 600, 600};
    ASSERT_GE(lasted.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(lasted[i], lengths[i] - 250) << i << ": " << lasted[i];
        EXPECT_LE(lasted[i], lengths[i] + 400) << i;
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// On real libmpv: a video and a song in a folder whose path is over 300 characters long, with
// letters beyond ASCII, play; a file of a video type that holds only sound plays as a song,
// without the video window, and ends like one: the next song starts.
TEST(EndToEnd, DeepPathsPlayAndASoundOnlyVideoFileEndsLikeASong) {
    ProgramFolderFixture folder;
    QString deep = folder.Path();
    while (deep.size() < 300)
        deep += QStringLiteral("/Konzerte – Fête de la Musique – Día 2");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString film = deep + QStringLiteral("/Bühne – Clip.mpg");
    const QString sound = deep + QStringLiteral("/Ton.avi");
    const QString song = deep + QStringLiteral("/Schluss – Lied.wav");
    ASSERT_TRUE(QFile::copy(QStringLiteral(JUKORA_TEST_MEDIA "/clip.mpg"), film));
    ASSERT_TRUE(QFile::copy(QStringLiteral(JUKORA_TEST_MEDIA "/sound-only.avi"), sound));
    ASSERT_TRUE(QFile::copy(QStringLiteral(JUKORA_TEST_MEDIA "/tiny.wav"), song));
    folder.AddSong(1, QStringLiteral("Clip [video]"), QStringLiteral("Bühne"), film);
    folder.AddSong(2, QStringLiteral("Ton [video]"), QStringLiteral("Band"), sound);
    folder.AddSong(3, QStringLiteral("Lied"), QStringLiteral("Schluss"), song);
    RealPlayer real(folder);
    frmPlayer& player = real.player;
    ScriptedDialogs& dialogs = real.dialogs;
    player.PlaySong(1, QString());
    EXPECT_TRUE(player.state.videofile);
    QString mode;
    EXPECT_EQ(real.media.SendString(QStringLiteral("status ") + player.state.AliasName +
                                        QStringLiteral(" mode"),
                                    &mode, 128),
              0u);
    EXPECT_EQ(mode, QStringLiteral("playing"));

    real.PlayTrack(1);
    EXPECT_FALSE(player.state.videofile);
    EXPECT_FALSE(player.videoIfMade() && player.videoIfMade()->isVisible());
    EXPECT_NEAR(video::SongLengthMs(player.media), 1000, 60);
    QElapsedTimer clock;
    clock.start();
    while (player.state.lblNowPlaying != QStringLiteral("3") && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(player.state.lblNowPlaying, QStringLiteral("3"));
    EXPECT_NEAR(video::SongLengthMs(player.media), 600, 60); // the deep song opened
    EXPECT_EQ(folder.PlayCount(2), 1);
    EXPECT_TRUE(dialogs.shown.empty());
}
