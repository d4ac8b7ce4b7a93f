/*
 * Tests the preferences window's library maintenance: emptying the whole library and resetting
 * every play count. The fixture combines a gtest test with PrefsWindow, which supplies folder,
 * player, dialogs and Info(); SetUp seeds three songs, one playlist with one entry and one
 * imported folder, then loads and forgets the start-up dialogs. Emptying asks whether to go on and
 * then whether to add media, and the emptied lists are filled again by the player's Timer1, which
 * RunReload ticks by hand. SQLite triggers that raise ABORT make single tables or rows fail to
 * change so the reports can be checked.
 */
#include "import/frmAdd.h"
#include "prefs/PrefsSupport.h"
#include "skin/ListBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// Texts compared with the recorded dialogs, so they must match the window's wording exactly.
const QString kEmptying = QStringLiteral("Emptying Library");
const QString kSure =
    QStringLiteral("Are you sure you want to delete every file from your media library?");
const QString kAddNow =
    QStringLiteral("Media library is now empty.\r\nWould you like to add new media now?");
const QString kResetDone = QStringLiteral("All media files play count's have been reset to 0.");
const QString kNotChanged = QStringLiteral("Jukora - Library not changed");

class Maintenance : public testing::Test, public PrefsWindow {
protected:
    void SetUp() override {
        folder.AddSong(1, QStringLiteral("One"), QStringLiteral("A"), QStringLiteral("/m/1.mp3"),
                       5);
        folder.AddSong(2, QStringLiteral("Two"), QStringLiteral("B"), QStringLiteral("/m/2.mp3"),
                       0);
        folder.AddSong(3, QStringLiteral("Three"), QStringLiteral("A"), QStringLiteral("/m/3.mp3"),
                       12);
        folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Mine');"
                    "INSERT INTO tblPlayListTracks VALUES (1, 1, 3);"
                    "INSERT INTO tblFolder VALUES (1, '/m');");
        Load();
        dialogs.shown.clear();
    }
    // One row "songs|folders|playlists|entries"; after SetUp it reads "3|1|1|1".
    QStringList Counts() {
        return folder.Rows(
            "SELECT (SELECT count(*) FROM tblSong), (SELECT count(*) FROM tblFolder),"
            " (SELECT count(*) FROM tblPlayList),"
            " (SELECT count(*) FROM tblPlayListTracks)");
    }
    // Calls the tick handler while the timer stays active, at most five times, so a timer that
    // never stops cannot hang the test.
    void RunReload() {
        for (int i = 0; i < 5 && player->Timer1.isActive(); ++i)
            player->Timer1_Timer();
    }
};

TEST_F(Maintenance, NoToTheFirstQuestionChangesNothing) {
    dialogs.answers = {MsgResult::No};
    // A No to the first question leaves every table, the play timer and the lists as they were.
    Info().cmdEmpty->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt, kSure);
    EXPECT_EQ(dialogs.shown[0].title, kEmptying);
    EXPECT_EQ(dialogs.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(Counts(), QStringList{QStringLiteral("3|1|1|1")});
    EXPECT_TRUE(player->tmrPlay.isActive());
    EXPECT_EQ(player->lstTracks->ListCount(), 3);
}

TEST_F(Maintenance, EmptyingClearsAllFourTablesAndReloadsTheEmptyLists) {
    Info().show();
    // Yes empties the library, No declines adding media.
    dialogs.answers = {MsgResult::Yes, MsgResult::No};
    Info().cmdEmpty->click();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].prompt, kAddNow);
    EXPECT_EQ(dialogs.shown[1].title, kEmptying);
    EXPECT_EQ(Counts(), QStringList{QStringLiteral("0|0|0|0")});
    // Emptying stops tmrPlay, unloads and hides the window and empties the lists, then starts
    // Timer1 for the reload.
    EXPECT_FALSE(player->tmrPlay.isActive());
    EXPECT_EQ(player->datSong.RecordCount(), 0);
    EXPECT_FALSE(Info().IsLoaded());
    EXPECT_FALSE(Info().isVisible());
    EXPECT_EQ(player->lstPlayLists->ListCount(), 0);
    EXPECT_EQ(player->lstTracks->ListCount(), 0);
    EXPECT_TRUE(player->Timer1.isActive());
    // The user declined adding media: the reload of the empty library does not ask again.
    RunReload();
    EXPECT_EQ(player->lstTracks->ListCount(), 0);
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(Maintenance, AddingNowLeavesTheListsEmptyUntilTheAddWindowIsLeft) {
    // The second Yes opens the add window instead of declining.
    dialogs.answers = {MsgResult::Yes, MsgResult::Yes};
    Info().cmdEmpty->click();
    frmAdd* add = player->addIfLoaded();
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    EXPECT_FALSE(Info().IsLoaded());
    // While the add window is open the lists stay empty and no reload is started.
    for (ListBox* list : {player->lstTracks, player->lstPlayLists, player->lstArtist})
        EXPECT_EQ(list->ListCount(), 0) << list->objectName().toStdString();
    EXPECT_FALSE(player->Timer1.isActive());
    // Ticks the add window's load timer before using it, as the import test below does too.
    for (int i = 0; i < 3; ++i)
        add->tmrLoad_Timer();
    add->addfile(QStringLiteral("/m/new.mp3"), QStringLiteral("New"), QStringLiteral("Song"));
    EXPECT_EQ(player->lstTracks->ListCount(), 0);
    // Leaving the add window starts the reload that lists the new file.
    add->imgBackOver_Click();
    RunReload();
    EXPECT_EQ(player->lstTracks->ListCount(), 1);
    // The identities start again from the emptied table.
    EXPECT_EQ(folder.Rows("SELECT songid FROM tblSong"), QStringList{QStringLiteral("1")});
}

TEST_F(Maintenance, AFolderImportedBeforeEmptyingCanBeImportedAgainWithoutTheQuestion) {
    // A second library folder with one empty .mp3 file in it, imported without subfolders.
    ProgramFolderFixture music(false);
    ASSERT_TRUE(WriteWholeFile(music.File(QStringLiteral("a.mp3")), {}));
    frmAdd* add = player->add();
    for (int i = 0; i < 3; ++i)
        add->tmrLoad_Timer();
    add->chkSubfolders->setChecked(false);
    add->SetDirPath(music.Path());
    add->imgAddAllOver_Click();
    ASSERT_EQ(
        folder.Rows("SELECT folder FROM tblFolder WHERE folder = '" + music.Path().toUtf8() + "'")
            .size(),
        1);
    // Emptying also clears tblFolder, so the same folder imports again without a question.
    dialogs.answers = {MsgResult::Yes, MsgResult::No};
    Info().cmdEmpty_Click();
    ASSERT_EQ(Counts(), QStringList{QStringLiteral("0|0|0|0")});
    dialogs.shown.clear();
    add = player->add();
    for (int i = 0; i < 3; ++i)
        add->tmrLoad_Timer();
    add->chkSubfolders->setChecked(false);
    add->SetDirPath(music.Path());
    add->imgAddAllOver_Click();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Counts(), QStringList{QStringLiteral("1|1|0|0")});
}

TEST_F(Maintenance, ATableThatCannotBeEmptiedKeepsEveryRecordAndIsReported) {
    // The trigger aborts every delete on tblPlayList, leaving that table's record while the other
    // three tables empty.
    folder.Exec("CREATE TRIGGER keep BEFORE DELETE ON tblPlayList BEGIN"
                " SELECT RAISE(ABORT, 'kept'); END;");
    // Only one answer is queued, as the second dialog is the failure report rather than the
    // add-media question.
    dialogs.answers = {MsgResult::Yes};
    Info().cmdEmpty_Click();
    EXPECT_EQ(Counts(), QStringList{QStringLiteral("0|0|1|0")});
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].title, kNotChanged);
    // The report carries the database's message text, here the trigger's "kept".
    EXPECT_TRUE(dialogs.shown[1].prompt.contains(QStringLiteral("kept")));
    EXPECT_NE(dialogs.shown[1].prompt, kAddNow);
    EXPECT_FALSE(player->tmrPlay.isActive());
    EXPECT_TRUE(player->Timer1.isActive()); // the lists show what is left
}

TEST_F(Maintenance, ResetSetsEveryPlayCountToZeroWithOneMessage) {
    player->datSong.MoveFirst(); // the reset walks the whole set wherever its cursor stands
    player->datSong.MoveNext();
    // All three songs are set to 0 whatever record the cursor was on.
    Info().cmdReset->click();
    EXPECT_EQ(folder.Rows("SELECT playcount FROM tblSong ORDER BY songid"),
              (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt, kResetDone);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Jukora"));
    // A single Ok message for the whole reset, not one per song.
    EXPECT_EQ(dialogs.shown[0].buttons, MsgButtons::Ok);
    // The main window's source shows the new counts.
    for (player->datSong.MoveFirst(); !player->datSong.Eof(); player->datSong.MoveNext())
        EXPECT_EQ(player->datSong.Number(QStringLiteral("playcount")), 0);
    EXPECT_EQ(player->lstTracks->ListCount(), 3); // the lists are not refreshed
}

TEST_F(Maintenance, ResetOnAnEmptyLibraryStillShowsItsMessage) {
    // Empties the library first, so the reset has no song to change.
    dialogs.answers = {MsgResult::Yes, MsgResult::No};
    Info().cmdEmpty_Click();
    dialogs.shown.clear();
    Info().cmdReset_Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt, kResetDone);
}

TEST_F(Maintenance, AResetThatCannotBeWrittenChangesNoCountAndSaysSo) {
    // The trigger aborts the update only for song 3.
    folder.Exec("CREATE TRIGGER keep BEFORE UPDATE ON tblSong WHEN NEW.songid = 3 BEGIN"
                " SELECT RAISE(ABORT, 'kept'); END;");
    Info().cmdReset_Click();
    // Songs 1 and 3 keep their counts even though only song 3's update failed, so the reset
    // changes all counts or none.
    EXPECT_EQ(folder.Rows("SELECT playcount FROM tblSong ORDER BY songid"),
              (QStringList{QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("12")}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, kNotChanged);
}
} // namespace
