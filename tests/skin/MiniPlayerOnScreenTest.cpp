// The main window and the mini player on a real X display, driven by the X server's own pointer
// (xdotool): the main window's skin is drawn in its one X window and its buttons answer the
// pointer; the mini player's outline is the window's shape, so a press in a cut corner never
// reaches it, and a drag moves it with the grab point under the pointer.
#include "desktop/FrontRequests.h"
#include "import/FileListBox.h"
#include "import/frmAdd.h"
#include "prefs/frmInfo.h"
#include "skin/ListBox.h"
#include "skin/frmPlayer.h"
#include "skin/frmSkin.h"
#include "support/PlayerTest.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

bool Pointer(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QStringList At(QPoint point) {
    return {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())};
}

// A window manager on the test's display, as on a desktop: it frames the windows, and a
// framed window shown again is where the drift of a careless return shows.
class WindowManager {
public:
    WindowManager() {
        wm_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        running_ = wm_.waitForStarted(5000);
        Settle(1000);
    }
    ~WindowManager() {
        wm_.terminate();
        wm_.waitForFinished(5000);
    }
    bool Running() const { return running_ && wm_.state() == QProcess::Running; }

private:
    QProcess wm_;
    bool running_ = false;
};

} // namespace

class MainWindowOnScreen : public PlayerTest<> {};
class MiniPlayerOnScreen : public PlayerTest<> {
protected:
    // The mini player shown in place of the started main window, at (200, 200).
    frmSkin& ShowMiniPlayer() {
        player->imgSkinOver_Click();
        frmSkin& mini = *player->skin();
        mini.move(200, 200);
        EXPECT_TRUE(
            WaitFor([&] { return mini.isVisible() && mini.pos() == QPoint(200, 200); }, 5000));
        Settle(300);
        return mini;
    }
};

// The skin's widgets are drawn in the main window's one X window; only the title strip, which
// draws its title on the server, has windows of its own. A button still answers the X pointer.
TEST_F(MainWindowOnScreen, OnlyTheTitleStripIsAnXWindowAndTheButtonsStillAnswerThePointer) {
    folder.FillSongs(3);
    StartPlayer();
    player->move(0, 0);
    Settle(300);
    QStringList ownWindows;
    for (QWidget* widget : player->findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->internalWinId())
            continue;
        const bool inStrip =
            widget == player->picTrackTitle || player->picTrackTitle->isAncestorOf(widget);
        if (!inStrip)
            ownWindows << widget->objectName();
    }
    EXPECT_TRUE(ownWindows.isEmpty()) << ownWindows.join(QLatin1Char(' ')).toStdString();
    EXPECT_NE(player->picTrackTitle->internalWinId(), 0u);

    ASSERT_TRUE(player->imgPlay.normal->isVisible());
    const QPoint play =
        player->imgPlay.normal->mapToGlobal(player->imgPlay.normal->rect().center());
    ASSERT_TRUE(Pointer(At(play + QPoint(1, 1))));
    ASSERT_TRUE(Pointer(At(play)));
    EXPECT_TRUE(WaitFor([&] { return player->imgPlay.over->isVisible(); }, 3000));
}

TEST_F(MiniPlayerOnScreen, ACutCornerIsNotTheWindowsAndADragKeepsTheGrabPoint) {
    folder.FillSongs(3);
    StartPlayer();
    frmSkin& mini = ShowMiniPlayer();

    // The top left corner is cut 10 pixels across and 7 down: (3, 3) lies outside the outline.
    ASSERT_TRUE(Pointer(At(mini.pos() + QPoint(3, 3))));
    ASSERT_TRUE(Pointer({QStringLiteral("mousedown"), QStringLiteral("1")}));
    Settle(300);
    EXPECT_FALSE(mini.Dragging());
    ASSERT_TRUE(Pointer({QStringLiteral("mouseup"), QStringLiteral("1")}));
    Settle(100);

    // A press on the background inside the outline, then a move: the window follows.
    const QPoint grab(140, 100); // between the stop button and the track list
    ASSERT_TRUE(Pointer(At(mini.pos() + grab)));
    ASSERT_TRUE(Pointer({QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(WaitFor([&] { return mini.Dragging(); }, 3000));
    for (QPoint to : {QPoint(450, 380), QPoint(520, 300)}) {
        ASSERT_TRUE(Pointer(At(to)));
        EXPECT_TRUE(WaitFor([&] { return mini.pos() == to - grab; }, 3000))
            << mini.pos().x() << "," << mini.pos().y();
    }
    ASSERT_TRUE(Pointer({QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(WaitFor([&] { return !mini.Dragging(); }, 3000));
}

// Back in the main window, the lists stay as the mini player's choices left them, also once the
// main window is active again.
TEST_F(MiniPlayerOnScreen, BackToNormalViewKeepsTheListsAsTheMiniPlayerLeftThem) {
    folder.FillSongs(30);
    folder.Exec("UPDATE tblSong SET playcount = songid % 7");
    StartPlayer();
    // No window manager gives the focus here: the windows take it as a user's click would.
    player->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return player->isActiveWindow(); }, 5000));
    player->imgSkinOver_Click();
    frmSkin& mini = *player->skin();
    mini.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return mini.isActiveWindow(); }, 5000));
    emit mini.cmbPlayLists->activated(1);
    ASSERT_EQ(player->lstPlayLists->Text(), QStringLiteral("[Top 20]"));
    mini.imgFullScreenOver_Click();
    player->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return player->isActiveWindow(); }, 5000));
    Settle(800); // past the deferred reload a return from the add-media window starts
    EXPECT_EQ(player->lstPlayLists->Text(), QStringLiteral("[Top 20]"));
    EXPECT_EQ(player->lstTracks->ListCount(), 20);
    EXPECT_EQ(mini.cmbTracks->ListCount(), 20);
}

// A second start without a file leaves one player: this one, brought forward from its minimised
// state and given the X server's focus, while the second copy ends by itself.
TEST_F(MainWindowOnScreen, ASecondStartWithoutAFileBringsThisPlayerForward) {
    folder.FillSongs(3);
    StartPlayer();
    FrontRequests requests(*player);
    player->showMinimized();
    ASSERT_TRUE(WaitFor([&] { return player->isMinimized(); }, 3000));
    QProcess second;
    QProcessEnvironment env = PlayerEnvironment(folder.Path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(JUKORA_PLAYER_BINARY), {});
    ASSERT_TRUE(second.waitForStarted(5000));
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }, 15000))
        << "the second copy did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(WaitFor([&] { return !player->isMinimized() && player->isVisible(); }, 3000));
    QProcess focus;
    focus.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    ASSERT_TRUE(focus.waitForFinished(5000));
    EXPECT_EQ(focus.readAllStandardOutput().trimmed().toULongLong(), player->winId());
    EXPECT_FALSE(QFileInfo::exists(FrontRequestPath(folder.Path())));
}

// The wheel over the mini player's closed drop-downs chooses nothing: no relist, no song.
TEST_F(MiniPlayerOnScreen, TheWheelOverADropDownNeitherRelistsNorPlays) {
    folder.FillSongs(30);
    folder.Exec("UPDATE tblSong SET playcount = songid % 7");
    StartPlayer();
    frmSkin& mini = ShowMiniPlayer();
    for (ComboList* box : {mini.cmbPlayLists, mini.cmbTracks}) {
        ASSERT_TRUE(Pointer(At(box->mapToGlobal(box->rect().center()))));
        for (const char* button : {"5", "5", "4", "5"})
            ASSERT_TRUE(Pointer({QStringLiteral("click"), QLatin1String(button)}));
        Settle(300);
    }
    EXPECT_EQ(player->lstPlayLists->Text(), QStringLiteral("[All Media]"));
    EXPECT_EQ(player->lstTracks->ListCount(), 30);
    EXPECT_FALSE(player->state.songplaying);
    EXPECT_FALSE(sender.commands.contains(QStringLiteral("play song")));
}

// Trips to the mini player, the preferences and the add-media window leave the main window where
// the user put it and the background list "Other" with its choice, under a window manager.
TEST_F(MainWindowOnScreen, TripsToTheOtherWindowsKeepThePlaceAndTheBackgroundChoice) {
    const WindowManager wm;
    ASSERT_TRUE(wm.Running()) << "openbox did not start";
    folder.FillSongs(3);
    QDir(folder.Path()).mkdir(QStringLiteral("Other"));
    for (const char* name : {"a.mpg", "b.mpg", "c.mpg"}) {
        QFile file(folder.File(QStringLiteral("Other/") + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    StartPlayer(); // placed by the window manager, as at a desktop's first start
    ASSERT_TRUE(WaitFor([&] { return player->isActiveWindow(); }, 5000));
    Settle(500);
    ASSERT_EQ(player->File1->count(), 3);
    player->File1->setCurrentRow(1); // the user's choice of background
    const QPoint place = player->pos();
    const std::function<void()> trips[] = {
        [&] {
            player->imgSkinOver_Click();
            ASSERT_TRUE(WaitFor([&] { return player->skin()->isActiveWindow(); }, 5000));
            player->skin()->imgFullScreenOver_Click();
        },
        [&] {
            player->info()->show();
            player->hide();
            ASSERT_TRUE(WaitFor([&] { return player->info()->isActiveWindow(); }, 5000));
            player->info()->cmdBack_Click();
        },
        [&] {
            player->add()->show();
            player->hide();
            ASSERT_TRUE(WaitFor([&] { return player->add()->isActiveWindow(); }, 5000));
            player->add()->imgBackOver_Click();
        },
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& trip : trips) {
            trip();
            ASSERT_TRUE(WaitFor([&] { return player->isActiveWindow(); }, 5000));
            Settle(500);
            EXPECT_EQ(player->pos(), place) << player->pos().x() << "," << player->pos().y();
            EXPECT_EQ(player->File1->FileName(), QStringLiteral("b.mpg"));
        }
}
