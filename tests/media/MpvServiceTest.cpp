// The real media service over libmpv, on short media files made for the tests (no sound card:
// ao=null, vo=null through JUKORA_MPV_OPTIONS).
#include "media/MediaModules.h"
#include "media/MidiSource.h"
#include "media/MpvLibrary.h"
#include "media/MpvMciService.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <malloc.h>

namespace {

QString Media(const char* name) {
    return QStringLiteral(JUKORA_TEST_MEDIA "/") + QLatin1String(name);
}

class Service : public testing::Test {
protected:
    MpvMciService service;
    ScriptedDialogs dialogs;
    MediaContext media{service, dialogs, QString()};

    quint32 Send(const QString& command) { return service.SendString(command); }
    qint64 Ask(const QString& command) {
        QString reply;
        const quint32 code = service.SendString(command, &reply, 128);
        EXPECT_EQ(code, 0u) << command.toStdString() << ": "
                            << service.ErrorString(code).toStdString();
        return reply.toLongLong();
    }
    QString Mode(const QString& alias) {
        QString reply;
        service.SendString(QStringLiteral("status ") + alias + QStringLiteral(" mode"), &reply,
                           128);
        return reply;
    }
    void OpenSong(const QString& path) {
        ASSERT_EQ(Send(QStringLiteral("open \"") + path + QStringLiteral("\" alias song")), 0u);
    }
};

} // namespace

TEST_F(Service, LengthIsKnownInMillisecondsRightAfterOpen) {
    OpenSong(Media("tone.wav"));
    EXPECT_NEAR(Ask(QStringLiteral("status song length")), 3000, 30);
    EXPECT_EQ(Ask(QStringLiteral("status song position")), 0);
    EXPECT_EQ(Mode(QStringLiteral("song")), QStringLiteral("stopped"));
    ASSERT_EQ(Send(QStringLiteral("open \"") + Media("tone.mp3") + QStringLiteral("\" alias mp3")),
              0u);
    EXPECT_NEAR(Ask(QStringLiteral("status mp3 length")), 3000, 120);
}

TEST_F(Service, PositionMovesWhilePlayingAndHoldsWhilePaused) {
    OpenSong(Media("tone.mp3"));
    ASSERT_EQ(Send(QStringLiteral("play song")), 0u);
    EXPECT_EQ(Mode(QStringLiteral("song")), QStringLiteral("playing"));
    EXPECT_TRUE(WaitFor([&] { return Ask(QStringLiteral("status song position")) > 300; }, 3000));
    ASSERT_EQ(Send(QStringLiteral("pause song")), 0u);
    EXPECT_EQ(Mode(QStringLiteral("song")), QStringLiteral("paused"));
    const qint64 held = Ask(QStringLiteral("status song position"));
    QThread::msleep(250);
    EXPECT_EQ(Ask(QStringLiteral("status song position")), held);
    ASSERT_EQ(Send(QStringLiteral("resume song")), 0u);
    EXPECT_TRUE(WaitFor([&] { return Ask(QStringLiteral("status song position")) > held; }, 3000));
}

// A stopped song lets its sound output go (its thread ends), so that a stopped player is
// asleep; it still answers for its file, and plays or seeks again as before.
TEST_F(Service, AStoppedSongClosesItsSoundOutputUntilItPlaysAgain) {
    auto outputThreads = [] {
        int count = 0;
        for (const QString& task :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
            count += name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "mpv/ao";
        }
        return count;
    };
    OpenSong(Media("tone.wav"));
    ASSERT_EQ(Send(QStringLiteral("play song")), 0u);
    EXPECT_TRUE(WaitFor([&] { return Ask(QStringLiteral("status song position")) > 300; }, 3000));
    EXPECT_EQ(outputThreads(), 1);
    ASSERT_EQ(Send(QStringLiteral("stop song")), 0u);
    EXPECT_TRUE(WaitFor([&] { return outputThreads() == 0; }, 2000));
    EXPECT_EQ(Mode(QStringLiteral("song")), QStringLiteral("stopped"));
    EXPECT_EQ(Ask(QStringLiteral("status song position")), 0);
    EXPECT_NEAR(Ask(QStringLiteral("status song length")), 3000, 30);
    ASSERT_EQ(Send(QStringLiteral("seek song to 1500")), 0u);
    EXPECT_NEAR(Ask(QStringLiteral("status song position")), 1500, 50);
    ASSERT_EQ(Send(QStringLiteral("stop song")), 0u);
    ASSERT_EQ(Send(QStringLiteral("play song")), 0u);
    EXPECT_TRUE(WaitFor([&] { return Ask(QStringLiteral("status song position")) > 300; }, 3000));
    EXPECT_EQ(outputThreads(), 1);
}

TEST_F(Service, SeekAndPlayFromMoveThePosition) {
    OpenSong(Media("tone.wav"));
    ASSERT_EQ(Send(QStringLiteral("seek song to 1500")), 0u);
    EXPECT_NEAR(Ask(QStringLiteral("status song position")), 1500, 50);
    EXPECT_EQ(Mode(QStringLiteral("song")), QStringLiteral("stopped"));
    ASSERT_EQ(Send(QStringLiteral("play song from 2000")), 0u);
    EXPECT_GE(Ask(QStringLiteral("status song position")), 1950);
    EXPECT_EQ(Send(QStringLiteral("seek song to somewhere")), MpvMciService::BadParameter);
    // A negative place is refused, never counted from the end.
    EXPECT_EQ(Send(QStringLiteral("seek song to -5000")), MpvMciService::BadParameter);
    EXPECT_EQ(Send(QStringLiteral("play song from -10000")), MpvMciService::BadParameter);
    EXPECT_EQ(Send(QStringLiteral("play song from 0 to -1")), MpvMciService::BadParameter);
    EXPECT_GE(Ask(QStringLiteral("status song position")), 1950);
}

// Sound through the device wrapper has no frame rate: its whole-item play ("from 0 to 0", the
// length in frames being 0) plays it from the start to its end.
TEST_F(Service, AnAliasWithoutAFrameRatePlaysWholeFromZeroToZero) {
    const QString alias = QStringLiteral("m");
    ASSERT_EQ(video::OpenDevice(media, 0, alias, Media("short.wav"), QStringLiteral("MPEGVideo")),
              QStringLiteral("Success"));
    EXPECT_EQ(video::DeviceLengthFrames(media, alias), 0);
    EXPECT_EQ(video::PlayDevice(media, alias, QString(), QString()), QStringLiteral("Success"));
    EXPECT_EQ(Mode(alias), QStringLiteral("playing"));
    EXPECT_EQ(Send(QStringLiteral("play m from 0 to 0")), 0u);
    EXPECT_EQ(Send(QStringLiteral("play m from 10 to 0")), MpvMciService::BadParameter);
    ASSERT_EQ(Send(QStringLiteral("set m time format ms")), 0u);
    EXPECT_TRUE(WaitFor([&] { return Ask(QStringLiteral("status m position")) >= 1500; }, 5000));
}

TEST_F(Service, SpeedChangesHowFastThePositionRuns) {
    OpenSong(Media("tone.wav"));
    ASSERT_EQ(Send(QStringLiteral("set song speed 2000")), 0u);
    QElapsedTimer clock;
    ASSERT_EQ(Send(QStringLiteral("play song")), 0u);
    clock.start();
    ASSERT_TRUE(WaitFor([&] { return Ask(QStringLiteral("status song position")) >= 1200; }, 4000));
    // At double speed 1.2 s of the song take about 0.6 s; at normal speed they would take 1.2 s.
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(Service, VolumeCommandsInEveryForm) {
    OpenSong(Media("tone.wav"));
    EXPECT_EQ(Send(QStringLiteral("setaudio song volume to 500")), 0u);
    EXPECT_EQ(Send(QStringLiteral("SETAUDIO song LEFT Volume to 1000")), 0u);
    EXPECT_EQ(Send(QStringLiteral("setaudio song volume to loud")), MpvMciService::BadParameter);
    EXPECT_EQ(Send(QStringLiteral("setaudio song volume 500")), MpvMciService::BadParameter);
}

TEST_F(Service, EndOfSongIsSeenBySongFinishedAtTheTrueEndEvenUnderASecond) {
    for (const char* file : {"short.wav", "tiny.wav"}) {
        SCOPED_TRACE(file);
        media.SongFile = Media(file);
        MP3::OpenAndPlaySong(media);
        const qint32 length = video::SongLengthMs(media);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(WaitFor([&] { return MP3::SongFinished(media); }, 5000));
        // Played to its last sample: not at its last whole second, and a 0.6 s file ends too.
        EXPECT_GE(clock.elapsed(), length - 60);
    }
    EXPECT_TRUE(WaitFor(
        [&] {
            return Ask(QStringLiteral("status song position")) ==
                   Ask(QStringLiteral("status song length"));
        },
        3000));
    EXPECT_TRUE(dialogs.shown.empty());
}

// A file prepared to follow plays on in the same player when the song ends; "close" and "open"
// of that file then take it as it is, and any other file replaces it.
TEST_F(Service, APreparedFileFollowsInTheSameStreamAndIsTakenOverByOpen) {
    OpenSong(Media("tiny.wav"));
    ASSERT_EQ(Send(QStringLiteral("prepare song \"") + Media("two.wav") + QLatin1Char('"')), 0u);
    EXPECT_EQ(Send(QStringLiteral("prepare song \"/no/such/file.wav\"")),
              MpvMciService::FileNotFound);
    ASSERT_EQ(Send(QStringLiteral("play song")), 0u);
    ASSERT_TRUE(WaitFor(
        [&] {
            return Ask(QStringLiteral("status song position")) ==
                   Ask(QStringLiteral("status song length"));
        },
        5000));
    EXPECT_NEAR(Ask(QStringLiteral("status song length")), 600, 30); // still the ended file
    QThread::msleep(200); // the next file plays on meanwhile
    ASSERT_EQ(Send(QStringLiteral("close song")), 0u);
    OpenSong(Media("two.wav"));
    EXPECT_NEAR(Ask(QStringLiteral("status song length")), 2000, 30);
    EXPECT_GT(Ask(QStringLiteral("status song position")), 100); // carried on, not reopened
    ASSERT_EQ(Send(QStringLiteral("play song")), 0u);
    EXPECT_EQ(Mode(QStringLiteral("song")), QStringLiteral("playing"));

    // Another file than the prepared one is opened from its start; what was prepared and then
    // taken back does not follow.
    ASSERT_EQ(Send(QStringLiteral("prepare song \"") + Media("tiny.wav") + QLatin1Char('"')), 0u);
    ASSERT_EQ(Send(QStringLiteral("close song")), 0u);
    OpenSong(Media("tiny.wav"));
    ASSERT_EQ(Send(QStringLiteral("prepare song \"") + Media("two.wav") + QLatin1Char('"')), 0u);
    ASSERT_EQ(Send(QStringLiteral("prepare song")), 0u);
    EXPECT_EQ(Ask(QStringLiteral("status song position")), 0);
    ASSERT_EQ(Send(QStringLiteral("play song")), 0u);
    ASSERT_TRUE(WaitFor([&] { return Ask(QStringLiteral("status song position")) >= 600; }, 5000));
    QThread::msleep(150);
    EXPECT_NEAR(Ask(QStringLiteral("status song length")), 600, 30);
    EXPECT_EQ(Ask(QStringLiteral("status song position")),
              Ask(QStringLiteral("status song length")));
    EXPECT_EQ(service.OpenAliasCount(), 1);

    // A prepared file that turns out damaged is refused at once when it is opened, not after
    // the open's whole time limit.
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.mp3"));
    ASSERT_TRUE(WriteWholeFile(damaged, "not a sound at all"));
    ASSERT_EQ(Send(QStringLiteral("close song")), 0u);
    OpenSong(Media("tiny.wav"));
    ASSERT_EQ(Send(QStringLiteral("prepare song \"") + damaged + QLatin1Char('"')), 0u);
    ASSERT_EQ(Send(QStringLiteral("play song")), 0u);
    ASSERT_TRUE(WaitFor([&] { return Ask(QStringLiteral("status song position")) >= 600; }, 5000));
    QThread::msleep(200);
    ASSERT_EQ(Send(QStringLiteral("close song")), 0u);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Send(QStringLiteral("open \"") + damaged + QStringLiteral("\" alias song")),
              MpvMciService::CannotPlay);
    EXPECT_LT(clock.elapsed(), 1000);
}

// Loudness tags: a file whose ReplayGain track gain is -6 dB comes out at half the amplitude of
// the same file without the tag (the sound goes to a file here, as fast as it decodes).
TEST(ServiceLoudness, TrackGainFromTheTagsIsApplied) {
    QTemporaryDir dir;
    double rms[2] = {0, 0};
    const char* files[] = {"tone.mp3", "gain.mp3"};
    for (int i = 0; i < 2; ++i) {
        const QString out = dir.filePath(QStringLiteral("out%1.wav").arg(i));
        qputenv("JUKORA_MPV_OPTIONS", "vo=null ao=pcm ao-pcm-file=" + out.toUtf8());
        {
            MpvMciService service;
            ASSERT_EQ(service.SendString(QStringLiteral("open \"") + Media(files[i]) +
                                         QStringLiteral("\" alias song")),
                      0u);
            ASSERT_EQ(service.SendString(QStringLiteral("play song")), 0u);
            QString position;
            ASSERT_TRUE(WaitFor(
                [&] {
                    service.SendString(QStringLiteral("status song mode"), &position, 128);
                    return position == QStringLiteral("paused"); // kept open at its end
                },
                5000));
        }
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        const qsizetype data = wav.indexOf("data");
        ASSERT_GT(data, 0);
        const auto* samples = reinterpret_cast<const float*>(wav.constData() + data + 8);
        const qsizetype count = (wav.size() - data - 8) / 4;
        ASSERT_GT(count, 44100);
        double sum = 0;
        for (qsizetype k = 0; k < count; ++k)
            sum += double(samples[k]) * samples[k];
        rms[i] = std::sqrt(sum / count);
    }
    qputenv("JUKORA_MPV_OPTIONS", "ao=null vo=null");
    ASSERT_GT(rms[0], 0.01);
    EXPECT_NEAR(rms[1] / rms[0], 0.501, 0.03);
}

TEST_F(Service, VideoFramesFrameRateAndPercentPlayed) {
    const QString alias = QStringLiteral("movie0");
    EXPECT_EQ(video::OpenDevice(media, 0, alias, Media("clip.mpg"), QStringLiteral("MPEGVideo")),
              QStringLiteral("Success"));
    EXPECT_NEAR(video::DeviceLengthFrames(media, alias), 50, 1);
    EXPECT_EQ(video::DeviceFrameRate(media, alias), 25);
    EXPECT_EQ(video::PlayDevice(media, alias, QString(), QString()), QStringLiteral("Success"));
    EXPECT_TRUE(WaitFor([&] { return video::DevicePercentPlayed(media, alias) == 100; }, 6000));
    EXPECT_EQ(video::CloseDevice(media, alias), QStringLiteral("Success"));
    EXPECT_EQ(video::DevicePercentPlayed(media, alias), -1);

    EXPECT_EQ(video::OpenDevice(media, 0, alias, Media("clip.avi"), QStringLiteral("AviVideo")),
              QStringLiteral("Success"));
    EXPECT_EQ(video::DeviceFrameRate(media, alias), 25);
    EXPECT_EQ(video::SeekDevice(media, alias, 25), QStringLiteral("Success"));
    EXPECT_GE(video::DevicePosition(media, alias), 24);
    qint32 width = 200, height = 150;
    EXPECT_EQ(video::PutDeviceWindow(media, 0, alias, 10, 20, width, height),
              QStringLiteral("Success"));
    EXPECT_EQ(service.VideoRect(alias), QRect(10, 20, 200, 150));
}

TEST_F(Service, PathsWithBlanksQuotesAndOtherLetters) {
    ProgramFolderFixture folder(false);
    for (const QString& name :
         {QStringLiteral("a song with blanks.wav"), QStringLiteral("it's \"quoted\".wav"),
          QStringLiteral("Ünïcødé – 曲.wav")}) {
        const QString path = folder.File(name);
        ASSERT_TRUE(QFile::copy(Media("tone.wav"), path));
        EXPECT_EQ(Send(QStringLiteral("open \"") + path + QStringLiteral("\" alias x")), 0u)
            << name.toStdString();
        EXPECT_NEAR(Ask(QStringLiteral("status x length")), 3000, 30);
        EXPECT_EQ(Send(QStringLiteral("close x")), 0u);
    }
}

TEST_F(Service, FailuresHaveTheirOwnCodesAndTexts) {
    ProgramFolderFixture folder(false);
    const QString fake = folder.File(QStringLiteral("notes.mp3"));
    QFile text(fake);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("These are my notes, not a song.\n");
    text.close();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Send(QStringLiteral("open \"") + fake + QStringLiteral("\" alias bad")),
              MpvMciService::CannotPlay);
    EXPECT_LT(clock.elapsed(), MpvMciService::kOpenTimeoutMs + 1000);
    EXPECT_EQ(Send(QStringLiteral("open \"/no/such/file.mp3\" alias bad")),
              MpvMciService::FileNotFound);
    EXPECT_EQ(Send(QStringLiteral("status nothing length")), MpvMciService::NotOpen);
    EXPECT_EQ(Send(QStringLiteral("rewind song")), MpvMciService::UnknownCommand);
    EXPECT_EQ(Send(QString()), MpvMciService::UnknownCommand);
    OpenSong(Media("tone.wav"));
    EXPECT_EQ(Send(QStringLiteral("open \"") + Media("tone.mp3") + QStringLiteral("\" alias SONG")),
              MpvMciService::AliasInUse);
    for (quint32 code : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u})
        EXPECT_FALSE(service.ErrorString(code).isEmpty()) << code;
}

TEST_F(Service, CommandWordsInAnyCaseAndCloseAll) {
    ASSERT_EQ(Send(QStringLiteral("OPEN \"") + Media("tone.wav") + QStringLiteral("\" ALIAS Song")),
              0u);
    EXPECT_EQ(Send(QStringLiteral("Set SONG Time Format MS")), 0u);
    EXPECT_NEAR(Ask(QStringLiteral("Status song LENGTH")), 3000, 30);
    // Whole words only, and only the ASCII capitals stand for the small letters.
    EXPECT_EQ(Send(QStringLiteral("status song lengths")), MpvMciService::BadParameter);
    EXPECT_EQ(Send(QStringLiteral("statu song length")), MpvMciService::UnknownCommand);
    EXPECT_EQ(Send(QStringLiteral("\u017Fet song time format ms")), MpvMciService::UnknownCommand);
    ASSERT_EQ(Send(QStringLiteral("open ") + Media("clip.mpg") +
                   QStringLiteral(" type MPEGVideo Alias movie0 parent 0 Style 1073741824")),
              0u);
    EXPECT_EQ(service.OpenAliasCount(), 2);
    EXPECT_EQ(Send(QStringLiteral("Close All")), 0u);
    EXPECT_EQ(service.OpenAliasCount(), 0);
    EXPECT_EQ(Send(QStringLiteral("status song length")), MpvMciService::NotOpen);
    EXPECT_EQ(video::SongLengthSecs(media), 0); // a failing query reads as 0
}

TEST(JukoraMci, PrintsTheCodeAndReplyOfEachCommandLine) {
    QProcess tool;
    tool.start(QStringLiteral(JUKORA_MCI_BINARY), {});
    ASSERT_TRUE(tool.waitForStarted(5000));
    tool.write("open \"" JUKORA_TEST_MEDIA "/tone.wav\" alias song\n"
               "status song length\n"
               "\n"
               "status nothing length\n"
               "close all\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(20000));
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("0 "));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0 30"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("2 No media is open under that alias."));
    EXPECT_EQ(lines[3], QStringLiteral("0 "));
}

// libmpv and its libraries are loaded by the first open, not when the program starts: the
// loader's own report (LD_DEBUG) of the command tool shows it.
TEST(MpvLibrary, IsLoadedByTheFirstOpenAndNotBefore) {
    const auto librariesLoaded = [](const QByteArray& commands) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(JUKORA_MCI_BINARY), {});
        EXPECT_TRUE(tool.waitForStarted(5000));
        tool.write(commands);
        tool.closeWriteChannel();
        EXPECT_TRUE(tool.waitForFinished(20000));
        return QString::fromUtf8(tool.readAllStandardError());
    };
    const QString idle = librariesLoaded("status song mode\n");
    EXPECT_TRUE(idle.contains(QLatin1String("libQt6Core"))); // the report is there
    EXPECT_FALSE(idle.contains(QLatin1String("libmpv")));
    const QString playing =
        librariesLoaded("open \"" + Media("tone.wav").toUtf8() + "\" alias song\nclose song\n");
    EXPECT_TRUE(playing.contains(QLatin1String("libmpv")));
}

// libmpv probes each file it opens in a 10 MiB block that it frees at once. Once the engine is
// loaded, such a block is mapped afresh each time, not taken from the heap after the first was
// freed, where it would stay resident for the rest of the run.
TEST(MpvLibrary, LargeBlocksAreMappedEachTimeOnceTheEngineIsLoaded) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps blocks of its own";
#endif
    ASSERT_NE(Mpv(), nullptr);
    for (int round = 0; round < 2; ++round) {
        void* volatile block = std::malloc(10 << 20); // volatile: the pair is not left out
        EXPECT_GE(mallinfo2().hblkhd, size_t{10} << 20) << "round " << round;
        std::free(block);
    }
}

// One short file of each further type, all playing at once: each knows its length right after
// the open and plays to its end.
TEST_F(Service, FilesOfTheFurtherTypesPlayToTheirEnd) {
    const char* const files[] = {"tone.flac", "tone.ogg", "tone.oga", "tone.opus", "tone.m4a",
                                 "tone.aac",  "tone.mka", "tone.wv",  "tone.aif",  "tone.aiff",
                                 "tone.mp2",  "clip.mp4", "clip.m4v", "clip.mkv",  "clip.webm",
                                 "clip.mov",  "clip.ogv", "clip.3gp", "clip.ts"};
    int n = 0;
    for (const char* file : files) {
        const QString alias = QStringLiteral("f%1").arg(n++);
        ASSERT_EQ(Send(QStringLiteral("open \"%1\" alias %2")
                           .arg(Media("formats/") + QLatin1String(file), alias)),
                  0u)
            << file;
        EXPECT_NEAR(Ask(QStringLiteral("status %1 length").arg(alias)), 1000, 150) << file;
        ASSERT_EQ(Send(QStringLiteral("play ") + alias), 0u) << file;
    }
    for (int i = 0; i < n; ++i) {
        const QString alias = QStringLiteral("f%1").arg(i);
        EXPECT_TRUE(WaitFor(
            [&] {
                return Ask(QStringLiteral("status %1 position").arg(alias)) ==
                       Ask(QStringLiteral("status %1 length").arg(alias));
            },
            8000))
            << files[i];
    }
}

namespace {
// A Standard MIDI File of four quarter notes at 120 beats a minute: 1 s of notes, then the
// synthesizer's second for the last note to die away.
QByteArray FourNotes() {
    QByteArray track("\x00\xff\x51\x03\x07\xa1\x20\x00\xc0\x00", 10);
    for (char note : {60, 64, 67, 72})
        track += QByteArray("\x00\x90", 2) + note + QByteArray("\x64\x30\x80", 3) + note +
                 QByteArray(1, '\0');
    track += QByteArray("\x00\xff\x2f\x00", 4);
    const auto size = static_cast<char>(track.size());
    return QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0", 21) + size + track;
}
} // namespace

// A MIDI file the test writes is heard (the samples libmpv writes are not all zero), knows its
// length at the open, seeks and plays to its end. Without a sound font it does not open, and
// says why.
TEST(MidiService, AMidiFilePlaysAudiblyAndSeeks) {
    const QTemporaryDir dir;
    const QString midi = dir.filePath(QStringLiteral("Four Notes.MID"));
    ASSERT_TRUE(WriteWholeFile(midi, FourNotes()));
    const QString pcm = dir.filePath(QStringLiteral("out.pcm"));
    const QByteArray options = qgetenv("JUKORA_MPV_OPTIONS");
    qputenv("JUKORA_MPV_OPTIONS",
            "vo=null ao=pcm ao-pcm-waveheader=no ao-pcm-file=" + QFile::encodeName(pcm));
    {
        MpvMciService service;
        qputenv("JUKORA_MPV_OPTIONS", options);
        auto ask = [&](const QString& command) {
            QString reply;
            EXPECT_EQ(service.SendString(command, &reply, 128), 0u) << command.toStdString();
            return reply.toLongLong();
        };
        ASSERT_EQ(
            service.SendString(QStringLiteral("open \"") + midi + QStringLiteral("\" alias m")),
            0u);
        EXPECT_NEAR(ask(QStringLiteral("status m length")), 2000, 30);
        ask(QStringLiteral("play m"));
        EXPECT_TRUE(WaitFor(
            [&] {
                return ask(QStringLiteral("status m position")) ==
                       ask(QStringLiteral("status m length"));
            },
            8000));
        ask(QStringLiteral("seek m to 500"));
        EXPECT_NEAR(ask(QStringLiteral("status m position")), 500, 30);
        ask(QStringLiteral("play m"));
        EXPECT_TRUE(
            WaitFor([&] { return ask(QStringLiteral("status m position")) == 2000; }, 8000));
        ask(QStringLiteral("close m"));
    }
    QFile out(pcm);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray samples = out.readAll();
    EXPECT_GT(samples.size(), 44100 * 4); // more than one second was played
    EXPECT_GT(samples.count('\0'), 0);
    EXPECT_NE(samples.count('\0'), samples.size()); // and it was not silence
    EXPECT_TRUE(MidiSource::UnplayableReason(midi).isEmpty());

    qputenv("JUKORA_SOUND_FONTS", QFile::encodeName(dir.path()));
    MpvMciService service;
    EXPECT_EQ(service.SendString(QStringLiteral("open \"") + midi + QStringLiteral("\" alias m")),
              MpvMciService::CannotPlay);
    EXPECT_EQ(service.SendString(QStringLiteral("open \"") + Media("short.wav") +
                                 QStringLiteral("\" alias w")),
              0u);
    EXPECT_TRUE(MidiSource::UnplayableReason(midi).contains(QLatin1String("sound font")));
    qunsetenv("JUKORA_SOUND_FONTS");
}
