/*
 * Tests the main player's browsing: the playlist, artist and track lists it fills from a library
 * of songs, the Top 20 ranking, user playlists, text search and the play order a chosen track
 * starts. Each test adds songs and playlist rows to `folder`, starts the player with `Load`, then
 * drives it through its own handlers and compares the visible tracks, the hidden identities and
 * the artists. `Choose` and `Search` also check after each step that the identities still match
 * the tracks row for row. The first and last tests also check the mini player's drop-downs.
 */
#include "skin/ListBox.h"
#include "skin/frmPlayer.h"
#include "skin/frmSkin.h"
#include "support/PlayerTest.h"
#include "support/TestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>
#include <memory>

namespace {

class Browser : public PlayerTest<> {
protected:
    // Each song gets the path "/m/<id>.mp3"; the play count defaults to 0, so the Top 20 tests
    // pass their counts explicitly.
    void Song(int id, const char* title, const char* artist, int playcount = 0) {
        folder.AddSong(id, QString::fromUtf8(title), QString::fromUtf8(artist),
                       QStringLiteral("/m/%1.mp3").arg(id), playcount);
    }
    // Every test adds its songs and playlists before this call.
    void Load() { StartPlayer(); }
    // Looks a playlist up by its exact visible text and selects it by position, the way the mini
    // player's handler does; an unknown name fails with that name and returns from the helper
    // only.
    void Choose(const QString& playlist) {
        const int index = static_cast<int>(player->lstPlayLists->Items().indexOf(playlist));
        ASSERT_GE(index, 0) << playlist.toStdString();
        player->SelectPlayList(index);
        ExpectInStep();
    }
    // Setting the search box's text is the only step taken: the tests rely on that alone to
    // relist.
    void Search(const char* text) {
        player->txtSearch->setText(QString::fromUtf8(text));
        ExpectInStep();
    }
    // The hidden identities stay row for row with the visible track list.
    void ExpectInStep() {
        ASSERT_EQ(player->state.lstMaybe.ListCount(), player->lstTracks->ListCount());
    }
    QStringList Tracks() const { return player->lstTracks->Items(); }
    QStringList Ids() const { return player->state.lstMaybe.Items(); }
    QStringList Artists() const { return player->lstArtist->Items(); }
};

// The expected visible track line: the row number, eight blanks, then the title, e.g. Line(3,
// "One") gives "3        One".
QString Line(int number, const char* title) {
    return QString::number(number) + QStringLiteral("        ") + QString::fromUtf8(title);
}

} // namespace

TEST_F(Browser, AllMediaListsEverySongAndEachArtistOnce) {
    Song(1, "Blue River", "Northwind");
    Song(2, "Tide", "Northwind");
    Song(3, "Glass", "beta band");
    Song(4, "Iron", "Beta Band");
    Load();
    EXPECT_EQ(player->lstPlayLists->Items(),
              (QStringList{QStringLiteral("[All Media]"), QStringLiteral("[Top 20]")}));
    EXPECT_EQ(Tracks(), (QStringList{Line(1, "Blue River"), Line(2, "Tide"), Line(3, "Glass"),
                                     Line(4, "Iron")}));
    // The hidden list holds each song's identity as text, in the same order as the visible lines.
    EXPECT_EQ(Ids(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                  QStringLiteral("4")}));
    // Artists differing only in case are both listed, next to each other.
    EXPECT_EQ(Artists().size(), 4);
    EXPECT_EQ(Artists().first(), QStringLiteral("[All Artists]"));
    EXPECT_EQ(Artists().indexOf(QStringLiteral("beta band")) -
                  Artists().indexOf(QStringLiteral("Beta Band")),
              1);
    // The mini player's track list holds the titles alone, without the row numbers.
    EXPECT_EQ(player->skin()->cmbTracks->Items(),
              (QStringList{QStringLiteral("Blue River"), QStringLiteral("Tide"),
                           QStringLiteral("Glass"), QStringLiteral("Iron")}));
    // The mini player's artist list matches the main one's four entries: "[All Artists]" and three
    // artists.
    EXPECT_EQ(player->skin()->cmbArtists->ListCount(), 4);
}

TEST_F(Browser, Top20RanksByPlayCount) {
    Song(1, "Five", "A", 5);
    Song(2, "Twelve", "B", 12);
    Song(3, "Never", "C", 0);
    Load();
    Choose(QStringLiteral("[Top 20]"));
    EXPECT_EQ(Tracks(), (QStringList{Line(1, "Twelve"), Line(2, "Five"), Line(3, "Never")}));
    EXPECT_EQ(Ids(), (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}));
    // Four artists: "[All Artists]" plus A, B and C; choosing the playlist puts the artist choice
    // back on "[All Artists]".
    EXPECT_EQ(Artists().size(), 4);
    EXPECT_EQ(player->lstArtist->ListIndex(), 0);
}

TEST_F(Browser, Top20ListsTwentyAndBreaksTiesByIdentityText) {
    // Twenty-five songs: 9 and 12 have a count of 7 and all others 1, so those two lead and only
    // twenty rows are listed.
    for (int id = 1; id <= 25; ++id)
        folder.AddSong(id, QStringLiteral("T%1").arg(id), QStringLiteral("A"), QStringLiteral("/m"),
                       id == 9 || id == 12 ? 7 : 1);
    Load();
    Choose(QStringLiteral("[Top 20]"));
    ASSERT_EQ(Tracks().size(), 20);
    // Equal counts of 7: "007  9" is the greater text, so 9 comes first.
    EXPECT_EQ(Ids().mid(0, 2), (QStringList{QStringLiteral("9"), QStringLiteral("12")}));
    // Rows are numbered from 1, so the last of the twenty starts with "20".
    EXPECT_EQ(Tracks().at(19).left(2), QStringLiteral("20"));
}

// Compared as text in descending order, the counts would run 101, 10000, 1000, 100; as numbers
// they run 10000, 1000, 101, 100, which gives the identities 4, 2, 1, 3.
TEST_F(Browser, Top20ComparesLargeCountsAsNumbers) {
    Song(1, "Hundred and one", "A", 101);
    Song(2, "Thousand", "A", 1000);
    Song(3, "Hundred", "A", 100);
    Song(4, "Ten thousand", "A", 10000);
    Load();
    Choose(QStringLiteral("[Top 20]"));
    EXPECT_EQ(Ids(), (QStringList{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1"),
                                  QStringLiteral("3")}));
}

TEST_F(Browser, UserPlaylistsListTheirEntriesInOrder) {
    Song(1, "One", "Northwind");
    Song(2, "Two", "Holloways");
    Song(3, "Three", "Northwind");
    // The expectations below read the track rows as (entry, playlist, song): playlist 1 lists
    // songs 3, 99 and 1 in that order, playlist 2 lists song 2, and playlist 3 has none.
    folder.Exec("INSERT INTO tblPlayList VALUES (1, 'Road'), (2, ' Padded '), (3, 'Empty');"
                "INSERT INTO tblPlayListTracks VALUES (1, 1, 3), (2, 1, 99), (3, 1, 1),"
                " (4, 2, 2);");
    Load();
    EXPECT_EQ(
        player->lstPlayLists->Items().mid(2),
        (QStringList{QStringLiteral("Road"), QStringLiteral(" Padded "), QStringLiteral("Empty")}));
    Choose(QStringLiteral("Road"));
    // Song 99 is gone: its number is used up.
    EXPECT_EQ(Tracks(), (QStringList{Line(1, "Three"), Line(3, "One")}));
    // A playlist's artist list holds only the artists of its own songs.
    EXPECT_EQ(Artists(),
              (QStringList{QStringLiteral("[All Artists]"), QStringLiteral("Northwind")}));
    // An artist chosen while a playlist is shown lists that artist's songs from the library.
    player->SelectArtist(1);
    // Listed from the library, the artist's songs come in identity order and are numbered again
    // from 1.
    EXPECT_EQ(Tracks(), (QStringList{Line(1, "One"), Line(2, "Three")}));
    ExpectInStep();

    Choose(QStringLiteral("Empty"));
    EXPECT_TRUE(Tracks().isEmpty());
    // An empty playlist empties the artist list as well, even its "[All Artists]" entry.
    EXPECT_TRUE(Artists().isEmpty());
    // Blanks at the ends of a name do not keep its playlist from listing its entries.
    Choose(QStringLiteral(" Padded "));
    EXPECT_EQ(Tracks(), (QStringList{Line(1, "Two")}));
}

TEST_F(Browser, AddPanelPlaylistsAreSortedWithoutRegardToCase) {
    folder.Exec("INSERT INTO tblPlayList VALUES (1, 'road'), (2, 'Alpha'), (3, 'beta');");
    Song(1, "One", "A");
    Load();
    // The add panel sorts the names without regard to case; the edit list below keeps the table's
    // order after "[All Media]".
    EXPECT_EQ(
        player->lstAddToPlaylist->Items(),
        (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("road")}));
    EXPECT_EQ(player->lstEditPlayList->Items(),
              (QStringList{QStringLiteral("[All Media]"), QStringLiteral("road"),
                           QStringLiteral("Alpha"), QStringLiteral("beta")}));
}

TEST_F(Browser, SearchIgnoresCaseBlanksAndTheFifteenCharacters) {
    Song(1, "Thunder", "AC/DC");
    Song(2, "Back", "ACDC");
    Song(3, "Rock", "AC-DC");
    Song(4, "Roll", "A.C.D.C.");
    Song(5, "Help", "The Beatles");
    Song(6, "About Beatles Songs", "Someone");
    Song(7, "Beatles Forever", "The Beatles");
    Load();
    // The slash is not ignored: "ac/dc" finds only the artist written with it, and "acdc" finds
    // the three other spellings but not this one.
    Search("ac/dc");
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("1")});
    Search("acdc");
    EXPECT_EQ(Ids(), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    Search("beatles");
    EXPECT_EQ(Ids(), (QStringList{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}));
    EXPECT_EQ(Tracks().at(2), Line(3, "Beatles Forever")); // artist and title: listed once
    EXPECT_EQ(Artists(), (QStringList{QStringLiteral("[All Artists]"), QStringLiteral("Someone"),
                                      QStringLiteral("The Beatles")}));
    EXPECT_TRUE(player->state.insearch);
    // A search of blanks alone lists everything: seven tracks and six artists after "[All
    // Artists]".
    Search("  ");
    EXPECT_EQ(Tracks().size(), 7);
    EXPECT_EQ(Artists().size(), 1 + 6);
    Search("zzz");
    EXPECT_TRUE(Tracks().isEmpty());
    EXPECT_EQ(Artists(), QStringList{QStringLiteral("[All Artists]")});
    // Choosing a playlist ends the search.
    Choose(QStringLiteral("[All Media]"));
    EXPECT_FALSE(player->state.insearch);
}

TEST_F(Browser, SearchIgnoresAccentsAndFindsALoneIgnoredCharacter) {
    Song(1, "Joga", "Björk");
    Song(2, "Hoppípolla", "Sigur Rós");
    Song(3, "Don't Stop", "Someone");
    Song(4, "Track_01", "Other");
    Song(5, "[Live] Intro", "Band");
    Song(6, "Plain", "Nobody");
    Song(7, "Cafe\u0301 Noir", "Decomposed"); // the accent as a character of its own
    Load();
    Search("bjork");
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("1")});
    Search("sigur ros");
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("2")});
    Search("HOPPIPOLLA");
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("2")});
    Search("Björk"); // an accent typed finds the plain spelling too, and itself
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("1")});
    // The typed accented letter matches the title whose accent is stored as a character of its
    // own.
    Search("café");
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("7")});
    // A search of ignored characters only looks for them as typed.
    Search("'");
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("3")});
    Search("_");
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("4")});
    Search(" [ ");
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("5")});
    Search("dont"); // with a letter, they are ignored again
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("3")});
}

TEST_F(Browser, AllArtistsAfterASearchSearchesAgain) {
    Song(1, "Help", "The Beatles");
    Song(2, "Tide", "Northwind");
    Load();
    Search("help");
    // "[All Artists]" during a search runs the search again instead of listing the whole library.
    player->SelectArtist(0);
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("1")});
}

TEST_F(Browser, ActivationMakesTheListedTracksThePlayOrder) {
    // The identities are even, 2 to 20, while titles and paths follow the song's number, so row 2
    // is "Song 3", with identity 6 and path "/m/3.mp3".
    for (int id = 1; id <= 10; ++id)
        folder.AddSong(id * 2, QStringLiteral("Song %1").arg(id), QStringLiteral("A"),
                       QStringLiteral("/m/%1.mp3").arg(id));
    folder.AddSong(40, QStringLiteral("Other"), QStringLiteral("B"), QStringLiteral("/m/o.mp3"));
    Load();
    Search("song");
    ASSERT_EQ(Tracks().size(), 10);
    player->lstTracks->SetListIndex(2);
    player->lstTracks_DblClick();
    // The play order takes the whole list of identities shown, and its position is the row that
    // was chosen.
    EXPECT_EQ(player->state.lstNowPlaying.Items(), Ids());
    EXPECT_EQ(player->state.lstNowPlaying.ListIndex(), 2);
    EXPECT_EQ(player->state.lblNowPlaying, QStringLiteral("6"));
    EXPECT_TRUE(sender.commands.contains(QStringLiteral("open \"/m/3.mp3\" alias song")));
    // The play order stays when the visible list changes.
    Choose(QStringLiteral("[All Media]"));
    EXPECT_EQ(player->state.lstNowPlaying.ListCount(), 10);
}

TEST_F(Browser, DoubleClickWithNothingSelectedDoesNothing) {
    Song(1, "One", "A");
    Load();
    sender.commands.clear();
    // With no row chosen, no command is sent and the play order stays empty.
    player->lstTracks->SetListIndex(-1);
    player->lstTracks_DblClick();
    EXPECT_TRUE(sender.commands.isEmpty());
    EXPECT_EQ(player->state.lstNowPlaying.ListCount(), 0);
}

// The lists of all media share the library's titles rather than copying them (32,767 songs),
// and keep sharing them through a play count written; a title edited changes the library's
// text and leaves the lines listed as they were until the lists are filled again.
TEST_F(Browser, AllMediaSharesTheTitlesWithTheLibraryUntilATitleChanges) {
    Song(1, "Blue River", "Northwind");
    Song(2, "Tide", "Northwind");
    Load();
    RecordSource& songs = player->datSong;
    const int title = songs.FieldIndex(QStringLiteral("Title"));
    const QStringList& shown = player->skin()->cmbTracks->Items();
    // The mini player's titles and the library's title texts are one shared list, not two copies.
    EXPECT_TRUE(shown.isSharedWith(songs.TextsOf(title)));
    songs.MoveFirst();
    songs.Edit();
    songs.SetField(QStringLiteral("playcount"), 3);
    songs.Update();
    // Writing a play count leaves the sharing in place.
    EXPECT_TRUE(shown.isSharedWith(songs.TextsOf(title)));
    songs.Edit();
    songs.SetField(QStringLiteral("Title"), QStringLiteral("Red River"));
    songs.Update();
    // Editing a title changes only the library's text; the lists shown keep the old title until
    // they are filled again.
    EXPECT_EQ(songs.TextAt(0, title), QStringLiteral("Red River"));
    EXPECT_EQ(Tracks(), (QStringList{Line(1, "Blue River"), Line(2, "Tide")}));
    EXPECT_EQ(shown.first(), QStringLiteral("Blue River"));
    Choose(QStringLiteral("[All Media]"));
    // Choosing the playlist again fills the lists from the library and shows the new title.
    EXPECT_EQ(Tracks(), (QStringList{Line(1, "Red River"), Line(2, "Tide")}));
}
