/*
 * Exercises the store over SQLite library files: the shipped library check, the identity rule
 * behind BeginAppend, RecordSource's cursor, edits, deletes and refreshes, the text and number
 * matchers, refusal of unusable files, and the PackedUtf8 container. Each test builds a library in
 * a ProgramFolderFixture and opens RecordSources on its tables through OpenSource. Some tests then
 * change the file behind a source's back, with raw sqlite3 calls or a forked process, to check
 * what a Refresh reads. The calls follow the order the store expects: SetDatabaseName before Open,
 * and AddNew or Edit, then SetField, then Update.
 */
#include "core/Store.h"
#include "core/IdRule.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Appends one playlist by the id rule, as the main window does.
int AppendPlayList(RecordSource& source, QString& counter, const QString& name,
                   ScriptedDialogs& dialogs) {
    // BeginAppend leaves a new record pending with its identity already set and returns that
    // identity; the name is then set and Update commits the record. The counter is passed by
    // reference, and the IdRule tests check what it holds afterwards.
    const int id = BeginAppend(source, counter, QString(), dialogs);
    source.SetField(QStringLiteral("Name"), name);
    source.Update();
    return id;
}

// Opens a RecordSource on one table of a library file in the order the store needs: the table name
// at construction, then the file, then Open. Open runs inside the constructor, so an unusable file
// makes the construction itself throw.
struct OpenSource {
    RecordSource source;
    OpenSource(const QString& table, const QString& path) : source(table) {
        source.SetDatabaseName(path);
        source.Open();
    }
};

// Runs SQL through a separate sqlite3 connection, outside any RecordSource, so a test can change
// the library without the open sources knowing. sqlite3_exec runs every statement of a
// semicolon-separated text, which lets one call insert into two tables.
void ExecSql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

} // namespace

// CheckLibraryFile returns an empty text when it finds no problem and a description otherwise. The
// appended song gets only songid and Title, so playcount must come from the table's default and
// read 0, while artist, never written, reads as empty text.
TEST(ShippedLibrary, HasTheFourTablesAndAPlaycountDefaultOfZero) {
    EXPECT_TRUE(CheckLibraryFile(QStringLiteral(JUKORA_SHIPPED_LIBRARY)).isEmpty());
    ProgramFolderFixture folder;
    OpenSource songs(QStringLiteral("tblSong"), folder.Library());
    songs.source.AddNew();
    songs.source.SetField(QStringLiteral("songid"), 1);
    songs.source.SetField(QStringLiteral("Title"), QStringLiteral("A"));
    songs.source.Update();
    songs.source.MoveFirst();
    EXPECT_EQ(songs.source.Field(QStringLiteral("playcount")), QVariant(0));
    EXPECT_EQ(songs.source.Text(QStringLiteral("artist")), QString()); // never written
}

TEST(IdRule, NumbersFromOneAndReusesTheIdentityOfADeletedLastRecord) {
    ProgramFolderFixture folder;
    ScriptedDialogs dialogs;
    OpenSource lists(QStringLiteral("tblPlayList"), folder.Library());
    QString counter;
    EXPECT_EQ(AppendPlayList(lists.source, counter, QStringLiteral("a"), dialogs), 1);
    EXPECT_EQ(AppendPlayList(lists.source, counter, QStringLiteral("b"), dialogs), 2);
    EXPECT_EQ(AppendPlayList(lists.source, counter, QStringLiteral("c"), dialogs), 3);
    // MoveLast puts the cursor on record 3, so Delete removes the highest identity rather than an
    // earlier one.
    lists.source.MoveLast();
    lists.source.Delete();
    // The last record is now 2, so 3 is handed out again.
    EXPECT_EQ(AppendPlayList(lists.source, counter, QStringLiteral("d"), dialogs), 3);
    // The counter holds the text of the identity handed out last, here the reused 3.
    EXPECT_EQ(counter, QStringLiteral("3"));
}

TEST(IdRule, CounterContinuesOverAnEmptiedTable) {
    ProgramFolderFixture folder;
    ScriptedDialogs dialogs;
    OpenSource lists(QStringLiteral("tblPlayList"), folder.Library());
    QString counter;
    AppendPlayList(lists.source, counter, QStringLiteral("a"), dialogs);
    AppendPlayList(lists.source, counter, QStringLiteral("b"), dialogs);
    // Deleting inside the scan works because Delete leaves the cursor on the gap and MoveNext goes
    // on to the next record.
    for (lists.source.MoveFirst(); !lists.source.Eof(); lists.source.MoveNext())
        lists.source.Delete();
    EXPECT_EQ(lists.source.RecordCount(), 0);
    // With no record left, the counter decides: it holds "2" after a and b, so the next identity
    // is 3, not 1.
    EXPECT_EQ(AppendPlayList(lists.source, counter, QStringLiteral("c"), dialogs), 3);
    // One counter serves two sequences: an empty table takes over where the other left off.
    OpenSource tracks(QStringLiteral("tblPlayListTracks"), folder.Library());
    // tblPlayListTracks is empty too, so the counter's "3" gives 4.
    EXPECT_EQ(BeginAppend(tracks.source, counter, QString(), dialogs), 4);
}

TEST(IdRule, RefusesAnIdentityAbove32767WithAMessage) {
    ProgramFolderFixture folder;
    ScriptedDialogs dialogs;
    // Song 32767 is the last record, so the next identity would be 32768, one past the largest the
    // store accepts.
    folder.AddSong(32767, QStringLiteral("Last"), QStringLiteral("A"), QStringLiteral("/x.mp3"));
    OpenSource songs(QStringLiteral("tblSong"), folder.Library());
    // The counter starts as a label text, not a number; after the refusal it holds "32767".
    QString counter = QStringLiteral("Song ID");
    try {
        // BeginAppend must throw IdentityRange here; the FAIL line is reached only if it returns.
        BeginAppend(songs.source, counter, QStringLiteral("Song ID"), dialogs);
        FAIL() << "an identity above 32767 was handed out";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::IdentityRange);
    }
    // Exactly one message is shown, its title and text naming the full library, and no append is
    // left pending after the refusal.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Jukora - Library full"));
    EXPECT_TRUE(dialogs.shown[0].prompt.contains(QStringLiteral("32767 songs")));
    EXPECT_FALSE(songs.source.HasPending());
    EXPECT_EQ(counter, QStringLiteral("32767"));
    // The store itself refuses it too.
    songs.source.AddNew();
    songs.source.SetField(QStringLiteral("songid"), 32768);
    EXPECT_THROW(songs.source.Update(), StoreError);
    // After the failed Update, a Refresh from the file still finds one record, so the refused row
    // never reached the file.
    songs.source.Refresh();
    EXPECT_EQ(songs.source.RecordCount(), 1);
}

// Two sources on one table each hold their own set, read at Open. The append through add is in
// add's set and in the file, but main still counts 0 and sits at Eof until its Refresh reads the
// file again.
TEST(RecordSource, AppendsThroughOneSourceShowOnlyAfterRefreshOfAnother) {
    ProgramFolderFixture folder;
    ScriptedDialogs dialogs;
    OpenSource main(QStringLiteral("tblSong"), folder.Library());
    OpenSource add(QStringLiteral("tblSong"), folder.Library());
    QString counter = QStringLiteral("Song ID");
    BeginAppend(add.source, counter, QStringLiteral("Song ID"), dialogs);
    add.source.Update();
    EXPECT_EQ(add.source.RecordCount(), 1);
    EXPECT_EQ(main.source.RecordCount(), 0);
    EXPECT_TRUE(main.source.Eof());
    main.source.Refresh();
    EXPECT_EQ(main.source.RecordCount(), 1);
}

// A refresh may keep the set it holds only when the file is unchanged; every kind of change
// must still be read: another process's commit, another source's edit, and this source's own
// append, which a new read puts in identity order.
TEST(RecordSource, RefreshReadsEveryChangeAndKeepsAnUnchangedSet) {
    ProgramFolderFixture folder;
    folder.AddSong(5, QStringLiteral("Five"), QStringLiteral("A"), QStringLiteral("/m/5.mp3"));
    OpenSource songs(QStringLiteral("tblSong"), folder.Library());
    songs.source.MoveLast();
    songs.source.Refresh();
    EXPECT_EQ(songs.source.RecordCount(), 1);
    EXPECT_FALSE(songs.source.Eof()); // back on the first record, as after a read
    EXPECT_EQ(songs.source.Text(QStringLiteral("Title")), QStringLiteral("Five"));

    // A change written by another connection must show after Refresh, even though the set keeps
    // the same size.
    ExecSql(folder.Library(), "UPDATE tblSong SET Title = 'Changed' WHERE songid = 5");
    songs.source.Refresh();
    EXPECT_EQ(songs.source.Text(QStringLiteral("Title")), QStringLiteral("Changed"));

    // A second RecordSource edits through its own connection; the first sees the new playcount
    // only after its Refresh.
    OpenSource other(QStringLiteral("tblSong"), folder.Library());
    other.source.MoveFirst();
    other.source.Edit();
    other.source.SetField(QStringLiteral("playcount"), 7);
    other.source.Update();
    songs.source.Refresh();
    EXPECT_EQ(songs.source.Number(QStringLiteral("playcount")), 7);

    // Worked order: the set is [5] and the append puts 2 after it as [5, 2]; the Refresh reads the
    // file anew in identity order as [2, 5] and sits on the first record, so songid reads 2.
    songs.source.AddNew();
    songs.source.SetField(QStringLiteral("songid"), 2);
    songs.source.Update();
    songs.source.Refresh();
    ASSERT_EQ(songs.source.RecordCount(), 2);
    EXPECT_EQ(songs.source.Number(QStringLiteral("songid")), 2);

    // Another process commits between two refreshes with nothing else going on.
    songs.source.Refresh();
    // The child deletes through its own sqlite3 connection and leaves with _exit, which skips the
    // atexit handlers and test cleanup it copied from the parent; its exit code is 0 only when the
    // delete succeeded.
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(folder.Library().toUtf8().constData(), &db);
        _exit(sqlite3_exec(db, "DELETE FROM tblSong WHERE songid = 2", nullptr, nullptr, nullptr) ==
                      SQLITE_OK
                  ? 0
                  : 1);
    }
    int status = 0;
    // Waiting for the child makes sure its delete is committed before the Refresh.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    songs.source.Refresh();
    EXPECT_EQ(songs.source.RecordCount(), 1);
}

// The set keeps each record's fields together and in their places through every kind of change,
// and the identity lookup follows the positions.
TEST(RecordSource, FieldsStayWithTheirRecordThroughAppendsEditsDeletesAndWholeTableWrites) {
    ProgramFolderFixture folder;
    folder.AddSong(3, QStringLiteral("Three"), QStringLiteral("C"), QStringLiteral("/m/3.mp3"));
    folder.AddSong(7, QStringLiteral("Seven"), QStringLiteral("G"), QStringLiteral("/m/7.mp3"));
    // 5000000000 is above the 32-bit int maximum of 2147483647, so the test can check that the
    // value is read back without being cut.
    ExecSql(folder.Library(), "INSERT INTO tblSong (songid, Title, playcount) "
                              "VALUES (9, 'Nine', 5000000000)");
    OpenSource songs(QStringLiteral("tblSong"), folder.Library());
    RecordSource& s = songs.source;
    // Field indexes are looked up once and then used for reads by position, which address a record
    // of the set directly instead of through the cursor.
    const int title = s.FieldIndex(QStringLiteral("Title"));
    const int path = s.FieldIndex(QStringLiteral("filepath"));
    const int plays = s.FieldIndex(QStringLiteral("playcount"));
    // Read in identity order, the set is 3, 7, 9, so position 2 holds song 9.
    EXPECT_EQ(s.AtPosition(2, plays).toLongLong(), 5000000000); // beyond an int: kept whole
    s.AddNew(); // appended after the set, out of identity order
    s.SetField(QStringLiteral("songid"), 1);
    s.SetField(QStringLiteral("Title"), QStringLiteral("One"));
    s.Update();
    // The set is now 3, 7, 9, 1: the new record is at position 3 and PositionsOf maps identity 1
    // there, while identity 2, never present, maps to no position.
    ASSERT_EQ(s.RecordCount(), 4);
    EXPECT_EQ(s.TextAt(3, title), QStringLiteral("One"));
    ASSERT_EQ(s.PositionsOf(1).size(), 1u);
    EXPECT_EQ(s.PositionsOf(1)[0], 3);
    EXPECT_TRUE(s.PositionsOf(2).empty());

    s.MoveFirst(); // 3: deleted, so that every later record moves up one place
    s.Delete();
    s.MoveNext(); // 7
    s.Edit();
    s.SetField(QStringLiteral("filepath"), QStringLiteral("/m/seven.mp3"));
    s.Update();
    // After 3 is deleted, 7 is at 0, 9 at 1 and 1 at 2; the reads below check these places,
    // PositionsOf(1) now giving 2 and identity 3 giving none.
    EXPECT_EQ(s.AtPosition(0, path).toString(), QStringLiteral("/m/seven.mp3"));
    EXPECT_THROW(s.TextAt(0, path), StoreError); // kept as UTF-8, read through AtPosition
    // NumberAt on a text field throws rather than converting the text.
    EXPECT_THROW(s.NumberAt(0, title), StoreError);
    EXPECT_EQ(s.TextAt(0, title), QStringLiteral("Seven"));
    EXPECT_EQ(s.TextAt(1, title), QStringLiteral("Nine"));
    EXPECT_EQ(s.PositionsOf(1)[0], 2);
    EXPECT_TRUE(s.PositionsOf(3).empty());
    // IdentityText gives the identity of the record at a position as text.
    EXPECT_EQ(s.IdentityText(1), QStringLiteral("9"));

    // Artists are kept once for all their records: editing one record's leaves the others'.
    const int artist = s.FieldIndex(QStringLiteral("artist"));
    // Songs 7 and 9 are both given the artist One, and then only song 7 is changed to Other; song
    // 9 must keep One.
    s.MoveFirst();
    s.Edit();
    s.SetField(QStringLiteral("artist"), QStringLiteral("One"));
    s.Update();
    s.MoveNext();
    s.Edit();
    s.SetField(QStringLiteral("artist"), QStringLiteral("One"));
    s.Update();
    s.MoveFirst();
    s.Edit();
    s.SetField(QStringLiteral("artist"), QStringLiteral("Other"));
    s.Update();
    EXPECT_EQ(s.TextAt(0, artist), QStringLiteral("Other"));
    EXPECT_EQ(s.TextAt(1, artist), QStringLiteral("One"));
    OpenSource again(QStringLiteral("tblSong"), folder.Library()); // read anew, in identity order
    // The fresh source checks the file as well as the set; positions are found by identity because
    // its order differs from that of s.
    EXPECT_EQ(again.source.TextAt(again.source.PositionsOf(7)[0], artist), QStringLiteral("Other"));
    EXPECT_EQ(again.source.TextAt(again.source.PositionsOf(9)[0], artist), QStringLiteral("One"));
    EXPECT_EQ(again.source.TextAt(again.source.PositionsOf(1)[0], artist), QString());

    // SetFieldOfAll writes one value into every record of the set, first a number and then an
    // artist text; the title check afterwards shows that the other fields stay in place.
    s.SetFieldOfAll(QStringLiteral("playcount"), 2);
    s.SetFieldOfAll(QStringLiteral("artist"), QStringLiteral("All"));
    for (int position = 0; position < s.RecordCount(); ++position) {
        EXPECT_EQ(s.NumberAt(position, plays), 2);
        EXPECT_EQ(s.AtPosition(position, s.FieldIndex(QStringLiteral("artist"))).toString(),
                  QStringLiteral("All"));
    }
    EXPECT_EQ(s.TextAt(2, title), QStringLiteral("One"));
}

// A refresh that cannot read the table fails and leaves the set as it was.
TEST(RecordSource, AFailedRefreshKeepsTheSet) {
    ProgramFolderFixture folder;
    folder.FillSongs(3);
    OpenSource songs(QStringLiteral("tblSong"), folder.Library());
    // Renaming the table under the open source makes the next read of it fail.
    ExecSql(folder.Library(), "ALTER TABLE tblSong RENAME TO tblGone");
    EXPECT_THROW(songs.source.Refresh(), StoreError);
    // The set is still the one read before: three records, the third titled Title 3.
    ASSERT_EQ(songs.source.RecordCount(), 3);
    EXPECT_EQ(songs.source.TextAt(2, songs.source.FieldIndex(QStringLiteral("Title"))),
              QStringLiteral("Title 3"));
}

TEST(RecordSource, EmptySetFailsWithNoCurrentRecord) {
    ProgramFolderFixture folder;
    OpenSource songs(QStringLiteral("tblSong"), folder.Library());
    EXPECT_TRUE(songs.source.Eof());
    // Loops over pointers to the two member functions, so each one is checked to throw
    // NoCurrentRecord on an empty set.
    for (auto move : {&RecordSource::MoveFirst, &RecordSource::MoveLast}) {
        try {
            (songs.source.*move)();
            FAIL();
        } catch (const StoreError& e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::NoCurrentRecord);
        }
    }
    // Reading a field with no current record throws as well.
    EXPECT_THROW(songs.source.Field(QStringLiteral("Title")), StoreError);
}

TEST(RecordSource, DeleteLeavesTheCursorOnTheGapAndMoveNextGoesOn) {
    ProgramFolderFixture folder;
    folder.FillSongs(4);
    OpenSource songs(QStringLiteral("tblSong"), folder.Library());
    songs.source.MoveFirst();
    songs.source.MoveNext(); // on 2
    songs.source.Delete();
    // After Delete, the cursor stays on the removed record's place: reading a field throws, yet it
    // is not at Eof, so the next MoveNext lands on 3 rather than skipping it.
    EXPECT_THROW(songs.source.Field(QStringLiteral("songid")), StoreError);
    EXPECT_FALSE(songs.source.Eof());
    songs.source.MoveNext();
    EXPECT_EQ(songs.source.Number(QStringLiteral("songid")), 3);
    // A scan that deletes every match visits every record once.
    int visited = 0;
    // Records 1, 3 and 4 remain; each pass deletes the current record and MoveNext steps past the
    // gap, which gives three visits.
    for (songs.source.MoveFirst(); !songs.source.Eof(); songs.source.MoveNext()) {
        ++visited;
        songs.source.Delete();
    }
    EXPECT_EQ(visited, 3);
    // A new source reads the file, which shows that every delete was committed.
    OpenSource fresh(QStringLiteral("tblSong"), folder.Library());
    EXPECT_EQ(fresh.source.RecordCount(), 0);
}

TEST(RecordSource, EditWritesThroughAndMovingDropsAPendingEdit) {
    ProgramFolderFixture folder;
    folder.FillSongs(2);
    OpenSource songs(QStringLiteral("tblSong"), folder.Library());
    // The Update after Edit writes the new playcount to the file at once, as the fresh source
    // below checks.
    songs.source.MoveFirst();
    songs.source.Edit();
    songs.source.SetField(QStringLiteral("playcount"), 5);
    songs.source.Update();
    songs.source.MoveNext();
    songs.source.Edit();
    songs.source.SetField(QStringLiteral("Title"), QStringLiteral("dropped"));
    songs.source.MoveFirst(); // drops the pending edit
    // With the edit dropped, nothing is pending, so Update throws.
    EXPECT_THROW(songs.source.Update(), StoreError);
    OpenSource fresh(QStringLiteral("tblSong"), folder.Library());
    fresh.source.MoveFirst();
    EXPECT_EQ(fresh.source.Number(QStringLiteral("playcount")), 5);
    fresh.source.MoveNext();
    EXPECT_EQ(fresh.source.Text(QStringLiteral("Title")), QStringLiteral("Title 2"));
}

TEST(RecordSource, FieldsWithoutValueReadAsEmptyTextOrZero) {
    ProgramFolderFixture folder;
    // The song row has NULL text fields, and the tracks row sets only TrackID, which leaves songid
    // without a value.
    ExecSql(folder.Library(), "INSERT INTO tblSong (songid, Title, artist, filepath, playcount) "
                              "VALUES (1, NULL, NULL, NULL, 3);"
                              "INSERT INTO tblPlayListTracks (TrackID) VALUES (1);");
    OpenSource songs(QStringLiteral("tblSong"), folder.Library());
    songs.source.MoveFirst();
    EXPECT_EQ(songs.source.Text(QStringLiteral("Title")), QString());
    EXPECT_EQ(songs.source.Text(QStringLiteral("ARTIST")), QString()); // names ignore case
    OpenSource tracks(QStringLiteral("tblPlayListTracks"), folder.Library());
    tracks.source.MoveFirst();
    // A number field without a value reads 0.
    EXPECT_EQ(tracks.source.Number(QStringLiteral("songid")), 0);
}

TEST(Matching, ByTextTrimsBlanksAndKeepsCaseByNumberComparesValues) {
    // Blanks at either end are trimmed and case is kept.
    EXPECT_TRUE(MatchesText(QStringLiteral("Blue River  "), QStringLiteral("Blue River")));
    // A number is compared by its text form after trimming, so " 7 " matches 7 but "007" does not.
    EXPECT_TRUE(MatchesText(QVariant(7), QStringLiteral(" 7 ")));
    EXPECT_FALSE(MatchesText(QVariant(7), QStringLiteral("007")));
    EXPECT_FALSE(MatchesText(QStringLiteral("blue river"), QStringLiteral("Blue River")));
    EXPECT_TRUE(MatchesText(QStringLiteral("\tx"), QStringLiteral("\tx"))); // only blanks trim
    EXPECT_FALSE(MatchesText(QStringLiteral("\tx"), QStringLiteral("x")));
    // MatchesNumber compares values; text that is no number does not match, not even 0.
    EXPECT_TRUE(MatchesNumber(QVariant(12), 12));
    EXPECT_FALSE(MatchesNumber(QStringLiteral("abc"), 0));
}

TEST(RecordSource, UpdateIsCommittedWhenTheProgramIsKilledRightAfter) {
    ProgramFolderFixture folder;
    folder.FillSongs(1);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child edits and updates, then kills itself with SIGKILL, which cannot be caught, so no
    // destructor or close runs after Update returns.
    if (child == 0) {
        RecordSource songs(QStringLiteral("tblSong"));
        songs.SetDatabaseName(folder.Library());
        songs.Open();
        songs.MoveFirst();
        songs.Edit();
        songs.SetField(QStringLiteral("playcount"), 41);
        songs.Update();
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The parent checks that the child died by a signal before reading the file through a fresh
    // source.
    ASSERT_TRUE(WIFSIGNALED(status));
    OpenSource fresh(QStringLiteral("tblSong"), folder.Library());
    fresh.source.MoveFirst();
    // 41 is in the file only if Update committed before it returned.
    EXPECT_EQ(fresh.source.Number(QStringLiteral("playcount")), 41);
}

TEST(RecordSource, WaitsForAnotherWriterInsteadOfFailingOnALockedFile) {
    ProgramFolderFixture folder;
    folder.FillSongs(1);
    OpenSource songs(QStringLiteral("tblSong"), folder.Library());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(folder.Library().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE on a second connection takes the write lock and holds it until the thread
    // commits 300 ms later.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    songs.source.MoveFirst();
    songs.source.Edit();
    songs.source.SetField(QStringLiteral("playcount"), 2);
    // Update is expected to wait for the lock to be released instead of throwing.
    EXPECT_NO_THROW(songs.source.Update());
    // The thread uses other, so it is joined before that connection is closed.
    release.join();
    sqlite3_close(other);
}

class UnusableLibrary : public testing::Test {
protected:
    ProgramFolderFixture folder;
    // Checks a broken library on both paths. CheckLibraryFile's text must name the problem,
    // matched without case, and Open must throw Unusable with the file path in its message. The
    // file's bytes must be the same afterwards, so neither path writes to it.
    void ExpectRefusedAndUntouched(const char* what) {
        const QByteArray before = ReadBytes(folder.Library());
        const QString problem = CheckLibraryFile(folder.Library());
        EXPECT_TRUE(problem.contains(QLatin1String(what), Qt::CaseInsensitive))
            << problem.toStdString();
        RecordSource songs(QStringLiteral("tblSong"));
        songs.SetDatabaseName(folder.Library());
        try {
            songs.Open();
            FAIL() << "an unusable library was opened";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::Unusable);
            EXPECT_TRUE(e.message().contains(folder.Library()));
        }
        EXPECT_EQ(ReadBytes(folder.Library()), before);
    }
};

TEST_F(UnusableLibrary, NotASqliteFile) {
    // The library is replaced by 4500 bytes of repeated text that is no SQLite database.
    QFile::remove(folder.Library());
    QFile file(folder.Library());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("Standard Jet DB").repeated(300));
    file.close();
    ExpectRefusedAndUntouched("not a library");
}

TEST_F(UnusableLibrary, DamagedPages) {
    // 2000 songs make the file span many 4096-byte blocks.
    folder.FillSongs(2000);
    QFile file(folder.Library());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A file of more than two blocks guarantees that the loop below writes at least once.
    ASSERT_GT(file.size(), 8192);
    // Overwrites 64 bytes at the start of every third block, starting with the second; for a file
    // of 20000 bytes that is offsets 4096 and 16384, as 28672 is past the end.
    for (qint64 page = 1; page * 4096 < file.size(); page += 3) { // headers of many pages
        file.seek(page * 4096);
        file.write(QByteArray(64, '\xFF'));
    }
    file.close();
    ExpectRefusedAndUntouched("damaged");
}

// With tblFolder dropped, the check must name the missing table.
TEST_F(UnusableLibrary, MissingTable) {
    ExecSql(folder.Library(), "DROP TABLE tblFolder");
    ExpectRefusedAndUntouched("tblFolder is missing");
}

TEST_F(UnusableLibrary, MissingField) {
    ExecSql(folder.Library(), "ALTER TABLE tblSong DROP COLUMN filepath");
    ExpectRefusedAndUntouched("filepath of the table tblSong");
}

// Only read permissions are left, so the file cannot be written.
TEST_F(UnusableLibrary, ReadOnlyFile) {
    QFile::setPermissions(folder.Library(), QFile::ReadOwner | QFile::ReadGroup);
    ExpectRefusedAndUntouched("read-only");
}

// Packed texts keep each entry's text through replacements, erasures and the compactions they
// bring, and an entry never seen reads as empty.
TEST(PackedUtf8, KeepsEveryTextThroughReplacementsErasuresAndCompaction) {
    PackedUtf8 texts;
    std::vector<QByteArray> expected;
    // Each entry is appended by growing the container and then setting it; the texts include a
    // non-ASCII letter, so they hold multi-byte UTF-8.
    for (int i = 0; i < 300; ++i) {
        texts.resize(texts.size() + 1);
        expected.push_back(QByteArray("/music/Ä song ") + QByteArray::number(i));
        texts.Set(texts.size() - 1, expected.back());
    }
    for (int round = 0; round < 40; ++round) // replacements leave far more unused than used
        for (size_t i = 0; i < expected.size(); i += 3) {
            expected[i] = QByteArray("replaced ") + QByteArray::number(round * 1000 + int(i));
            texts.Set(i, expected[i]);
        }
    // Erase(10, 5) removes entries 10 to 14, mirrored on expected, and every later entry moves
    // down five places.
    texts.Erase(10, 5);
    expected.erase(expected.begin() + 10, expected.begin() + 15);
    // A new entry is added but never set, so it must read as empty.
    texts.resize(texts.size() + 1);
    expected.emplace_back();
    // The compaction runs after all the changes, and then every entry is compared with its
    // expected text.
    texts.Squeeze();
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(texts.At(i), expected[i]) << i;
}
