/*
 * Drives the player window's playlist features against a library seeded in a test folder:
 * creating, renaming and deleting playlists, adding tracks through the add panel, removing the
 * selected track, the edit panel and export to files. Each player test seeds tblSong, tblPlayList
 * and tblPlayListTracks through folder, calls Load to start the player, then calls click handlers
 * directly while queued dialog inputs and answers are consumed in order. Results are read back as
 * "a|b" database rows and as the items of the window's lists. The last two tests call the playlist
 * file helpers on their own, with no player.
 */
#include "playlists/PlaylistFile.h"
#include "skin/ListBox.h"
#include "skin/frmPlayer.h"
#include "skin/frmSkin.h"
#include "support/PlayerTest.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Prompt texts compared with what the dialogs recorded, so they must match the player's wording
// exactly, punctuation included.
const QString kAskName = QStringLiteral("What would you like to call your new playlist?");
const QString kTaken =
    QStringLiteral("You already have a playlist with that name, please state another.");
const QString kNullName = QStringLiteral("Playlist name can't be a null value.");

// Fixture whose helpers seed songs, pick list items by their visible text and read back tables,
// prompts and edit lines; each lookup by text fails the test when the text is not listed.
class Playlists : public PlayerTest<> {
protected:
    // The export writes into this PlayLists subfolder; a test that removes it sees the save report
    // the folder as missing.
    void SetUp() override { QDir(folder.Path()).mkdir(QStringLiteral("PlayLists")); }
    // Each song gets the path "/m/<id>.mp3", so Song(3, ...) is stored as "/m/3.mp3"; the play
    // count defaults to 0.
    void Song(int id, const char* title, const char* artist, int playcount = 0) {
        folder.AddSong(id, QString::fromUtf8(title), QString::fromUtf8(artist),
                       QStringLiteral("/m/%1.mp3").arg(id), playcount);
    }
    // Must run after seeding, because the player reads the library when it starts.
    void Load() {
        StartPlayer();
        dialogs.shown.clear(); // the start-up's own questions (an empty library)
    }
    // QStringList::indexOf gives -1 for a missing text; the failure is recorded and -1 is still
    // returned to the caller.
    static int IndexOf(const QStringList& items, const QString& text) {
        const int index = static_cast<int>(items.indexOf(text));
        EXPECT_GE(index, 0) << text.toStdString();
        return index;
    }
    void Choose(const QString& playlist) {
        // The index counts the preset entries too, which lead the list ("[All Media]", "[Top 20]",
        // then user playlists).
        player->SelectPlayList(IndexOf(player->lstPlayLists->Items(), playlist));
    }
    void SelectTrack(int row) { player->lstTracks->SetListIndex(row); }
    // Opens the edit panel, selects the named playlist in it and calls the list's click handler,
    // which is what the tests rely on to load the panel's lines and rename box.
    void OpenEdit(const QString& playlist) {
        player->imgEditOver_Click();
        player->lstEditPlayList->SetListIndex(IndexOf(player->lstEditPlayList->Items(), playlist));
        player->lstEditPlayList_Click();
    }
    // Only sets the add panel's target index; nothing is added until imgOkOver_Click.
    void ChooseTarget(const QString& playlist) {
        player->lstAddToPlaylist->SetListIndex(
            IndexOf(player->lstAddToPlaylist->Items(), playlist));
    }
    // One "playlistid|Name" row per playlist in id order, e.g. "1|Rock".
    QStringList Playlists_() const {
        return folder.Rows("SELECT playlistid, Name FROM tblPlayList ORDER BY playlistid");
    }
    // One "TrackID|playlistid|songid" row per entry, e.g. "2|1|99" is entry 2 of playlist 1
    // pointing at song 99.
    QStringList Entries() const {
        return folder.Rows(
            "SELECT TrackID, playlistid, songid FROM tblPlayListTracks ORDER BY TrackID");
    }
    // Only the prompt texts, in the order the dialogs were shown.
    QStringList Prompts() const {
        QStringList prompts;
        for (const auto& shown : dialogs.shown)
            prompts << shown.prompt;
        return prompts;
    }
    QStringList EditLines() const { return player->lstEditPlayListTracks->Items(); }
    // The .mpl file the export writes for a playlist, keeping any blanks of the name, e.g. " Road
    // " gives "PlayLists/ Road .mpl".
    QString PlaylistFile(const QString& name) const {
        return folder.File(QStringLiteral("PlayLists/") + name + QStringLiteral(".mpl"));
    }
    // The track list and its companions stay line for line.
    void ExpectInStep() {
        EXPECT_EQ(player->state.lstMaybe.ListCount(), player->lstTracks->ListCount());
        EXPECT_EQ(player->skin()->cmbTracks->ListCount(), player->lstTracks->ListCount());
    }
};

// The track list's line format: number, eight blanks, title; Line(2, "Home") gives "2
// Home".
QString Line(int number, const char* title) {
    return QString::number(number) + QStringLiteral("        ") + QString::fromUtf8(title);
}

// Turns UTF-8 literals into a QStringList to compare with Rows and Items results.
QStringList Texts(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// --- Creating, renaming and deleting playlists ---

TEST_F(Playlists, CreateIgnoresABlankFirstAnswerButStoresABlankReplacement) {
    // "Rock" is seeded so the duplicate path can be reached later in the test.
    folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Rock');");
    Load();
    // An all-blank first answer ends the creation at once: only the first prompt appears and no
    // row is added.
    dialogs.inputs = {QStringLiteral("   ")};
    player->imgNewOver_Click();
    EXPECT_EQ(Prompts(), QStringList{kAskName});
    EXPECT_EQ(Playlists_(), Texts({"1|Rock"}));

    // Blanks given after a duplicate count as a name: stored, but never listed.
    dialogs.shown.clear();
    // " Rock" counts as taken although it has a leading blank; the blanks that follow the second
    // prompt are then stored as a name.
    dialogs.inputs = {QStringLiteral(" Rock"), QStringLiteral("   ")};
    player->imgNewOver_Click();
    EXPECT_EQ(Prompts(), (QStringList{kAskName, kTaken}));
    EXPECT_EQ(Playlists_(), Texts({"1|Rock", "2|   "}));
    // The all-blank playlist 2 exists in the table but is not listed with the presets and "Rock".
    EXPECT_EQ(player->lstPlayLists->Items(), Texts({"[All Media]", "[Top 20]", "Rock"}));
    // Both the first question and the duplicate warning carry the "New Playlist" title.
    EXPECT_EQ(dialogs.CountTitled(QStringLiteral("New Playlist")), 2);
}

TEST_F(Playlists, CreateChecksEveryReplacementFromTheFirstPlaylistAgain) {
    folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Alpha'), (2, 'Beta');");
    Load();
    // "Beta" is taken; its replacement " Alpha " names the earlier playlist and is caught too;
    // an empty answer is asked again; "alpha" differs in case only and is a new name.
    dialogs.inputs = {QStringLiteral("Beta"), QStringLiteral(" Alpha "), QString(),
                      QStringLiteral("alpha ")};
    // The four inputs are used in order: "Beta" and " Alpha " each raise kTaken, the empty answer
    // raises kNullName, and "alpha " is accepted, so the check ignores surrounding blanks but not
    // case.
    player->imgNewOver_Click();
    EXPECT_EQ(Prompts(), (QStringList{kAskName, kTaken, kTaken, kNullName}));
    // The new playlist takes id 3, one past the highest id 2.
    EXPECT_EQ(Playlists_(), Texts({"1|Alpha", "2|Beta", "3|alpha "}));
    // The shared counter is left at the id just given.
    EXPECT_EQ(player->state.lblEntryCount, QStringLiteral("3"));
    // Every playlist list offers it at once.
    EXPECT_TRUE(player->lstPlayLists->Items().contains(QStringLiteral("alpha ")));
    EXPECT_TRUE(player->lstEditPlayList->Items().contains(QStringLiteral("alpha ")));
    EXPECT_TRUE(player->lstAddToPlaylist->Items().contains(QStringLiteral("alpha ")));
    EXPECT_TRUE(player->skin()->cmbPlayLists->Items().contains(QStringLiteral("alpha ")));
}

TEST_F(Playlists, NamesThatCannotNameAFileAreRefusedAtCreationAndRename) {
    Load();
    // "/" (and "." or "..") could never be saved as the playlist's file: asked again at once.
    dialogs.inputs = {QStringLiteral("AC/DC"), QStringLiteral(".."), QStringLiteral("ACDC")};
    // Each refused name asks again at once: the first prompt, the "/" problem, the ".." problem,
    // then "ACDC" is accepted.
    player->imgNewOver_Click();
    const QStringList prompts = Prompts();
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts[1], QStringLiteral("The name \"AC/DC\" holds a character a file name cannot "
                                         "hold (\"/\"). Please state another."));
    EXPECT_TRUE(prompts[2].startsWith(QStringLiteral("The name \"..\" cannot be used")));
    // The first playlist in an empty table gets id 1.
    EXPECT_EQ(Playlists_(), Texts({"1|ACDC"}));

    OpenEdit(QStringLiteral("ACDC"));
    player->txtRename->setText(QStringLiteral("AC/DC"));
    // A rename to a name holding "/" is refused with a message and the stored name stays.
    player->imgRenameOver_Click();
    EXPECT_EQ(Playlists_(), Texts({"1|ACDC"}));
    EXPECT_EQ(dialogs.CountTitled(QStringLiteral("Jukora - Playlist not renamed")), 1);
}

TEST_F(Playlists, CreateNumbersFromTheLastPlaylistOrTheSharedCounter) {
    Load();
    dialogs.inputs = {QStringLiteral("First")};
    player->imgNewOver_Click();
    EXPECT_EQ(Playlists_(), Texts({"1|First"}));

    // With the table empty again, the counter left by an entry numbers the playlist.
    folder.Exec("DELETE FROM tblPlayList;");
    Load();
    // Set after Load so the start-up does not overwrite it; with no playlist row, the new id is
    // the counter plus one, 57 gives 58.
    player->state.lblEntryCount = QStringLiteral("57");
    dialogs.inputs = {QStringLiteral("Second")};
    player->imgNewOver_Click();
    EXPECT_EQ(Playlists_(), Texts({"58|Second"}));
}

TEST_F(Playlists, RenameRenamesEveryPlaylistOfTheSelectedName) {
    // Playlists 1 and 3 differ only by a leading blank; both are renamed, so the selected name is
    // matched without its surrounding blanks.
    folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Mix'), (2, 'Other'), (3, ' Mix');"
                "INSERT INTO tblPlayListTracks VALUES (1, 1, 1);");
    Song(1, "One", "A");
    Load();
    Choose(QStringLiteral("Mix")); // the playlist shown keeps being shown under its new name
    OpenEdit(QStringLiteral("Mix"));
    EXPECT_TRUE(player->txtRename->isEnabled());
    EXPECT_EQ(player->txtRename->text(), QStringLiteral("Mix"));
    player->txtRename->setText(QStringLiteral("Party "));
    player->imgRenameOver_Click();
    EXPECT_EQ(Playlists_(), Texts({"1|Party ", "2|Other", "3|Party "}));
    EXPECT_EQ(player->lstEditPlayList->Items(),
              Texts({"[All Media]", "Party ", "Other", "Party "}));
    // The playlist chosen before the rename is still the selected one, now under its new text.
    EXPECT_EQ(player->lstPlayLists->Text(), QStringLiteral("Party "));

    // An empty name is stored: the playlist leaves the lists but keeps its entries.
    OpenEdit(QStringLiteral("Other"));
    // An empty rename is stored as an empty name, unlike a blank answer when creating.
    player->txtRename->clear();
    player->imgRenameOver_Click();
    EXPECT_EQ(Playlists_(), Texts({"1|Party ", "2|", "3|Party "}));
    EXPECT_FALSE(player->lstPlayLists->Items().contains(QStringLiteral("Other")));
    // The emptied name keeps its entry row.
    EXPECT_EQ(Entries(), Texts({"1|1|1"}));

    // "[All Media]" cannot be renamed, and nothing selected renames nothing.
    OpenEdit(QStringLiteral("[All Media]"));
    EXPECT_FALSE(player->txtRename->isEnabled());
    player->imgRenameOver_Click();
    // Reopening the panel leaves nothing selected, so renaming with "Hidden" in the box changes no
    // row.
    player->imgEditOver_Click();
    player->txtRename->setText(QStringLiteral("Hidden"));
    player->imgRenameOver_Click();
    EXPECT_EQ(Playlists_(), Texts({"1|Party ", "2|", "3|Party "}));
}

TEST_F(Playlists, DeleteAsksThenRemovesThePlaylistWithItsEntriesEverywhere) {
    Song(1, "One", "A");
    Song(2, "Two", "B");
    // Rock (1) holds entries 1 and 3, Jazz (2) holds entry 2.
    folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Rock'), (2, 'Jazz');"
                "INSERT INTO tblPlayListTracks VALUES (1, 1, 1), (2, 2, 1), (3, 1, 2);");
    Load();
    // Nothing selected, or "[All Media]": no question, nothing deleted.
    player->imgEditOver_Click();
    player->imgDeletePlayListOver_Click();
    OpenEdit(QStringLiteral("[All Media]"));
    player->imgDeletePlayListOver_Click();
    EXPECT_TRUE(dialogs.shown.empty());

    OpenEdit(QStringLiteral("Rock"));
    // A No answer keeps both playlists.
    dialogs.answers = {MsgResult::No};
    player->imgDeletePlayListOver_Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt,
              QStringLiteral("Are you sure you want to delete this playlist?"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Deleting Playlist"));
    EXPECT_EQ(dialogs.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(Playlists_().size(), 2);

    // Yes removes playlist 1 and its entries 1 and 3, leaving only Jazz's entry "2|2|1".
    dialogs.answers = {MsgResult::Yes};
    player->imgDeletePlayListOver_Click();
    EXPECT_EQ(Playlists_(), Texts({"2|Jazz"}));
    EXPECT_EQ(Entries(), Texts({"2|2|1"}));
    EXPECT_TRUE(EditLines().isEmpty());
    EXPECT_TRUE(player->txtEditArtist->text().isEmpty());
    EXPECT_TRUE(player->txtEditTitle->text().isEmpty());
    EXPECT_TRUE(player->txtRename->text().isEmpty());
    EXPECT_FALSE(player->txtRename->isEnabled());
    // The deleted name is gone from all four playlist lists, not only from the edit panel.
    for (const QStringList& list :
         {player->lstPlayLists->Items(), player->lstEditPlayList->Items(),
          player->lstAddToPlaylist->Items(), player->skin()->cmbPlayLists->Items()})
        EXPECT_FALSE(list.contains(QStringLiteral("Rock")));
}

// --- Adding tracks through the add panel ---

TEST_F(Playlists, AddPanelOffersEveryArtistOfTheTitleAndInsistsOnAChoice) {
    // Songs 1 and 3 share the title "Home" under different artists.
    Song(1, "Home", "Northwind");
    Song(2, "Away", "Northwind");
    Song(3, "Home", "Holloways");
    folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Road');");
    Load();
    // No track selected: nothing opens.
    player->imgAddOver_Click();
    EXPECT_TRUE(player->fraAddToPlaylist->isHidden());

    // Row 0 is a "Home" line, as the title box below shows.
    SelectTrack(0);
    player->imgAddOver_Click();
    EXPECT_FALSE(player->fraAddToPlaylist->isHidden());
    EXPECT_EQ(TwipsOf(player->fraAddToPlaylist).width(), 7935);
    EXPECT_EQ(player->txtSongToAdd->text(), QStringLiteral("Home"));
    // Every artist with the selected title is offered, and none is preselected.
    EXPECT_EQ(player->cmbArtist->Items(), Texts({"Northwind", "Holloways"}));
    EXPECT_TRUE(player->cmbArtist->Text().isEmpty());

    // No playlist chosen: nothing happens, nothing is shown.
    player->imgOkOver_Click();
    EXPECT_TRUE(dialogs.shown.empty());
    ChooseTarget(QStringLiteral("Road"));
    // With a target but no artist, the warning is shown and nothing is added; the panel stays open
    // for a choice.
    player->imgOkOver_Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt,
              QStringLiteral("This song may have multiple artists, please select from the list."));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Multiple Artists"));
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_FALSE(player->fraAddToPlaylist->isHidden());

    // The title box is only shown: the song is the one taken when the panel opened.
    player->txtSongToAdd->setText(QStringLiteral("Away"));
    // Index 1 is "Holloways", so song 3 is the one added.
    player->cmbArtist->SetListIndex(1);
    player->imgOkOver_Click();
    EXPECT_EQ(Entries(), Texts({"1|1|3"}));
    EXPECT_TRUE(player->fraAddToPlaylist->isHidden());
    // The target list keeps its item after the panel closes.
    EXPECT_EQ(player->lstAddToPlaylist->Items(), Texts({"Road"}));
}

TEST_F(Playlists, AddWithAnArtistChosenAddsTheSameSongTwiceInOrder) {
    Song(1, "Home", "Northwind");
    Song(2, "Home", "Holloways");
    folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Road'), (2, 'Sea');");
    Load();
    // With an artist selected, the panel offers only that artist and preselects it.
    player->SelectArtist(IndexOf(player->lstArtist->Items(), QStringLiteral("Holloways")));
    SelectTrack(0);
    // Each pass adds song 2 to "Sea" again; duplicates are allowed and get consecutive entry ids.
    for (int times = 0; times < 2; ++times) {
        player->imgAddOver_Click();
        EXPECT_EQ(player->cmbArtist->Items(), Texts({"Holloways"}));
        EXPECT_EQ(player->cmbArtist->Text(), QStringLiteral("Holloways"));
        ChooseTarget(QStringLiteral("Sea"));
        player->imgOkOver_Click();
    }
    EXPECT_EQ(Entries(), Texts({"1|2|2", "2|2|2"}));
    Choose(QStringLiteral("Sea"));
    // Both entries are listed, numbered 1 and 2.
    EXPECT_EQ(player->lstTracks->Items(), (QStringList{Line(1, "Home"), Line(2, "Home")}));

    // With the entries table empty, the counter left by a playlist numbers the entry.
    folder.Exec("DELETE FROM tblPlayListTracks;");
    Load();
    // With no entry row, the new entry id is the counter plus one, 12 gives 13.
    player->state.lblEntryCount = QStringLiteral("12");
    SelectTrack(0);
    player->imgAddOver_Click();
    // Index 0 is Northwind here, so song 1 is added to playlist 1.
    player->cmbArtist->SetListIndex(0);
    ChooseTarget(QStringLiteral("Road"));
    player->imgOkOver_Click();
    EXPECT_EQ(Entries(), Texts({"13|1|1"}));
}

TEST_F(Playlists, AddFindsATitleStoredWithBlanksAroundIt) {
    // The stored title has trailing blanks while the listed title has none; the add still finds
    // song 1 and raises no dialog.
    Song(1, "Home  ", "Northwind");
    Song(2, "Home", "Holloways");
    folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Road');");
    Load();
    player->SelectArtist(IndexOf(player->lstArtist->Items(), QStringLiteral("Northwind")));
    SelectTrack(0);
    player->imgAddOver_Click();
    player->cmbArtist->SetListIndex(0);
    ChooseTarget(QStringLiteral("Road"));
    player->imgOkOver_Click();
    EXPECT_TRUE(dialogs.shown.empty()) << Prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Entries(), Texts({"1|1|1"}));
}

TEST_F(Playlists, AddRefusesASongThatLeftTheLibraryInsteadOfAddingTheLastOne) {
    Song(1, "One", "A");
    Song(2, "Two", "B");
    folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Road');");
    Load();
    // With a single artist for the title, no artist has to be chosen.
    SelectTrack(0);
    player->imgAddOver_Click();
    ChooseTarget(QStringLiteral("Road"));
    player->imgOkOver_Click();
    ASSERT_EQ(Entries(), Texts({"1|1|1"}));

    SelectTrack(1);
    player->imgAddOver_Click();
    // The song's title is changed in the edit panel while the add panel is open.
    OpenEdit(QStringLiteral("[All Media]"));
    player->lstEditPlayListTracks->SetListIndex(1);
    player->lstEditPlayListTracks_Click();
    player->txtEditTitle->setText(QStringLiteral("Renamed"));
    player->imgRenameTrackOver_Click();
    ChooseTarget(QStringLiteral("Road"));
    player->imgOkOver_Click();
    // No other song is added in its place; the panel closes with the not-added message.
    EXPECT_EQ(Entries(), Texts({"1|1|1"}));
    EXPECT_EQ(dialogs.CountTitled(QStringLiteral("Jukora - Not added")), 1);
    EXPECT_TRUE(player->fraAddToPlaylist->isHidden());
    EXPECT_EQ(player->lstAddToPlaylist->Items(), Texts({"Road"}));
}

// --- Removing the selected track ---

class Removing : public Playlists {
protected:
    // Road holds songs 1, 2 and 3 as entries 1 to 3, Sea holds song 2 as entry 4; play counts 5, 3
    // and 1 set the Top 20 order.
    void SetUp() override {
        Playlists::SetUp();
        Song(1, "One", "A", 5);
        Song(2, "Two", "B", 3);
        Song(3, "Three", "A", 1);
        folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Road'), (2, 'Sea');"
                    "INSERT INTO tblPlayListTracks VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3),"
                    " (4, 2, 2);");
        Load();
    }
    // Queues one answer for the single question the delete asks.
    void Remove(int row, MsgResult answer) {
        SelectTrack(row);
        dialogs.answers = {answer};
        player->imgDeleteOver_Click();
    }
};

TEST_F(Removing, FromAUserPlaylistRemovesOnlyThatEntryAndKeepsTheListsInStep) {
    Choose(QStringLiteral("Road"));
    Remove(1, MsgResult::No);
    EXPECT_EQ(Entries().size(), 4);
    EXPECT_EQ(dialogs.shown.back().prompt,
              QStringLiteral("Are you sure you want to delete this song from this playlist?"));
    EXPECT_EQ(dialogs.shown.back().title, QStringLiteral("Deleting Media"));

    // Only entry 2 goes; song 2 stays in the library and in Sea's entry 4.
    Remove(1, MsgResult::Yes);
    EXPECT_EQ(Entries(), Texts({"1|1|1", "3|1|3", "4|2|2"}));
    // The remaining lines keep their numbers 1 and 3 rather than being renumbered.
    EXPECT_EQ(player->lstTracks->Items(), (QStringList{Line(1, "One"), Line(3, "Three")}));
    ExpectInStep();
    // The line that moved up cues its own song.
    SelectTrack(1);
    // Row 1 is now the "Three" line, and cueing it cues song 3.
    player->imgCueOver_Click();
    EXPECT_EQ(player->state.lstCuedSongsPath.Items(), Texts({"3"}));
    EXPECT_EQ(player->skin()->cmbTracks->Items(), Texts({"One", "Three"}));
}

TEST_F(Removing, FromAllMediaOrUnderAnArtistRemovesTheSongFromTheLibrary) {
    Choose(QStringLiteral("[All Media]"));
    // A removal under "[All Media]" deletes song 2 from tblSong and every entry pointing at it,
    // here entries 2 and 4.
    Remove(1, MsgResult::Yes);
    EXPECT_EQ(dialogs.shown.back().prompt,
              QStringLiteral("Deleting from [All Media] will remove the song from the "
                             "database.\r\nAre you sure you want to remove this song?"));
    EXPECT_EQ(folder.Rows("SELECT songid FROM tblSong ORDER BY songid"), Texts({"1", "3"}));
    EXPECT_EQ(Entries(), Texts({"1|1|1", "3|1|3"})); // gone from every playlist
    ExpectInStep();

    // A user playlist with an artist chosen: the removal is from the library too.
    Choose(QStringLiteral("Road"));
    player->SelectArtist(IndexOf(player->lstArtist->Items(), QStringLiteral("A")));
    // Under an artist the lines are numbered 1 and 2 by position, so row 1 is song 3.
    ASSERT_EQ(player->lstTracks->Items(), (QStringList{Line(1, "One"), Line(2, "Three")}));
    Remove(1, MsgResult::Yes);
    EXPECT_TRUE(
        dialogs.shown.back().prompt.startsWith(QStringLiteral("Deleting from [All Media]")));
    EXPECT_EQ(folder.Rows("SELECT songid FROM tblSong"), Texts({"1"}));
    EXPECT_EQ(Entries(), Texts({"1|1|1"}));
}

TEST_F(Removing, FromTop20OnlyOffersToResetThePlayCount) {
    Choose(QStringLiteral("[Top 20]"));
    // Ranked by play count: 5, 3, then 1.
    ASSERT_EQ(player->lstTracks->Items(),
              (QStringList{Line(1, "One"), Line(2, "Two"), Line(3, "Three")}));
    Remove(0, MsgResult::No);
    EXPECT_EQ(dialogs.shown.back().prompt,
              QStringLiteral("This is a preset playlist and so songs cannot be deleted from "
                             "here.\r\nWould you like to reset the songs playcount?"));
    EXPECT_EQ(folder.PlayCount(1), 5);
    Remove(0, MsgResult::Yes);
    // Yes only zeroes song 1's count; no song or entry is deleted.
    EXPECT_EQ(folder.PlayCount(1), 0);
    EXPECT_EQ(folder.Rows("SELECT count(*) FROM tblSong"), Texts({"3"}));
    EXPECT_EQ(Entries().size(), 4);
    // Listed again with the new ranking.
    EXPECT_EQ(player->lstPlayLists->Text(), QStringLiteral("[Top 20]"));
    // The song with its count reset now ranks last.
    EXPECT_EQ(player->lstTracks->Items(),
              (QStringList{Line(1, "Two"), Line(2, "Three"), Line(3, "One")}));
}

TEST_F(Removing, ASongThatCannotBeIdentifiedOnlyLosesItsLine) {
    Choose(QStringLiteral("[All Media]"));
    // Renamed in the library by another program after it was listed: the line's title no longer
    // names it.
    folder.Exec("UPDATE tblSong SET Title = 'Uno' WHERE songid = 1");
    // Refreshed so the player's data source holds the new title while the listed line still says
    // "One".
    player->datSong.Refresh();
    Remove(0, MsgResult::Yes);
    // Only the confirmation is shown; with no song matching the line, only the line is dropped.
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(folder.Rows("SELECT count(*) FROM tblSong"), Texts({"3"}));
    EXPECT_EQ(Entries().size(), 4);
    EXPECT_EQ(player->lstTracks->Items(), (QStringList{Line(2, "Two"), Line(3, "Three")}));
    ExpectInStep();
}

// --- The edit panel ---

TEST_F(Playlists, EditPanelListsEntriesLineForLineWithTheirIds) {
    Song(1, "One", "A");
    Song(2, "  ", "Blank");
    Song(3, "Three", "C");
    // Playlists 1 and 2 are both named "Mix"; playlist 1 holds song 3, missing song 99 and song 3
    // again, playlist 2 holds song 1.
    folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Mix'), (2, 'Mix'), (3, 'Empty');"
                "INSERT INTO tblPlayListTracks VALUES (1, 1, 3), (2, 1, 99), (3, 2, 1),"
                " (4, 1, 3);");
    Load();
    OpenEdit(QStringLiteral("[All Media]"));
    EXPECT_EQ(TwipsOf(player->fraEditPlayList), TwipsRect(360, 120, 8055, 6375));
    // Song 2's all-blank title gets no line, and lstEditID stays aligned with the shown lines.
    EXPECT_EQ(EditLines(), Texts({"One", "Three"})); // the blank title is left out
    EXPECT_EQ(player->state.lstEditID.Items(), Texts({"1", "3"}));
    EXPECT_FALSE(player->txtRename->isEnabled());
    // The artist box shows the first line's artist.
    EXPECT_EQ(player->txtEditArtist->text(), QStringLiteral("A"));

    // Both playlists named "Mix", one after the other; the missing song shows no line; a song
    // entered twice shows twice.
    OpenEdit(QStringLiteral("Mix"));
    // Playlist 1's entries in TrackID order (3, skipped 99, 3), then playlist 2's song 1.
    EXPECT_EQ(EditLines(), Texts({"Three", "Three", "One"}));
    EXPECT_EQ(player->state.lstEditID.Items(), Texts({"3", "3", "1"}));
    player->lstEditPlayListTracks->SetListIndex(2);
    player->lstEditPlayListTracks_Click();
    EXPECT_EQ(player->txtEditTitle->text(), QStringLiteral("One"));

    // A playlist without entries leaves the boxes as they were.
    OpenEdit(QStringLiteral("Empty"));
    EXPECT_TRUE(EditLines().isEmpty());
    // With no line to select, the title box keeps the last song shown.
    EXPECT_EQ(player->txtEditTitle->text(), QStringLiteral("One"));
    player->imgEditBackOver_Click();
    EXPECT_TRUE(player->fraEditPlayList->isHidden());
}

TEST_F(Playlists, RenameTrackStoresArtistAndTitleAsTypedAndSelectsTheFirstLine) {
    Song(1, "One", "A");
    Song(2, "Two", "B");
    Load();
    // Artist "B" leaves one track, "Two", at row 0.
    player->SelectArtist(static_cast<int>(player->lstArtist->Items().indexOf(QStringLiteral("B"))));
    SelectTrack(0);
    OpenEdit(QStringLiteral("[All Media]"));
    player->lstEditPlayListTracks->SetListIndex(1);
    player->lstEditPlayListTracks_Click();
    player->txtEditArtist->setText(QStringLiteral(" Bee "));
    player->txtEditTitle->setText(QStringLiteral("Deux"));
    // The artist is stored with its blanks, as typed.
    player->imgRenameTrackOver_Click();
    EXPECT_EQ(folder.Rows("SELECT Title, artist FROM tblSong WHERE songid = 2"),
              Texts({"Deux| Bee "}));
    // The main lists show the new text at once; the song stays selected, under its new artist.
    EXPECT_EQ(player->lstArtist->Text(), QStringLiteral(" Bee "));
    // The old artist "B" no longer has songs and leaves the artist list.
    EXPECT_FALSE(player->lstArtist->Items().contains(QStringLiteral("B")));
    EXPECT_EQ(player->lstTracks->Text(), Line(1, "Deux"));
    EXPECT_EQ(player->skin()->cmbTracks->Items(), Texts({"Deux"}));
    EXPECT_EQ(EditLines(), Texts({"One", "Deux"}));
    EXPECT_EQ(player->lstEditPlayListTracks->ListIndex(), 0);
    EXPECT_EQ(player->txtEditTitle->text(), QStringLiteral("One"));

    // An empty title is stored, and the song leaves the "[All Media]" lines of the panel.
    player->txtEditTitle->clear();
    player->imgRenameTrackOver_Click();
    EXPECT_EQ(folder.Rows("SELECT Title FROM tblSong WHERE songid = 1"), QStringList{QString()});
    EXPECT_EQ(EditLines(), Texts({"Deux"}));
}

// --- Export ---

TEST_F(Playlists, ExportWritesArtistDashTitleLinesWithCarriageReturnLineFeed) {
    Song(1, "One", "A");
    Song(2, "Two", "");
    Song(3, "", "C");
    Song(4, "Café", "Ünal");
    // " Road " keeps its blanks; entries point at songs 1, 2, 3, missing 77 and 4.
    folder.Exec("INSERT INTO tblPlayList VALUES (1, ' Road '), (2, 'Empty');"
                "INSERT INTO tblPlayListTracks VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3),"
                " (4, 1, 77), (5, 1, 4);");
    Load();
    OpenEdit(QStringLiteral(" Road "));
    player->imgSaveOver_Click();
    // Each line is "artist - title" with CRLF, in UTF-8; an empty artist or title leaves that side
    // empty and the missing song 77 writes no line.
    EXPECT_EQ(ReadBytes(PlaylistFile(QStringLiteral(" Road "))),
              QByteArray("A - One\r\n - Two\r\nC - \r\n") +
                  QStringLiteral("Ünal - Café\r\n").toUtf8());
    EXPECT_TRUE(dialogs.shown.empty());
    // The last line is left selected and shown.
    EXPECT_EQ(player->lstEditPlayListTracks->ListIndex(), 3);
    EXPECT_EQ(player->txtEditTitle->text(), QStringLiteral("Café"));

    // Saved again after an entry went: the file holds the current entries only.
    folder.Exec("DELETE FROM tblPlayListTracks WHERE TrackID <> 1;");
    Load();
    OpenEdit(QStringLiteral(" Road "));
    player->imgSaveOver_Click();
    // The second save fully replaces the longer first file.
    EXPECT_EQ(ReadBytes(PlaylistFile(QStringLiteral(" Road "))), QByteArray("A - One\r\n"));

    // "[All Media]", a playlist without entries, or no playlist: no file.
    OpenEdit(QStringLiteral("Empty"));
    player->imgSaveOver_Click();
    OpenEdit(QStringLiteral("[All Media]"));
    player->imgSaveOver_Click();
    player->imgEditOver_Click();
    player->imgSaveOver_Click();
    // Only " Road " was saved, and saving writes a .m3u8 file next to the .mpl file.
    EXPECT_EQ(QDir(folder.File(QStringLiteral("PlayLists"))).entryList(QDir::Files),
              (QStringList{QStringLiteral(" Road .m3u8"), QStringLiteral(" Road .mpl")}));
}

TEST_F(Playlists, ExportRefusesNamesThatAreNoFileNameAndReportsAFailedWrite) {
    Song(1, "One", "A");
    // All three playlists hold one entry, so only the name decides whether the save is refused.
    folder.Exec("INSERT INTO tblPlayList VALUES (1, '../Escape'), (2, '..'), (3, 'Fine');"
                "INSERT INTO tblPlayListTracks VALUES (1, 1, 1), (2, 2, 1), (3, 3, 1);");
    Load();
    for (const char* name : {"../Escape", ".."}) {
        OpenEdit(QString::fromUtf8(name));
        player->imgSaveOver_Click();
    }
    // Each refused name gets its own not-saved message and nothing is written.
    EXPECT_EQ(dialogs.CountTitled(QStringLiteral("Jukora - Playlist not saved")), 2);
    EXPECT_TRUE(QDir(folder.File(QStringLiteral("PlayLists"))).isEmpty());
    EXPECT_FALSE(QFile::exists(folder.File(QStringLiteral("Escape.mpl"))));
    // ".." plus ".mpl" would name this file inside PlayLists.
    EXPECT_FALSE(QFile::exists(folder.File(QStringLiteral("PlayLists/...mpl"))));

    // No playlist folder: the export says so and creates nothing; the library is untouched.
    ASSERT_TRUE(QDir(folder.File(QStringLiteral("PlayLists"))).removeRecursively());
    OpenEdit(QStringLiteral("Fine"));
    player->imgSaveOver_Click();
    EXPECT_EQ(dialogs.CountTitled(QStringLiteral("Jukora - Playlist not saved")), 3);
    EXPECT_TRUE(dialogs.shown.back().prompt.contains(QStringLiteral("does not exist")));
    // The save does not create the missing folder.
    EXPECT_FALSE(QFile::exists(folder.File(QStringLiteral("PlayLists"))));
    EXPECT_EQ(Playlists_().size(), 3);
    EXPECT_EQ(Entries().size(), 3);
}

TEST(PlaylistFile, NamesAndReplacement) {
    // An empty result means the name is acceptable; blanks around a name and "..." are allowed.
    EXPECT_TRUE(PlaylistNameProblem(QStringLiteral(" My Mix ")).isEmpty());
    EXPECT_TRUE(PlaylistNameProblem(QStringLiteral("...")).isEmpty());
    // A "/", "." or "..", an all-blank name and an embedded NUL are each refused.
    for (const QString& bad : {QStringLiteral("a/b"), QStringLiteral("."), QStringLiteral(".."),
                               QStringLiteral("   "), QStringLiteral("a") + QChar(u'\0')})
        EXPECT_FALSE(PlaylistNameProblem(bad).isEmpty()) << bad.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.mpl"));
    // An empty result means the write succeeded.
    ASSERT_TRUE(WritePlaylistFile(path, QByteArray("a much longer first text\r\n")).isEmpty());
    ASSERT_TRUE(WritePlaylistFile(path, QByteArray("short\r\n")).isEmpty());
    // The shorter second write leaves none of the longer first text.
    EXPECT_EQ(ReadBytes(path), QByteArray("short\r\n"));
    // Hidden files are listed too, so no temporary file is left next to the playlist.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("x.mpl")});
}

// A playlist file that is a symbolic link: saving replaces the link with the playlist and
// leaves the file it pointed to exactly as it was.
TEST(PlaylistFile, SavingThroughALinkReplacesTheLinkNotItsTarget) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("precious.txt"));
    ASSERT_TRUE(WriteWholeFile(target, QByteArray("keep me\n")));
    const QString path = dir.filePath(QStringLiteral("Mix.mpl"));
    // QFile::link(target, path) makes path a link pointing at target.
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_TRUE(WritePlaylistFile(path, QByteArray("A - B\r\n")).isEmpty());
    EXPECT_EQ(ReadBytes(target), QByteArray("keep me\n"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(ReadBytes(path), QByteArray("A - B\r\n"));
    // A dangling link is replaced too, and nothing is made where it pointed.
    const QString dangling = dir.filePath(QStringLiteral("Gone.mpl"));
    // The link points at a file that does not exist.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere.txt")), dangling));
    ASSERT_TRUE(WritePlaylistFile(dangling, QByteArray("C - D\r\n")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere.txt"))));
    EXPECT_EQ(ReadBytes(dangling), QByteArray("C - D\r\n"));
}

} // namespace
