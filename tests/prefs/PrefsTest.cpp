/*
 * Tests the preferences window as the main window loads it, through the PrefsWindow fixture, whose
 * recording views log each navigation as (view name, address) instead of loading pages. Most tests
 * call Load, which makes the player, loads it as at start-up and starts the web views. They then
 * click buttons and check which page frames are visible and what was navigated. A few tests build
 * the player themselves so that they can install a failing engine, or install an engine late. The
 * last test uses the started and running counts to follow when an engine is lent and let go as the
 * window is shown and hidden.
 */
#include "prefs/PrefsSupport.h"
#include "prefs/WebPane.h"
#include "prefs/frmInfo.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// The fixed start of the update query. The tests append the add-on codes directly after "addons=",
// with no separator, then "&version=21". With no add-on files present, the addons value is empty.
const QString kUpdateStart = QStringLiteral(
    "http://www.orvane.example/downloads/index.php?origin=Jukora_Update&page=Updates&addons=");

// ASSERT_TRUE inside a void helper ends only this helper, so a failed write does not stop the
// calling test by itself.
void Touch(const QString& path) {
    ASSERT_TRUE(WriteWholeFile(path, {})) << path.toStdString();
}

// UpdatePage reads the folder each time it is called, so each check reflects the files present at
// that moment.
TEST(UpdateAddress, CarriesTheCodesOfTheAddOnFilesAndTheVersion) {
    ProgramFolderFixture folder(false);
    EXPECT_EQ(OrvaneSite::UpdatePage(folder.Path()), kUpdateStart + QStringLiteral("&version=21"));
    // A folder with the add-on's name is not the add-on.
    ASSERT_TRUE(QDir().mkdir(folder.File(QStringLiteral("Chatcast.exe"))));
    // The directory made above is ignored, so the address is unchanged.
    EXPECT_EQ(OrvaneSite::UpdatePage(folder.Path()), kUpdateStart + QStringLiteral("&version=21"));
    Touch(folder.File(QStringLiteral("Listsmith.exe")));
    // One add-on file gives its code alone: "addons=LSM&version=21".
    EXPECT_EQ(OrvaneSite::UpdatePage(folder.Path()),
              kUpdateStart + QStringLiteral("LSM&version=21"));
    // A fresh folder, so the directory made in the first folder plays no part here.
    ProgramFolderFixture both(false);
    Touch(both.File(QStringLiteral("Chatcast.exe")));
    Touch(both.File(QStringLiteral("Listsmith.exe")));
    // Both files give both codes joined without a separator, in the order "CHC" then "LSM".
    EXPECT_EQ(OrvaneSite::UpdatePage(both.Path()),
              kUpdateStart + QStringLiteral("CHCLSM&version=21"));
}

// Each test gets its own temporary folder, dialogs, sender and recorder, and uses the PrefsWindow
// members directly.
class Prefs : public testing::Test, public PrefsWindow {};

TEST_F(Prefs, LoadingSendsTheThreeViewsToTheirPagesAndShowsNoPage) {
    frmInfo& info = Load();
    EXPECT_EQ(info.windowTitle(), QStringLiteral("Jukora - Preferences"));
    EXPECT_TRUE(info.IsLoaded());
    // Loaded at start-up without being put on the screen: no window of it is made yet.
    EXPECT_FALSE(info.isVisible());
    // Without this attribute the widget has no native window yet.
    EXPECT_FALSE(info.testAttribute(Qt::WA_WState_Created));
    // Each of the three views is navigated exactly once, in this order. The updates view gets the
    // plain page, not the update query.
    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("webPlaylists"), OrvaneSite::PlaylistsPage()},
        {QStringLiteral("webInterest"), OrvaneSite::InterestPage()},
        {QStringLiteral("webUpdates"), OrvaneSite::PlainPage()}};
    EXPECT_EQ(views.navigations, expected);
    EXPECT_EQ(OrvaneSite::PlaylistsPage(),
              QStringLiteral(
                  "http://www.orvane.example/downloads/playlists.php?origin=Jukora_PlayLists"));
    // After loading, none of the five frames that VisiblePages checks is shown.
    EXPECT_TRUE(VisiblePages().isEmpty());
}

TEST_F(Prefs, EachPageButtonShowsExactlyItsPage) {
    frmInfo& info = Load();
    const std::vector<std::pair<QPushButton*, QWidget*>> buttons{
        {info.cmdEmptyFrame, info.fraEmpty},
        {info.cmdNavUpdates, info.fraUpdates},
        {info.cmdPlayCount, info.fraPlayCount},
        {info.cmdPlaylists, info.fraPlaylists}};
    // Each click must leave exactly one frame visible, so every button hides the other four
    // frames.
    for (const auto& [button, page] : buttons) {
        button->click();
        EXPECT_EQ(VisiblePages(), QStringList{page->objectName()});
    }
    EXPECT_EQ(info.cmdPlaylists->text(), QStringLiteral("Online Playlists"));
    EXPECT_EQ(info.cmdOrvaneHome->text(), QStringLiteral("Orvane Home page"));
    EXPECT_EQ(info.cmdNavUpdates->text(), QStringLiteral("Check Updates"));
    EXPECT_EQ(info.findChild<QLabel*>(QStringLiteral("Label8"))->text(),
              QStringLiteral("Temporarily not working"));
}

TEST_F(Prefs, OnlinePlaylistsTwiceLoadsThePlaylistsPageTwice) {
    frmInfo& info = Load();
    // Clearing drops the load's navigations, so only the clicks are counted.
    views.navigations.clear();
    info.cmdPlaylists->click();
    info.cmdPlaylists->click();
    // The address is the same each time, yet each click navigates again; repeats are not dropped.
    EXPECT_EQ(views.CountFor(QStringLiteral("webPlaylists"), OrvaneSite::PlaylistsPage()), 2);
    EXPECT_EQ(views.navigations.size(), 2u);
}

TEST_F(Prefs, UpdateCheckSendsTheUpdatesViewToTheQuery) {
    frmInfo& info = Load();
    // The file is created after Load, so the add-on codes are read when the query is sent, giving
    // "CHC".
    Touch(folder.File(QStringLiteral("Chatcast.exe")));
    // This shows the updates frame; the next click sends the query.
    info.cmdNavUpdates->click();
    info.cmdUpdates->click();
    ASSERT_FALSE(views.navigations.empty());
    EXPECT_EQ(views.navigations.back(),
              std::make_pair(QStringLiteral("webUpdates"),
                             kUpdateStart + QStringLiteral("CHC&version=21")));
}

TEST_F(Prefs, TheDefaultPlayerButtonAndSetCannotBeClicked) {
    frmInfo& info = Load();
    // Clearing drops any dialogs from loading, so an empty list afterwards means Set showed none.
    dialogs.shown.clear();
    info.show();
    // QTest::mouseClick goes through real mouse events, which a disabled button ignores. A window
    // must be exposed for those events to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info, 2000));
    QTest::mouseClick(info.cmdDefaultPlayer, Qt::LeftButton);
    EXPECT_TRUE(VisiblePages().isEmpty());
    // Even with its page shown by the program, "Set" does nothing.
    info.fraDefault->show();
    // A ticked type means Set would have something to register if it ran.
    info.chka[0]->setChecked(true);
    QTest::mouseClick(info.cmdSet, Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(info.cmdDefaultPlayer->isEnabled());
    EXPECT_FALSE(info.cmdSet->isEnabled());
}

TEST_F(Prefs, BackReturnsToTheMainWindowAndTheNextOpeningLoadsAgain) {
    frmInfo& info = Load();
    info.show(); // the main window's "preferences" button
    info.cmdPlayCount->click();
    info.chkdvd->setChecked(true);
    // Clearing here shows that Back navigates nothing and that reopening repeats the load.
    views.navigations.clear();
    info.cmdBack->click();
    EXPECT_FALSE(info.isVisible());
    // Back unloads the window as well as hiding it; showing it again loads it anew.
    EXPECT_FALSE(info.IsLoaded());
    EXPECT_TRUE(player->isVisible());
    EXPECT_TRUE(views.navigations.empty());
    info.show();
    EXPECT_TRUE(info.IsLoaded());
    EXPECT_EQ(views.navigations.size(), 3u); // the load's three navigations again
    EXPECT_TRUE(VisiblePages().isEmpty());
    // Reloading clears the ticks set before Back.
    EXPECT_FALSE(info.chkdvd->isChecked());
    info.activateWindow();
    // The key event only reaches the window once it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&info));
    QTest::keyClick(info.cmdPlayCount, Qt::Key_Escape); // Escape is "Back" too
    EXPECT_FALSE(info.isVisible());
    EXPECT_FALSE(info.IsLoaded());
}

TEST_F(Prefs, TheHomePageOpensInTheUsersBrowser) {
    frmInfo& info = Load();
    std::vector<QUrl> opened;
    // The hook is replaced, so the URL is recorded instead of a browser being started.
    info.openInBrowser = [&](const QUrl& url) { opened.push_back(url); };
    info.cmdOrvaneHome->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(),
              QStringLiteral("http://www.orvane.example/index.php?origin=Jukora&page=Home"));
    // The home button opens no frame in the window.
    EXPECT_TRUE(VisiblePages().isEmpty());
}

TEST_F(Prefs, AnEngineThatCannotStartLeavesAPlainLineInEachView) {
    // The player is built without MakePlayer, so this failing engine replaces the recording one.
    player = std::make_unique<frmPlayer>(PlayerServices{dialogs, sender, folder.Path(), {}});
    int loads = 0;
    // The factory writes its reason into the given string and returns no engine. The pane notices
    // show this reason.
    Info().SetWebEngine([&](QString* problem) {
        ++loads;
        *problem = QStringLiteral("no engine here");
        return nullptr;
    });
    LoadAndReload(*player);
    Info().show();
    // A single attempt serves all three panes; there is no retry per pane.
    EXPECT_EQ(loads, 1);
    for (WebPane* pane : {Info().webPlaylists, Info().webInterest, Info().webUpdates}) {
        EXPECT_FALSE(pane->HasView());
        EXPECT_EQ(pane->Notice(),
                  QStringLiteral("Web pages cannot be shown here: no engine here."));
        // The page's address can still be opened in the user's browser.
        const auto* open = pane->findChild<QPushButton*>(QStringLiteral("cmdOpenInBrowser"));
        ASSERT_NE(open, nullptr);
        // The button stays enabled because each pane still holds its address.
        EXPECT_TRUE(open->isEnabled()) << pane->Address().toStdString();
    }
    Info().cmdPlaylists->click(); // the window goes on working without views
    // Without a view, the pane still records the address it was sent to.
    EXPECT_EQ(Info().webPlaylists->Address(), OrvaneSite::PlaylistsPage());
}

TEST_F(Prefs, ViewsMadeLaterLoadTheLastAddressTheirPaneWasSentTo) {
    player = std::make_unique<frmPlayer>(PlayerServices{dialogs, sender, folder.Path(), {}});
    LoadAndReload(*player); // no engine yet: the panes keep the addresses
    // Calls the click handler directly; the window is never shown.
    Info().cmdPlaylists_Click();
    Info().webUpdates->Navigate(QStringLiteral("http://www.orvane.example/late"));
    EXPECT_TRUE(views.navigations.empty());
    // The engine is set only after the panes were sent elsewhere. StartWebViews makes the views,
    // and each view loads its pane's last address.
    Info().SetWebEngine([this](QString*) { return views.Lend(); });
    Info().StartWebViews();
    EXPECT_EQ(views.CountFor(QStringLiteral("webUpdates"),
                             QStringLiteral("http://www.orvane.example/late")),
              1);
    EXPECT_EQ(views.CountFor(QStringLiteral("webPlaylists"), OrvaneSite::PlaylistsPage()), 1);
    // There is one navigation per pane. The playlists pane was sent twice, but only its last
    // address is loaded.
    EXPECT_EQ(views.navigations.size(), 3u);
}

TEST_F(Prefs, TheWebEngineRunsFromTheWindowsShowingUntilItHasBeenHiddenAWhile) {
    // Engines end 100 ms after the window is hidden, so the waits below are long enough.
    MakePlayer(std::chrono::milliseconds(100));
    LoadAndReload(*player);
    Info().hide(); // hiding a window never shown starts nothing
    // Waits past the 100 ms delay, so any timer that was started would already have fired.
    Settle(200);
    EXPECT_EQ(views.started, 0) << "the engine was started at start-up";
    EXPECT_TRUE(views.navigations.empty());

    Info().show();
    // Showing the window lends exactly one engine.
    EXPECT_EQ(views.started, 1);
    EXPECT_EQ(views.navigations.size(), 3u); // the three first pages, as the window shows
    Info().cmdBack->click();
    Info().show(); // back within the wait: the same engine, no new one
    // Waits longer than the delay while the window is shown, which proves the earlier hide's timer
    // did not end the engine.
    Settle(300);
    EXPECT_EQ(views.started, 1);
    EXPECT_EQ(views.running, 1);

    Info().cmdBack->click();
    EXPECT_EQ(views.running, 1); // kept for a while
    // running reaches 0 when the lent engine is destroyed.
    EXPECT_TRUE(WaitFor([&] { return views.running == 0; }, 3000)) << "the engine did not end";
    for (WebPane* pane : {Info().webPlaylists, Info().webInterest, Info().webUpdates}) {
        EXPECT_FALSE(pane->HasView());
        // An engine that ends on schedule leaves the panes with no notice, unlike an engine that
        // failed.
        EXPECT_TRUE(pane->Notice().isEmpty()) << pane->Notice().toStdString();
    }

    // Shown again, a new engine's views load the pages the window was showing.
    Info().show();
    // The navigation happens while the second engine is running, then the hide ends that engine.
    Info().webUpdates->Navigate(QStringLiteral("http://www.orvane.example/late"));
    Info().hide();
    ASSERT_TRUE(WaitFor([&] { return views.running == 0; }, 3000));
    views.navigations.clear();
    Info().show();
    // Engines were lent at the three shows: the first, the one after the engine ended, and this
    // one.
    EXPECT_EQ(views.started, 3);
    EXPECT_EQ(views.CountFor(QStringLiteral("webUpdates"),
                             QStringLiteral("http://www.orvane.example/late")),
              1);
    EXPECT_EQ(views.navigations.size(), 3u);
}
} // namespace
