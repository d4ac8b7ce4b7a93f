// The video window on a real (virtual) X display with the real media service: where the
// pictures appear, how the window follows the main window, what closing it does; background
// visuals beside a song; the media layer's faults that only a window system shows.
#include "import/FileListBox.h"
#include "media/MpvMciService.h"
#include "playback/frmVideo.h"
#include "skin/ListBox.h"
#include "skin/SkinImage.h"
#include "skin/frmPlayer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

QString Media(const char* name) {
    return QStringLiteral(JUKORA_TEST_MEDIA "/") + QLatin1String(name);
}

// Pixels of the rectangle (on the screen) of strong colour: the test pictures are bright colour
// bars, the windows dark.
int ColouredPixels(const QRect& rect) {
    const QImage screen = QApplication::primaryScreen()
                              ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
                              .toImage();
    int coloured = 0;
    for (int y = 0; y < screen.height(); y += 3)
        for (int x = 0; x < screen.width(); x += 3) {
            const QColor c = QColor::fromRgb(screen.pixel(x, y));
            coloured += c.saturation() > 120 && c.value() > 120 ? 1 : 0;
        }
    return coloured;
}

class OnScreen : public testing::Test {
protected:
    ProgramFolderFixture folder;
    ScriptedDialogs dialogs;
    MpvMciService media;
    std::unique_ptr<frmPlayer> player;

    void SetUp() override {
        if (QApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            media.UseXConnection(x11->connection());
        const QString song = folder.File(QStringLiteral("song.wav"));
        ASSERT_TRUE(QFile::copy(Media("tone.wav"), song));
        folder.AddSong(1, QStringLiteral("Song"), QStringLiteral("Band"), song);
        folder.AddSong(2, QStringLiteral("Film"), QStringLiteral("Maker"), Media("long.mpg"));
        QDir(folder.Path()).mkdir(QStringLiteral("Other"));
        player = std::make_unique<frmPlayer>(PlayerServices{dialogs, media, folder.Path(), {}});
        LoadAndReload(*player);
        player->move(40, 30);
        Settle(200);
    }
    void TearDown() override {
        if (player)
            player->Form_Unload();
    }
    QRect PinnedRect() const {
        return {player->geometry().topLeft() + QPoint(360 / 15, 3150 / 15),
                QSize(2775 / 15, 2415 / 15)};
    }
};

} // namespace

TEST_F(OnScreen, LibraryVideoIsDrawnInThePinnedWindowFollowsTheMainWindowAndStopsWhenClosed) {
    QElapsedTimer clock;
    clock.start();
    player->PlaySong(2, QString());
    frmVideo* window = player->videoIfMade();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(WaitFor([&] { return ColouredPixels(PinnedRect()) > 600; }, 3000));
    // A figure for the record, not a limit: from PlaySong to the first frame on the screen.
    RecordProperty("FirstFrameMs", static_cast<int>(clock.elapsed()));
    std::printf("PlaySong to the first frame on the screen: %lld ms\n",
                static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(window->geometry(), PinnedRect());
    // It covers none of the main window's controls.
    const std::initializer_list<QWidget*> controls{
        player->imgVid.normal, player->imgSeperate.normal, player->imgRepeatVid.normal,
        player->lstPlayLists,  player->lstTracks,          player->lstArtist};
    for (QWidget* control : controls)
        EXPECT_FALSE(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())
                         .intersects(window->frameGeometry()))
            << control->objectName().toStdString();

    player->move(120, 60);
    EXPECT_TRUE(WaitFor(
        [&] { return window->geometry() == PinnedRect() && ColouredPixels(PinnedRect()) > 600; },
        2000));
    // Nothing stays behind where it was.
    EXPECT_TRUE(WaitFor(
        [] { return ColouredPixels(QRect(QPoint(40 + 24, 30 + 210), QSize(60, 160))) == 0; },
        1500));

    // Moved by the user, it stays where it was put, also when the main window moves.
    window->move(window->pos() + QPoint(250, 150));
    Settle(300);
    const QPoint moved = window->pos();
    player->move(100, 50);
    Settle(300);
    EXPECT_EQ(window->pos(), moved);

    // Separate: the window stays where it is when the main window moves.
    player->imgSeperateOver_Click();
    const QRect separate = window->geometry();
    player->move(60, 40);
    Settle(300);
    EXPECT_EQ(window->geometry(), separate);
    EXPECT_GT(ColouredPixels(separate), 600);

    QString mode;
    media.SendString(QStringLiteral("status movie0 mode"), &mode, 128);
    EXPECT_EQ(mode, QStringLiteral("playing"));
    window->close();
    media.SendString(QStringLiteral("status movie0 mode"), &mode, 128);
    EXPECT_EQ(mode, QStringLiteral("stopped"));
    EXPECT_FALSE(player->imgPlay.normal->isHidden());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(OnScreen, BackgroundPictureThenTheNextFileBesideASongThatKeepsItsVolume) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0, 200, 0));
    ASSERT_TRUE(picture.save(folder.File(QStringLiteral("Other/a.png"))));
    ASSERT_TRUE(QFile::copy(Media("long.mpg"), folder.File(QStringLiteral("Other/b.mpg"))));
    player->state.RepeatOneSong = true; // the song plays on however slowly the ticks come
    player->PlaySong(1, QString());
    player->imgVidOver_Click();
    ASSERT_EQ(player->File1->count(), 2);
    player->File1->setCurrentRow(0);
    player->File1_DblClick();
    player->NoMouseOvers(); // the mouse over the window shows the picture
    EXPECT_TRUE(WaitFor([&] { return ColouredPixels(PinnedRect()) > 600; }, 2000));
    EXPECT_EQ(player->File1->FileName(), QStringLiteral("a.png"));

    // 100 ticks later the video follows, muted; the song goes on at its own volume.
    EXPECT_TRUE(
        WaitFor([&] { return player->File1->FileName() == QStringLiteral("b.mpg"); }, 5000));
    EXPECT_FALSE(player->state.ShowingPicture);
    EXPECT_EQ(media.VolumeOf(QStringLiteral("movie0")), 0);
    EXPECT_EQ(media.VolumeOf(QStringLiteral("song")), 1000);
    QString mode;
    media.SendString(QStringLiteral("status song mode"), &mode, 128);
    EXPECT_EQ(mode, QStringLiteral("playing"));
    EXPECT_TRUE(WaitFor([&] { return ColouredPixels(PinnedRect()) > 600; }, 2000));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(MediaOnScreen, WindowFaultsAnswerErrorsInsteadOfEndingTheProcess) {
    if (QApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    QWidget parent;
    parent.setGeometry(0, 0, 300, 200);
    parent.show();
    Settle(100);
    MpvMciService service;
    const QString clip = Media("clip.mpg");
    EXPECT_EQ(service.SendString(QStringLiteral("open \"") + clip +
                                 QStringLiteral("\" alias bad parent 123456789")),
              MpvMciService::BadWindow);
    ASSERT_EQ(service.SendString(QStringLiteral("open \"") + clip +
                                 QStringLiteral("\" alias m parent %1").arg(parent.winId())),
              0u);
    ASSERT_EQ(service.SendString(QStringLiteral("play m")), 0u);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(service.SendString(QStringLiteral("put m window at 0 0 40000 40000")), 0u);
        Settle(60);
        ASSERT_EQ(service.SendString(QStringLiteral("put m window at -90000 5 10 10")), 0u);
        Settle(60);
    }
    EXPECT_EQ(service.VideoRect(QStringLiteral("m")), QRect(-32768, 5, 10, 10));
    service.SendString(QStringLiteral("put m window at 0 0 40000 40000"));
    EXPECT_EQ(service.VideoRect(QStringLiteral("m")), QRect(0, 0, 8192, 8192));
    QString mode;
    EXPECT_EQ(service.SendString(QStringLiteral("status m mode"), &mode, 128), 0u);
    EXPECT_EQ(mode, QStringLiteral("playing"));
}

// After a video opened, the command tool still reads its standard input: libmpv's video output
// must not take it away.
TEST(MediaOnScreen, CommandToolKeepsReadingAfterVideosOpened) {
    QProcess tool;
    tool.start(QStringLiteral(JUKORA_MCI_BINARY), {});
    ASSERT_TRUE(tool.waitForStarted(5000));
    const QByteArray clip = Media("long.mpg").toUtf8();
    tool.write("open \"" + clip + "\" alias a\nplay a\n");
    QThread::msleep(1500);
    tool.write("status a mode\nopen \"" + clip + "\" alias b\nplay b\n");
    QThread::msleep(1000);
    tool.write("close a\nstatus b mode\nclose all\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(20000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("0 "), QStringLiteral("0 "), QStringLiteral("0 playing"),
                           QStringLiteral("0 "), QStringLiteral("0 "), QStringLiteral("0 "),
                           QStringLiteral("0 playing"), QStringLiteral("0 ")}));
}

// Three library videos in a row, the second and third handed over by second copies of the
// program: all play in the one running player.
TEST(MediaOnScreen, ThreeVideosInARowPlayInTheSameRunningPlayer) {
    ProgramFolderFixture folder;
    for (int id = 1; id <= 3; ++id) {
        const QString path = folder.File(QStringLiteral("film%1.mpg").arg(id));
        ASSERT_TRUE(QFile::copy(Media("clip.mpg"), path));
        folder.AddSong(id, QStringLiteral("Film %1").arg(id), QStringLiteral("Maker"), path);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("JUKORA_PROGRAM_FOLDER"), folder.Path());
    auto start = [&](QProcess& copy, int id) {
        copy.setProcessEnvironment(environment);
        copy.start(QStringLiteral(JUKORA_PLAYER_BINARY),
                   {folder.File(QStringLiteral("film%1.mpg").arg(id))});
        return copy.waitForStarted(5000);
    };
    QProcess running, second, third;
    ASSERT_TRUE(start(running, 1));
    ASSERT_TRUE(WaitFor([&] { return folder.PlayCount(1) == 1; }, 8000));
    // The waits are generous: under the sanitizers on a loaded machine a copy has taken more
    // than 10 s to start, hand over and end.
    ASSERT_TRUE(start(second, 2));
    EXPECT_TRUE(second.waitForFinished(20000));
    ASSERT_TRUE(WaitFor([&] { return folder.PlayCount(2) == 1; }, 15000));
    ASSERT_TRUE(start(third, 3));
    EXPECT_TRUE(third.waitForFinished(20000));
    EXPECT_TRUE(WaitFor([&] { return folder.PlayCount(3) == 1; }, 15000));
    Settle(500);
    EXPECT_EQ(running.state(), QProcess::Running) << running.readAllStandardError().toStdString();
    running.terminate();
    if (!running.waitForFinished(5000))
        running.kill();
}

// Under the sanitizers no GPU driver may be loaded: Mesa's software driver, which libmpv's "gpu"
// output loads, refuses and unloads under a virtual display, leaves allocations that
// LeakSanitizer reports from an unknown module. The sanitizer run's video options keep it out.
// On a server without direct rendering (Xvfb), OpenGL would be a software renderer that the
// "gpu" output loads only to refuse it: a video goes straight to the "x11" output and no GL
// driver is loaded (the refused start cost more than the whole rest of the way to the first
// frame).
TEST(MediaOnScreen, AServerWithoutDirectRenderingLoadsNoGlDriver) {
    if (QApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
            x11->connection(),
            xcb_query_extension(x11->connection(), static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const bool present = reply && reply->present;
        std::free(reply);
        if (present)
            GTEST_SKIP() << "the X server offers direct rendering (" << name << ")";
    }
    QWidget parent;
    parent.setGeometry(0, 0, 200, 150);
    parent.show();
    Settle(100);
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(JUKORA_MCI_BINARY), {});
    ASSERT_TRUE(tool.waitForStarted(5000));
    tool.write("open \"" + Media("clip.mpg").toUtf8() + "\" alias a parent " +
               QByteArray::number(parent.winId()) + "\nplay a\n");
    QThread::msleep(1000);
    tool.write("close all\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(20000));
    const QString loaded = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_TRUE(loaded.contains(QLatin1String("libmpv"))); // the loader's report is there
    EXPECT_FALSE(loaded.contains(QLatin1String("_dri.so")));
    EXPECT_TRUE(tool.readAllStandardOutput().startsWith("0 \n0 \n"));
}
