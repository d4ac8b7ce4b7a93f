// The video window and the background visuals, with a media twin that answers in the alias's
// time format (the tick and the length text read the same query in frames and milliseconds).
#include "import/FileListBox.h"
#include "playback/ScaledBox.h"
#include "playback/frmVideo.h"
#include "skin/ListBox.h"
#include "skin/frmPlayer.h"
#include "support/PlayerTest.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Every command recorded; "status movie0 length|position" answered in frames or milliseconds
// by the last time format set, at `rate` frames per second.
class VideoSender final : public MciSender {
public:
    // Every command in the order sent, refused ones too, so that IndexOf can compare which of two
    // commands came first and Count sees each attempt.
    QStringList commands;
    // The defaults make a 216 s video: 5400 frames at 25 per second, or 216000 ms when asked in
    // milliseconds.
    qint32 lengthFrames = 5400, positionFrames = 0, rate = 25;
    QString refusedOpen; // an open command starting so is refused
    quint32 SendString(const QString& command, QString* reply, int) override {
        commands << command;
        // The command is recorded before this check, so a refused open still counts among the
        // "open " commands. It is answered 275 before any time format or status handling.
        if (!refusedOpen.isEmpty() && command.startsWith(refusedOpen))
            return 275;
        // Matching is done on a trimmed, lower-case copy, so "Set movie0 Time Format Frames"
        // switches the format too. The recorded command keeps the case it was sent in.
        const QString c = command.trimmed().toLower();
        if (c == QLatin1String("set movie0 time format frames"))
            frames_ = true;
        else if (c == QLatin1String("set movie0 time format ms"))
            frames_ = false;
        // -1 means no answer. Every command other than the two status queries leaves the reply
        // empty.
        qint64 answer = -1;
        // In milliseconds the frames are scaled through qint64. Example: 3135 frames at 25 per
        // second give 3135*1000/25 = 125400 ms.
        if (c == QLatin1String("status movie0 length"))
            answer = frames_ ? lengthFrames : qint64(lengthFrames) * 1000 / rate;
        else if (c == QLatin1String("status movie0 position"))
            answer = frames_ ? positionFrames : qint64(positionFrames) * 1000 / rate;
        // The caller may pass no reply buffer; only then is nothing written.
        if (reply)
            *reply = answer >= 0 ? QString::number(answer) : QString();
        // Every command that is not refused succeeds.
        return 0;
    }
    QString ErrorString(quint32 code) override { return QStringLiteral("error %1").arg(code); }
    bool Sent(const QString& command) const { return commands.contains(command); }
    // Returns the first command that starts with `start`, or -1 if none does.
    qsizetype IndexOf(const QString& start) const {
        for (qsizetype i = 0; i < commands.size(); ++i)
            if (commands[i].startsWith(start))
                return i;
        return -1;
    }
    // Counts every recorded command with the prefix, for example how many opens were tried.
    int Count(const QString& start) const {
        int n = 0;
        for (const QString& c : commands)
            n += c.startsWith(start) ? 1 : 0;
        return n;
    }

private:
    // Starts false, so before any "time format frames" command the queries answer in milliseconds.
    bool frames_ = false;
};

// Four library entries: one audio song and videos whose extensions (.AVI, .vob, .mpeg) pick the
// device type.
class Video : public PlayerTest<VideoSender> {
protected:
    void SetUp() override {
        folder.AddSong(1, QStringLiteral("Song"), QStringLiteral("Band"),
                       QStringLiteral("/m/1.mp3"));
        folder.AddSong(2, QStringLiteral("Film"), QStringLiteral("Maker"),
                       QStringLiteral("/v/film.AVI"));
        folder.AddSong(3, QStringLiteral("Disc"), QStringLiteral("Maker"),
                       QStringLiteral("/v/disc.vob"));
        folder.AddSong(4, QStringLiteral("Tape"), QStringLiteral("Maker"),
                       QStringLiteral("/v/tape.mpeg"));
        QDir(folder.Path()).mkdir(QStringLiteral("Other"));
        StartPlayer();
        // Ticks then come only from Tick(), so the tests decide how many pass.
        player->tmrPlay.stop(); // the tests run the tick themselves
        // The commands sent during start-up are dropped, so index and count checks see only the
        // test's own commands.
        sender.commands.clear();
    }
    // Files of "Other": pictures are real images, the rest empty files.
    void MakeOther(const QStringList& names) {
        for (const QString& name : names) {
            const QString path = folder.File(QStringLiteral("Other/") + name);
            if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".png")) ||
                name.endsWith(QLatin1String(".webp"))) {
                QImage picture(16, 16, QImage::Format_RGB32);
                picture.fill(Qt::red);
                // A fatal assertion here returns from MakeOther only, not from the test.
                ASSERT_TRUE(picture.save(path));
            } else {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
        }
        player->imgVidOver_Click(); // shows the list, read afresh
    }
    // Selects the row and double-clicks it, as the user does, to start that background file.
    void PlayOther(int row) {
        player->File1->setCurrentRow(row);
        player->File1_DblClick();
    }
    QString Selected() const { return player->File1->FileName(); }
    // Calls the timer slot directly: each call is one tick.
    void Tick(int times) {
        for (int i = 0; i < times; ++i)
            player->tmrPlay_Timer();
    }
    frmVideo* Window() const { return player->videoIfMade(); }
    // The playlist box height in twips shows the layout: 4545 alone, 2985 beside the background
    // list and 2010 beside a library video, as the tests below expect.
    int PlayListsHeight() const { return TwipsOf(player->lstPlayLists).height(); }
};

} // namespace

TEST_F(Video, LibraryVideoTakesTheTransportAndIsPlacedUnderTheMainWindow) {
    player->PlaySong(2, QString());
    EXPECT_TRUE(player->state.videofile);
    EXPECT_GE(sender.IndexOf(QStringLiteral("open \"/v/film.AVI\" type AviVideo Alias movie0 "
                                            "parent ")),
              0);
    EXPECT_GE(sender.IndexOf(QStringLiteral("play movie0 from 0 to 5400")), 0);
    EXPECT_EQ(player->state.VideoFrameRate, 25);
    // The progress scale is the length in seconds: 5400 frames / 25 = 216, which also gives the
    // text 3:36.
    EXPECT_EQ(player->picSongProgress->ScaleWidth(), 216);
    EXPECT_EQ(player->state.VideoLengthText, QStringLiteral("3:36"));
    EXPECT_EQ(player->picSpeed->ScaleWidth(), 200);
    EXPECT_NEAR(player->lblSongSpeed->Left(), 100, 0.01);
    EXPECT_GE(sender.IndexOf(QStringLiteral("setaudio movie0 Volume to 1000")), 0);
    EXPECT_EQ(PlayListsHeight(), 2010);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Jukora - Video"));
    EXPECT_EQ(Window()->WidthTwips(), 2775);
    EXPECT_EQ(Window()->HeightTwips(), 2415);
    // At 15 twips a pixel the pinned place is (24, 210) pixels from the main window's corner.
    EXPECT_EQ(Window()->pos(), player->geometry().topLeft() + QPoint(360 / 15, 3150 / 15));

    // The tick: 125.4 s read as frames, and the window follows the main window.
    sender.positionFrames = 3135;
    player->move(player->pos() + QPoint(30, 20));
    Tick(1);
    // 3135 frames / 25 = 125.4 s, shown as 2:05 of the 3:36 length.
    EXPECT_EQ(player->lblRunningTime->text(), QStringLiteral("2:05/3:36"));
    EXPECT_EQ(Window()->pos(), player->geometry().topLeft() + QPoint(360 / 15, 3150 / 15));

    // A window the user sized differently floats from then on.
    Window()->resize(300, 200);
    const QPoint floating = Window()->pos();
    player->move(player->pos() + QPoint(40, 0));
    // Two ticks let the changed size be noticed; after that the window counts as separate and
    // stays where it was.
    Tick(2);
    EXPECT_TRUE(player->state.seperatevideo);
    EXPECT_EQ(Window()->pos(), floating);
}

TEST_F(Video, ALibraryVideoThatCannotBeOpenedIsShownSkippedAndNotCounted) {
    // Only the Film entry's open is refused; the other entries open normally.
    sender.refusedOpen = QStringLiteral("open \"/v/film.AVI\"");
    player->lstTracks->SetListIndex(1); // [All Media]: Song, Film, Disc, Tape
    player->lstTracks_DblClick();
    EXPECT_EQ(player->lblTrack->text(),
              QStringLiteral("Maker - Film: cannot be played (file not found)"));
    EXPECT_EQ(folder.PlayCount(2), 0);
    // With no notice time left, the next tick moves on at once, to entry 3, Disc.
    player->unplayableNoticeMs = 0;
    player->tmrPlay_Timer();
    EXPECT_EQ(player->state.lblNowPlaying, QStringLiteral("3"));
    EXPECT_EQ(folder.PlayCount(3), 1);
    EXPECT_TRUE(player->state.videofile);
}

TEST_F(Video, DeviceTypeFollowsTheExtension) {
    player->PlaySong(3, QString());
    // .vob and .mpeg open as MPEGVideo, while .AVI above opened as AviVideo.
    EXPECT_GE(sender.IndexOf(QStringLiteral("open \"/v/disc.vob\" type MPEGVideo")), 0);
    player->PlaySong(4, QString());
    EXPECT_GE(sender.IndexOf(QStringLiteral("open \"/v/tape.mpeg\" type MPEGVideo")), 0);
    EXPECT_EQ(player->state.typeDevice, QStringLiteral("MPEGVideo"));
    // The second video keeps the window where it is.
    const QPoint first = Window()->pos();
    player->move(player->pos() + QPoint(50, 0));
    player->PlaySong(3, QString());
    EXPECT_EQ(Window()->pos(), first);
}

TEST_F(Video, AudioAfterALibraryVideoClosesTheWindowAndStopsBeforeTheSongOpens) {
    player->PlaySong(2, QString());
    sender.commands.clear();
    player->PlaySong(1, QString());
    // The video must be stopped before the song opens. Its alias stays open, which the check on
    // "Close movie0" below confirms.
    const qsizetype stop = sender.IndexOf(QStringLiteral("Stop movie0"));
    const qsizetype open = sender.IndexOf(QStringLiteral("open \"/m/1.mp3\" alias song"));
    ASSERT_GE(stop, 0);
    EXPECT_LT(stop, open);
    EXPECT_FALSE(sender.Sent(QStringLiteral("Close movie0"))); // the alias stays open
    EXPECT_FALSE(Window()->isVisible());
    EXPECT_FALSE(Window()->IsLoaded());
    EXPECT_TRUE(player->state.firstvideo);
    EXPECT_TRUE(player->state.stopped);
    EXPECT_FALSE(player->state.videofile);
    EXPECT_EQ(PlayListsHeight(), 4545);
    // The song plays: the play state and the Pause image say so, not the video's Stop.
    EXPECT_TRUE(player->state.songplaying);
    EXPECT_FALSE(player->imgPause.normal->isHidden());
    EXPECT_TRUE(player->imgPlay.normal->isHidden());
}

TEST_F(Video, ClosingTheWindowStopsALibraryVideoButOnlyLetsGoOfABackgroundItem) {
    player->PlaySong(2, QString());
    // Closing the window of a library video stops playback and puts the Play image back.
    Window()->close();
    EXPECT_TRUE(sender.Sent(QStringLiteral("Stop movie0")));
    EXPECT_FALSE(player->state.songplaying);
    EXPECT_FALSE(player->imgPlay.normal->isHidden()); // the Play image shows
    EXPECT_TRUE(player->imgPause.normal->isHidden());
    EXPECT_FALSE(player->state.videofile);
    EXPECT_TRUE(player->state.firstvideo);

    MakeOther({QStringLiteral("a.mpg")});
    player->PlaySong(1, QString());
    PlayOther(0);
    sender.commands.clear();
    // Closing a background item's window only closes the movie0 alias. The song plays on
    // untouched.
    Window()->close();
    EXPECT_FALSE(player->state.PlayingOther);
    EXPECT_FALSE(sender.Sent(QStringLiteral("Stop movie0")));
    EXPECT_FALSE(sender.Sent(QStringLiteral("stop song")));
    EXPECT_TRUE(sender.Sent(QStringLiteral("Close movie0"))); // hidden, it would decode on
}

// A damaged picture or a video that cannot be opened is passed over for the next file at the
// next tick; after a whole round of such files nothing more is tried.
TEST_F(Video, ABackgroundThatCannotBeShownIsPassedOverForTheNext) {
    MakeOther({QStringLiteral("a.png"), QStringLiteral("b.mpg"), QStringLiteral("c.jpg")});
    {
        QFile damaged(folder.File(QStringLiteral("Other/a.png")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The bytes begin like a PNG header but cannot be decoded, so the picture fails.
        damaged.write("\x89PNG damaged");
    }
    // Every open of b.mpg is refused, so the second file fails as well.
    sender.refusedOpen = QStringLiteral("open \"") + folder.File(QStringLiteral("Other/b.mpg"));
    PlayOther(0);
    // The first tick finds that a.png cannot be shown and moves to b.mpg. The second tick passes
    // over b.mpg to c.jpg.
    Tick(1);
    EXPECT_EQ(Selected(), QStringLiteral("b.mpg"));
    Tick(1);
    EXPECT_EQ(Selected(), QStringLiteral("c.jpg"));
    EXPECT_TRUE(Window()->imgPic->isVisibleTo(Window()));
    EXPECT_TRUE(player->state.PlayingOther);

    // With c.jpg gone, no file in the list can be shown.
    QFile::remove(folder.File(QStringLiteral("Other/c.jpg")));
    player->imgVidOver_Click();
    player->imgVidOver_Click(); // the list read afresh: two files, neither can be shown
    PlayOther(0);
    // Within ten ticks the whole round has failed and background playing ends.
    Tick(10);
    EXPECT_FALSE(player->state.PlayingOther);
    const int opens = sender.Count(QStringLiteral("open "));
    // A hundred more ticks try no further open.
    Tick(100);
    EXPECT_EQ(sender.Count(QStringLiteral("open ")), opens);
}

TEST_F(Video, AudioDuringABackgroundItemKeepsTheWindow) {
    MakeOther({QStringLiteral("a.jpg")});
    PlayOther(0);
    EXPECT_TRUE(player->state.PlayingOther);
    EXPECT_TRUE(player->state.ShowingPicture);
    EXPECT_FALSE(Window()->imgPic->isHidden());
    player->PlaySong(1, QString());
    EXPECT_TRUE(Window()->IsLoaded());
    EXPECT_TRUE(player->state.PlayingOther);
    EXPECT_FALSE(player->state.videofile);
    EXPECT_FALSE(sender.Sent(QStringLiteral("Stop movie0")));
    // The hover restore brings the picture's window to the front.
    player->NoMouseOvers();
    EXPECT_TRUE(Window()->isVisible());
}

TEST_F(Video, BackgroundButtonShowsAndHidesTheListAndClosesAPinnedWindow) {
    MakeOther({QStringLiteral("a.mpg")}); // first press
    EXPECT_TRUE(player->File1->isVisible());
    EXPECT_EQ(PlayListsHeight(), 2985);
    EXPECT_EQ(player->File1->count(), 1);
    player->imgVidOver_Click();
    EXPECT_FALSE(player->File1->isVisible());
    EXPECT_EQ(PlayListsHeight(), 4545);

    player->PlaySong(2, QString()); // a pinned library video
    player->imgVidOver_Click();
    EXPECT_FALSE(Window()->IsLoaded());
    EXPECT_TRUE(player->File1->isVisible());
    EXPECT_TRUE(player->state.stopped); // its closing stopped the video
}

TEST_F(Video, PicturesStayAHundredTicksOtherFilesAreSkippedAndTheListWraps) {
    MakeOther({QStringLiteral("a.jpg"), QStringLiteral("b.txt"), QStringLiteral("c.png")});
    PlayOther(0);
    EXPECT_FALSE(player->File1->isVisible());
    EXPECT_TRUE(player->state.VideoStarted);
    // The picture path opens nothing with a volume, yet the movie0 alias is still muted.
    EXPECT_GE(sender.IndexOf(QStringLiteral("setaudio movie0 Volume to 0 ")), 0);
    // A picture stays exactly 100 ticks: after 99 it is still a.jpg, and the 100th moves on.
    Tick(99);
    EXPECT_EQ(Selected(), QStringLiteral("a.jpg"));
    Tick(1);
    EXPECT_EQ(Selected(), QStringLiteral("c.png")); // the text file was passed over
    EXPECT_TRUE(player->state.ShowingPicture);
    Tick(100);
    EXPECT_EQ(Selected(), QStringLiteral("a.jpg")); // after the last, the first
    // Repeat 1 video: the picture stays.
    player->imgNoRepeatVidOver_Click();
    Tick(250);
    EXPECT_EQ(Selected(), QStringLiteral("a.jpg"));
}

// The further types: ".webp" pictures and ".mkv" videos in "Other", a library ".webm" video.
TEST_F(Video, FurtherPicturesAndVideosPlayInTheVideoWindow) {
    MakeOther({QStringLiteral("a.webp"), QStringLiteral("b.txt"), QStringLiteral("c.MKV")});
    // A .webp picture shows in the window's picture box, not through the media layer.
    PlayOther(0);
    EXPECT_TRUE(player->state.ShowingPicture);
    EXPECT_TRUE(Window()->imgPic->isVisibleTo(Window()));
    Tick(100);
    // The upper-case .MKV extension is still taken for a video and opened.
    EXPECT_EQ(Selected(), QStringLiteral("c.MKV"));
    EXPECT_GE(
        sender.IndexOf(QStringLiteral("open \"") + folder.File(QStringLiteral("Other/c.MKV"))), 0);
    folder.AddSong(5, QStringLiteral("Clip"), QStringLiteral("Maker"),
                   QStringLiteral("/v/clip.webm"));
    // The new entry is read only after the song data is refreshed.
    player->datSong.Refresh();
    player->PlaySong(5, QString());
    EXPECT_TRUE(player->state.videofile);
    EXPECT_GE(sender.IndexOf(QStringLiteral("open \"/v/clip.webm\" type MPEGVideo")), 0);
}

TEST_F(Video, AFolderWithNothingPlayableEndsAfterOneRound) {
    MakeOther({QStringLiteral("notes.txt"), QStringLiteral("list.doc"), QStringLiteral("x.mp3")});
    PlayOther(0);
    // None of the three files is a picture or a video, so nothing is ever opened.
    EXPECT_EQ(sender.Count(QStringLiteral("open ")), 0);
    EXPECT_FALSE(player->state.ShowingPicture);
    Tick(300);
    EXPECT_EQ(sender.Count(QStringLiteral("open ")), 0);
}

TEST_F(Video, BackgroundVideosAdvanceAtTheirEndOrRepeat) {
    MakeOther({QStringLiteral("a.mpg"), QStringLiteral("b.avi")});
    PlayOther(0);
    EXPECT_GE(
        sender.IndexOf(QStringLiteral("open \"") + folder.File(QStringLiteral("Other/a.mpg"))), 0);
    // Muted before it plays.
    EXPECT_LT(sender.IndexOf(QStringLiteral("setaudio movie0 Volume to 0")),
              sender.IndexOf(QStringLiteral("play movie0")));
    // The speed scale stays the song's (2000), not the video's 200, because the song keeps the
    // transport.
    EXPECT_EQ(player->picSpeed->ScaleWidth(), 2000); // the song keeps the transport
    Tick(5);
    EXPECT_EQ(Selected(), QStringLiteral("a.mpg"));
    // With the position at the length, the next tick treats the video as ended.
    sender.positionFrames = sender.lengthFrames;
    Tick(1);
    EXPECT_EQ(Selected(), QStringLiteral("b.avi"));
    EXPECT_GE(sender.IndexOf(QStringLiteral("open \"") +
                             folder.File(QStringLiteral("Other/b.avi")) +
                             QStringLiteral("\" type AviVideo")),
              0);
    // With repeat turned on, the ended video is opened once more instead of the next file: one
    // open after the clear.
    player->imgNoRepeatVidOver_Click();
    sender.commands.clear();
    Tick(1);
    EXPECT_EQ(Selected(), QStringLiteral("b.avi"));
    EXPECT_EQ(sender.Count(QStringLiteral("open ")), 1);
}

TEST_F(Video, PinButtonsReactOnlyOnceSomethingWasSentToTheWindow) {
    // Before anything has played in the window, hovering does not show the button's "over" image.
    emit player->imgSeperate.normal->mouseMoved();
    EXPECT_TRUE(player->imgSeperate.over->isHidden());
    player->PlaySong(2, QString());
    emit player->imgSeperate.normal->mouseMoved();
    EXPECT_FALSE(player->imgSeperate.over->isHidden());
    player->imgSeperateOver_Click();
    EXPECT_TRUE(player->state.seperatevideo);
    const QPoint floating = Window()->pos();
    player->move(player->pos() + QPoint(25, 25));
    Tick(2);
    EXPECT_EQ(Window()->pos(), floating);
    // Unpinning puts the window back at once at the place under the main window.
    player->imgNoSeperateOver_Click();
    EXPECT_FALSE(player->state.seperatevideo);
    EXPECT_EQ(Window()->pos(), player->geometry().topLeft() + QPoint(360 / 15, 3150 / 15));
}
