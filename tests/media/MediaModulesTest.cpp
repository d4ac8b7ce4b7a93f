// The exact command strings of each media operation, checked with a recording sender.
#include "media/MediaModules.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Fixture that joins a RecordingSender and ScriptedDialogs, so each test can set canned replies by
// exact command text and then check the commands sent, in order, and any dialogs shown.
class Modules : public testing::Test {
protected:
    // Keeps every dialog shown, with its title and prompt. Tags reads them back.
    ScriptedDialogs dialogs;
    // Holds the commands in the order they were sent, canned replies keyed by exact command text,
    // and failure codes keyed by command.
    RecordingSender sender;
    // Declared after the sender and dialogs, so both are built before the context that refers to
    // them.
    MediaContext media{sender, dialogs, QString()};

    // A second call with the same command replaces the earlier answer. Tests rely on this to
    // change a status between two operations.
    void Reply(const char* command, const char* reply) {
        sender.replies[QLatin1String(command)] = QLatin1String(reply);
    }
    // Turns the shown dialogs into one list in display order. A dialog whose title is " Error"
    // (with the leading blank) becomes "Error:" plus its prompt, so an error and its tag compare
    // as plain strings, for example {"Error:Overflow", "AGH 30"}.
    QStringList Tags() const {
        QStringList tags;
        for (const auto& shown : dialogs.shown)
            tags << (shown.title == QLatin1String(" Error")
                         ? QStringLiteral("Error:") + shown.prompt
                         : shown.prompt);
        return tags;
    }
};

// The exact status query for the song position, compared against the recorded commands.
const QString kPosition = QStringLiteral("status song position");
const QString kLength = QStringLiteral("status song length");

} // namespace

// The leading number may follow blanks and a sign, and may carry a fraction and an exponent.
// Trailing text is ignored. Text without leading digits reads as 0. 2147483647 still passes, while
// 99999999999 throws std::overflow_error.
TEST(ReplyAsNumber, ReadsTheLeadingNumberAndRoundsHalvesToEven) {
    EXPECT_EQ(ReplyAsNumber(QStringLiteral("183000")), 183000);
    EXPECT_EQ(ReplyAsNumber(QStringLiteral("  42 frames")), 42);
    EXPECT_EQ(ReplyAsNumber(QStringLiteral("-123456789")), -123456789);
    EXPECT_EQ(ReplyAsNumber(QStringLiteral("+0007")), 7);
    EXPECT_EQ(ReplyAsNumber(QStringLiteral("2147483647")), 2147483647);
    // Halves round to even on both signs: 2.5 gives 2, 3.5 gives 4, and -7.5 gives -8.
    EXPECT_EQ(ReplyAsNumber(QStringLiteral("2.5")), 2);
    EXPECT_EQ(ReplyAsNumber(QStringLiteral("3.5")), 4);
    EXPECT_EQ(ReplyAsNumber(QStringLiteral("-7.5x")), -8);
    EXPECT_EQ(ReplyAsNumber(QStringLiteral("1e3")), 1000);
    // An exponent marker with no digits after it is dropped, leaving 12.
    EXPECT_EQ(ReplyAsNumber(QStringLiteral("12e")), 12);
    EXPECT_EQ(ReplyAsNumber(QString()), 0);
    EXPECT_EQ(ReplyAsNumber(QStringLiteral("playing")), 0);
    // No hexadecimal prefix is read: only the leading 0 counts, so the result is 0, not 16.
    EXPECT_EQ(ReplyAsNumber(QStringLiteral("0x10")), 0);
    EXPECT_EQ(ReplyAsNumber(QStringLiteral(".")), 0);
    EXPECT_THROW(ReplyAsNumber(QStringLiteral("99999999999")), std::overflow_error);
}

// OpenAndPlaySong trims the blanks around SongFile, wraps it in double quotes, and stores the
// quoted form back in SongFile. It sends close, open and play on the alias song, in that order.
TEST_F(Modules, OpenAndPlaySongQuotesTheTrimmedPath) {
    media.SongFile = QStringLiteral("  /music/My Song.mp3 ");
    MP3::OpenAndPlaySong(media);
    EXPECT_EQ(sender.commands,
              (QStringList{QStringLiteral("close song"),
                           QStringLiteral("open \"/music/My Song.mp3\" alias song"),
                           QStringLiteral("play song")}));
    EXPECT_EQ(media.SongFile, QStringLiteral("\"/music/My Song.mp3\""));
}

// The time format is set to milliseconds before the position query. 59999 ms truncates to 59 s and
// shows as "0:59", not "1:00".
TEST_F(Modules, PositionIsReadInMillisecondsAndTruncatedToSeconds) {
    Reply("status song position", "59999");
    EXPECT_EQ(MP3::SongPositionMs(media), 59999);
    EXPECT_EQ(MP3::SongPositionSecs(media), 59);
    EXPECT_EQ(MP3::SongPositionText(media), QStringLiteral("0:59"));
    EXPECT_EQ(sender.commands.first(), QStringLiteral("set song time format milliseconds"));
    EXPECT_EQ(sender.commands.at(1), kPosition);
    // Minutes here are not carried into hours: 4500000 ms is 4500 s, which shows as "75:00". An
    // empty reply reads as 0 and gives "0:00".
    for (const auto& [ms, text] : {std::pair{"60000", "1:00"},
                                   {"185000", "3:05"},
                                   {"4500000", "75:00"},
                                   {"7000", "0:07"},
                                   {"", "0:00"}}) {
        Reply("status song position", ms);
        EXPECT_EQ(MP3::SongPositionText(media), QLatin1String(text)) << ms;
    }
}

// With the same 59500 ms, the length rounds to 60 s and shows as "1:00", while the position
// truncates to 59 s and shows as "0:59". The length sets its format with the word "ms", not
// "milliseconds".
TEST_F(Modules, LengthTextRoundsWhilePositionTextTruncates) {
    Reply("status song length", "59500");
    Reply("status song position", "59500");
    EXPECT_EQ(video::SongLengthText(media), QStringLiteral("1:00"));
    EXPECT_EQ(MP3::SongPositionText(media), QStringLiteral("0:59"));
    EXPECT_TRUE(sender.commands.contains(QStringLiteral("set song time format ms")));
    // 183000 ms is 183 s, which is 3 minutes and 3 seconds, giving "3:03".
    Reply("status song length", "183000");
    EXPECT_EQ(video::SongLengthSecs(media), 183);
    EXPECT_EQ(video::SongLengthText(media), QStringLiteral("3:03"));
}

// Under an hour the form is m:ss. From an hour on it is h:m:ss with the minutes unpadded, so
// 3725000 ms (3725 s) gives "1:2:05". Halves round to even: 1500 ms and 2500 ms both give 2 s.
TEST_F(Modules, FormatDurationCases) {
    for (const auto& [ms, text] : {std::pair{0, "0:00"},
                                   {65000, "1:05"},
                                   {3725000, "1:2:05"},
                                   {1500, "0:02"},
                                   {2500, "0:02"},
                                   {600000, "10:00"},
                                   {3600000, "1:0:00"}}) {
        EXPECT_EQ(video::FormatDuration(media, ms), QLatin1String(text)) << ms;
    }
    // None of these inputs shows a dialog.
    EXPECT_TRUE(dialogs.shown.empty());
}

// In these cases SongFinished is true exactly when the position has reached a nonzero length. One
// millisecond short is not finished, and equal zeros never count as finished.
TEST_F(Modules, SongFinishedAtItsLastSampleAndNeverAtZero) {
    Reply("status song position", "182899"); // the last whole second, not yet the end
    Reply("status song length", "182900");
    EXPECT_FALSE(MP3::SongFinished(media));
    Reply("status song position", "182900");
    EXPECT_TRUE(MP3::SongFinished(media));
    Reply("status song position", "600"); // shorter than a second: it ends too
    Reply("status song length", "600");
    EXPECT_TRUE(MP3::SongFinished(media));
    Reply("status song position", "0");
    Reply("status song length", "0");
    EXPECT_FALSE(MP3::SongFinished(media));
    // With no canned replies the queries return no number. That reads as 0, so the song is not
    // finished and its length text is "0:00".
    sender.replies.clear(); // nothing open
    EXPECT_FALSE(MP3::SongFinished(media));
    EXPECT_EQ(video::SongLengthText(media), QStringLiteral("0:00"));
}

// 2147484 s times 1000 is 2147484000 ms, which is above 2147483647. PlaySongFrom therefore shows
// the Overflow error with tag "AGH 30" and sends nothing. Values in range are sent as seconds
// times 1000, so 90 becomes 90000.
TEST_F(Modules, PlaySongFromOverflowShowsTheTagAndSendsNothing) {
    MP3::PlaySongFrom(media, 2147484);
    EXPECT_TRUE(sender.commands.isEmpty());
    EXPECT_EQ(Tags(), (QStringList{QStringLiteral("Error:Overflow"), QStringLiteral("AGH 30")}));
    MP3::PlaySongFrom(media, 0);
    MP3::PlaySongFrom(media, 90);
    EXPECT_EQ(sender.commands, (QStringList{QStringLiteral("play song from 0"),
                                            QStringLiteral("play song from 90000")}));
}

// The overflow inside ReplyAsNumber is shown once, with tag "AGH 27", and SongPositionSecs then
// returns 0 instead of passing the exception on.
TEST_F(Modules, AnInnerFailureReportsItsOwnTagAndTheOuterGoesOnWithZero) {
    Reply("status song position", "99999999999");
    EXPECT_EQ(MP3::SongPositionSecs(media), 0);
    EXPECT_EQ(Tags(), (QStringList{QStringLiteral("Error:Overflow"), QStringLiteral("AGH 27")}));
}

// Song speed and volume go out unscaled (1500 and 1017). Each transport call sends one fixed
// command, in call order.
TEST_F(Modules, TransportSpeedAndVolumeCommands) {
    MP3::SetSongSpeed(media, 1500);
    MP3::SetSongVolume(media, 1017);
    video::PauseSong(media);
    video::ResumeSong(media);
    video::StopSong(media);
    video::CloseAllDevices(media);
    EXPECT_EQ(sender.commands,
              (QStringList{QStringLiteral("set song speed 1500"),
                           QStringLiteral("setaudio song volume to 1017"),
                           QStringLiteral("pause song"), QStringLiteral("resume song"),
                           QStringLiteral("stop song"), QStringLiteral("close all")}));
}

// A failure code registered for an exact command makes that send fail, and the operation then
// returns "error 263" instead of "Success". Device commands use capitalized words such as "Close"
// and "Pause", and the failure matches on that exact text.
TEST_F(Modules, DeviceActingOperationsReturnSuccessOrTheErrorText) {
    sender.failures[QStringLiteral("Close movie0")] = 263;
    EXPECT_EQ(video::CloseDevice(media, QStringLiteral("movie0")), QStringLiteral("error 263"));
    EXPECT_EQ(video::PauseDevice(media, QStringLiteral("movie0")), QStringLiteral("Success"));
    video::StopDevice(media, QStringLiteral("movie0"));
    video::ResumeDevice(media, QStringLiteral("movie0"));
    video::CloseAllAliases(media);
    EXPECT_EQ(sender.commands,
              (QStringList{QStringLiteral("Close movie0"), QStringLiteral("Pause movie0"),
                           QStringLiteral("Stop movie0"), QStringLiteral("Resume movie0"),
                           QStringLiteral("Close All")}));
}

// The command is padded with trailing blanks to exactly 255 characters. Trimmed, it is the open
// line with the parent handle 4242 and style 1073741824.
TEST_F(Modules, OpenDevicePadsToAFieldOf255CharactersAndNeverCuts) {
    video::OpenDevice(media, 4242, QStringLiteral("movie0"), QStringLiteral("/v/a b.mpg"),
                      QStringLiteral("MPEGVideo"));
    const QString expected =
        QStringLiteral("open \"/v/a b.mpg\" type MPEGVideo Alias movie0 parent "
                       "4242 Style 1073741824");
    ASSERT_EQ(sender.commands.size(), 1);
    EXPECT_EQ(sender.commands[0].size(), 255);
    EXPECT_EQ(sender.commands[0].trimmed(), expected);
    sender.commands.clear();
    // A path of 305 characters pushes the command past 255, so it must go out whole and unpadded.
    const QString longPath =
        QLatin1Char('/') + QString(300, QLatin1Char('x')) + QStringLiteral(".avi");
    video::OpenDevice(media, 1, QStringLiteral("movie0"), longPath, QStringLiteral("AviVideo"));
    // A longer command is sent whole: a cut path would name another file, or none.
    EXPECT_TRUE(sender.commands[0].startsWith(QStringLiteral("open \"") + longPath +
                                              QStringLiteral("\" type AviVideo")));
}

// With both bounds empty, PlayDevice sets the frame format, asks for the length, and plays from 0
// to that length (2500). The play command is padded to 128 characters.
TEST_F(Modules, PlayDeviceFillsEmptyBoundsAndUsesAFieldOf128Characters) {
    Reply("status movie0 length", "2500");
    video::PlayDevice(media, QStringLiteral("movie0"), QString(), QString());
    EXPECT_EQ(sender.commands.at(0), QStringLiteral("set movie0 time format frames"));
    EXPECT_EQ(sender.commands.at(1), QStringLiteral("status movie0 length"));
    EXPECT_EQ(sender.commands.at(2), FixedField(QStringLiteral("play movie0 from 0 to 2500"), 128));
    EXPECT_EQ(sender.commands.at(2).size(), 128);
}

// A refused length or position query gives -1. Percent played and frame rate, which depend on
// those queries, also give -1.
TEST_F(Modules, DeviceQueriesGiveMinusOneWhenRefused) {
    sender.failures[QStringLiteral("status movie0 length")] = 263;
    sender.failures[QStringLiteral("status movie0 position")] = 263;
    EXPECT_EQ(video::DeviceLengthFrames(media, QStringLiteral("movie0")), -1);
    EXPECT_EQ(video::DevicePosition(media, QStringLiteral("movie0")), -1);
    EXPECT_EQ(video::DevicePercentPlayed(media, QStringLiteral("movie0")), -1);
    EXPECT_EQ(video::DeviceFrameRate(media, QStringLiteral("movie0")), -1);
}

// The millisecond format is set only for this query. Frames are restored afterwards, so later
// frame queries still read frames.
TEST_F(Modules, LengthInMillisecondsLeavesTheAliasInFrames) {
    Reply("status movie0 length", "2000");
    EXPECT_EQ(video::DeviceLengthMs(media, QStringLiteral("movie0")), 2000);
    EXPECT_EQ(sender.commands, (QStringList{QStringLiteral("set movie0 time format ms"),
                                            QStringLiteral("status movie0 length"),
                                            QStringLiteral("set movie0 time format frames")}));
}

// Percent is position times 100 over length, with halves rounded to even: 199 of 200 is 99.5,
// giving 100, and 197 of 200 is 98.5, giving 98.
TEST_F(Modules, PercentPlayedRoundsAndPassesOverADivisionByZero) {
    Reply("status movie0 length", "200");
    Reply("status movie0 position", "199");
    EXPECT_EQ(video::DevicePercentPlayed(media, QStringLiteral("movie0")), 100); // 99.5 %
    Reply("status movie0 position", "197");
    EXPECT_EQ(video::DevicePercentPlayed(media, QStringLiteral("movie0")), 98); // 98.5 % to even
    // 0 of 0 gives 0, not an error.
    Reply("status movie0 length", "0");
    Reply("status movie0 position", "0");
    EXPECT_EQ(video::DevicePercentPlayed(media, QStringLiteral("movie0")), 0);
    Reply("status movie0 length", "100");
    // 2000000000 times 100 overflows 32 bits, and the result is also 0.
    Reply("status movie0 position", "2000000000"); // × 100 overflows
    EXPECT_EQ(video::DevicePercentPlayed(media, QStringLiteral("movie0")), 0);
}

// Frame rate is frames times 1000 over milliseconds: 50 times 1000 over 50 is 1000.
TEST_F(Modules, FrameRateIsFramesPerSecondAndAZeroLengthIsRaised) {
    sender.replies[QStringLiteral("status movie0 length")] = QStringLiteral("50");
    // The same reply serves both length queries: 50 frames over 50 ms.
    EXPECT_EQ(video::DeviceFrameRate(media, QStringLiteral("movie0")), 1000);
    Reply("status movie0 length", "0");
    // A zero length throws std::domain_error, unlike a refused query, which gives -1.
    EXPECT_THROW(video::DeviceFrameRate(media, QStringLiteral("movie0")), std::domain_error);
}

// SeekDevice returns the seek's own result but still sends Play afterwards.
TEST_F(Modules, SeekDeviceReportsTheSeekAndPlaysOnEitherWay) {
    sender.failures[QStringLiteral("seek movie0 to 300")] = 277;
    EXPECT_EQ(video::SeekDevice(media, QStringLiteral("movie0"), 300), QStringLiteral("error 277"));
    EXPECT_EQ(sender.commands,
              (QStringList{QStringLiteral("seek movie0 to 300"), QStringLiteral("Play movie0")}));
}

// A zero width makes PutDeviceWindow ask WindowSize for the handle and write both outer dimensions
// back through the references, replacing the given height of 120. Nonzero sizes are sent
// unchanged.
TEST_F(Modules, PutDeviceWindowWithAZeroSizeTakesTheWindowsOuterSize) {
    media.WindowSize = [](qint64 handle) { return handle == 77 ? QSize(185, 161) : QSize(); };
    qint32 width = 0, height = 120;
    video::PutDeviceWindow(media, 77, QStringLiteral("movie0"), 0, 0, width, height);
    EXPECT_EQ(width, 185);
    EXPECT_EQ(height, 161);
    EXPECT_EQ(sender.commands.last(), QStringLiteral("put movie0 window at 0 0 185 161"));
    width = 100;
    height = 80;
    video::PutDeviceWindow(media, 77, QStringLiteral("movie0"), 5, 6, width, height);
    EXPECT_EQ(sender.commands.last(), QStringLiteral("put movie0 window at 5 6 100 80"));
}

// A volume outside 0 to 100 returns "out of volume" and sends nothing.
TEST_F(Modules, SetDeviceVolumeLimitsAndChannelForms) {
    EXPECT_EQ(video::SetDeviceVolume(media, QStringLiteral("movie0"), QStringLiteral("all"), 101),
              QStringLiteral("out of volume"));
    EXPECT_EQ(video::SetDeviceVolume(media, QStringLiteral("movie0"), QStringLiteral("all"), -1),
              QStringLiteral("out of volume"));
    EXPECT_TRUE(sender.commands.isEmpty());
    // Volumes in range are scaled by 10 (50 becomes 500). The channel "all" leaves out the channel
    // word, and any other channel text is passed on in its own case. Each command is padded to 128
    // characters.
    video::SetDeviceVolume(media, QStringLiteral("movie0"), QStringLiteral("all"), 100);
    video::SetDeviceVolume(media, QStringLiteral("movie0"), QStringLiteral("LEFT"), 0);
    video::SetDeviceVolume(media, QStringLiteral("movie0"), QStringLiteral("right"), 50);
    EXPECT_EQ(
        sender.commands,
        (QStringList{FixedField(QStringLiteral("setaudio movie0 Volume to 1000"), 128),
                     FixedField(QStringLiteral("setaudio movie0 LEFT Volume to 0"), 128),
                     FixedField(QStringLiteral("setaudio movie0 right Volume to 500"), 128)}));
}

// Speed is sent times 10 (103 becomes 1030) and padded to 128. 300000000 times 10 exceeds 32 bits
// and throws std::overflow_error.
TEST_F(Modules, SetDeviceSpeedSendsTenTimesAndRaisesAnOverflow) {
    video::SetDeviceSpeed(media, QStringLiteral("movie0"), 103);
    EXPECT_EQ(sender.commands.last(), FixedField(QStringLiteral("set movie0 speed 1030"), 128));
    EXPECT_THROW(video::SetDeviceSpeed(media, QStringLiteral("movie0"), 300000000),
                 std::overflow_error);
}
