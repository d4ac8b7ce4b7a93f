/*
 * Tests registering the program as the handler for media types. Pure helpers are checked first:
 * extension to MIME type, quoting the Exec command, and editing a mimeapps.list text. Then the Set
 * button is driven end to end. The Registration fixture points XDG_DATA_HOME and XDG_CONFIG_HOME
 * at a temporary folder before Load and restores them afterwards, so the desktop entry and
 * mimeapps.list are written there. MakeProgram puts a shell script in the program's place; the
 * script records its arguments, so opening a file through gio shows what the desktop actually ran.
 */
#include "prefs/FileTypes.h"
#include "prefs/PrefsSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {
// The closing message of Set. The tests expect it when nothing is ticked and also after write
// errors.
const QString kRegistered =
    QStringLiteral("The selected media formats will now use Jukora as there default player.");

QString ReadText(const QString& path) {
    return QString::fromUtf8(ReadBytes(path));
}

// Runs a program of the desktop (gio) with the test's XDG folders; its standard output.
QString RunDesktopTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // After 10 s the process is killed and an empty string is returned, so the caller's contains
    // checks fail instead of the test hanging.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Points the user's data and configuration folders at temporary ones for one test.
class Registration : public testing::Test, public PrefsWindow {
protected:
    // Removed with everything written into it when the fixture is destroyed.
    QTemporaryDir xdg;
    QByteArray oldData, oldConfig;
    QString Applications() const { return xdg.path() + QStringLiteral("/data/applications"); }
    QString MimeApps() const { return xdg.path() + QStringLiteral("/config/mimeapps.list"); }

    // The variables are changed before Load, so the window sees the temporary folders from its
    // start.
    void SetUp() override {
        oldData = qgetenv("XDG_DATA_HOME");
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", (xdg.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (xdg.path() + QStringLiteral("/config")).toUtf8());
        Load();
        // Clearing drops dialogs shown while loading, so the tests count only those shown by Set.
        dialogs.shown.clear();
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", oldData);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    // A stand-in for the program that writes each argument it gets on a line of `record`.
    QString MakeProgram(const QString& folderName, const QString& record) {
        // The script takes the program's file name inside folderName, which may contain a blank.
        const QString path = xdg.path() + QLatin1Char('/') + folderName + QStringLiteral("/Jukora");
        // Each run rewrites the record with one line per argument. The record path is
        // single-quoted for the shell, so blanks in it are kept.
        EXPECT_TRUE(
            WriteWholeFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                     record.toUtf8() + "'\n"));
        // setPermissions replaces every permission bit, leaving the script readable, writable and
        // runnable by its owner only.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

TEST(FileTypes, EachExtensionHasItsMimeType) {
    const std::vector<std::pair<const char*, const char*>> expected{
        {".mp3", "audio/mpeg"}, {".wma", "audio/x-ms-wma"},  {".wav", "audio/x-wav"},
        {".mid", "audio/midi"}, {".avi", "video/x-msvideo"}, {".wmv", "video/x-ms-wmv"},
        {".mpg", "video/mpeg"}, {".mpeg", "video/mpeg"},     {".vob", "video/mpeg"}};
    for (const auto& [extension, type] : expected)
        EXPECT_EQ(MimeTypeOfExtension(QString::fromLatin1(extension)), QString::fromLatin1(type))
            << extension;
    // An extension with no known type gives an empty string.
    EXPECT_EQ(MimeTypeOfExtension(QStringLiteral(".nosuchtype")), QString());
}

TEST(FileTypes, TheOpenCommandQuotesThePathAndPassesTheFile) {
    // A path with a blank is wrapped in double quotes, followed by the %f field code for the file.
    EXPECT_EQ(OpenCommand(QStringLiteral("/opt/Program Files/Jukora")),
              QStringLiteral("\"/opt/Program Files/Jukora\" %f"));
    // ", `, $ and \ escaped for the argument, \ once more for the entry; % doubled.
    EXPECT_EQ(OpenCommand(QStringLiteral("/a\"b`c$d\\e%f/J")),
              QStringLiteral("\"/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e%%f/J\" %f"));
    // A program started on another program folder is started on it again.
    EXPECT_EQ(
        OpenCommand(QStringLiteral("/usr/lib/jukora/Jukora"), QStringLiteral("/home/a b/J")),
        QStringLiteral("env \"JUKORA_PROGRAM_FOLDER=/home/a b/J\" \"/usr/lib/jukora/Jukora\" %f"));
}

// The id is put before any existing value of the key. A new key goes at the end of its section,
// before the blank line. Other sections are left untouched.
TEST(FileTypes, AnAssociationKeepsEveryOtherLine) {
    const QString before = QStringLiteral("[Default Applications]\n"
                                          "audio/mpeg=vlc.desktop;\n"
                                          "text/plain=gedit.desktop\n"
                                          "\n"
                                          "[Other]\n"
                                          "x=y\n");
    EXPECT_EQ(WithAssociation(before, QStringLiteral("Default Applications"),
                              QStringLiteral("audio/mpeg"), QStringLiteral("jukora.desktop")),
              QStringLiteral("[Default Applications]\n"
                             "audio/mpeg=jukora.desktop;vlc.desktop;\n"
                             "text/plain=gedit.desktop\n"
                             "\n"
                             "[Other]\n"
                             "x=y\n"));
    EXPECT_EQ(WithAssociation(before, QStringLiteral("Default Applications"),
                              QStringLiteral("video/mpeg"), QStringLiteral("jukora.desktop")),
              QStringLiteral("[Default Applications]\n"
                             "audio/mpeg=vlc.desktop;\n"
                             "text/plain=gedit.desktop\n"
                             "video/mpeg=jukora.desktop;\n"
                             "\n"
                             "[Other]\n"
                             "x=y\n"));
    EXPECT_EQ(WithAssociation(QString(), QStringLiteral("Added Associations"),
                              QStringLiteral("audio/midi"), QStringLiteral("jukora.desktop")),
              QStringLiteral("[Added Associations]\naudio/midi=jukora.desktop;\n"));
}

TEST_F(Registration, Mp3AndVobTickedWriteTheEntryAndExactlyThoseDefaults) {
    // The existing line must survive, ahead of the added keys.
    ASSERT_TRUE(WriteWholeFile(MimeApps(), "[Default Applications]\ntext/plain=gedit.desktop\n"));
    Info().programPath = MakeProgram(QStringLiteral("bin"), xdg.path() + QStringLiteral("/r"));
    Info().chka[0]->setChecked(true);
    Info().chkdvd->setChecked(true);
    // Calls the handler directly; no click and no shown window are needed.
    Info().cmdSet_Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt, kRegistered);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Jukora"));

    const QString entry =
        ReadText(Applications() + QStringLiteral("/example.orvane.Jukora.desktop"));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"") + Info().programPath +
                               QStringLiteral("\" %f\n")));
    // The mp3 tick gives audio/mpeg and the vob tick gives video/mpeg, in that order.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=audio/mpeg;video/mpeg;\n")));
    // Each type appears in both sections. The new Added Associations section comes after a blank
    // line.
    EXPECT_EQ(ReadText(MimeApps()), QStringLiteral("[Default Applications]\n"
                                                   "text/plain=gedit.desktop\n"
                                                   "audio/mpeg=example.orvane.Jukora.desktop;\n"
                                                   "video/mpeg=example.orvane.Jukora.desktop;\n"
                                                   "\n"
                                                   "[Added Associations]\n"
                                                   "audio/mpeg=example.orvane.Jukora.desktop;\n"
                                                   "video/mpeg=example.orvane.Jukora.desktop;\n"));
    // The desktop's own tools agree.
    const QString gio = RunDesktopTool(QStringLiteral("gio"),
                                       {QStringLiteral("mime"), QStringLiteral("audio/mpeg")});
    // Both quote styles around the type are accepted in gio's output.
    EXPECT_TRUE(gio.contains(QStringLiteral(
                    "Default application for “audio/mpeg”: example.orvane.Jukora.desktop")) ||
                gio.contains(QStringLiteral(
                    "Default application for 'audio/mpeg': example.orvane.Jukora.desktop")))
        << gio.toStdString();
}

TEST_F(Registration, NothingTickedWritesNothingAndStillSaysSo) {
    Info().cmdSet_Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt, kRegistered);
    // With nothing ticked, neither the applications folder nor mimeapps.list is created.
    EXPECT_FALSE(QFileInfo::exists(Applications()));
    EXPECT_FALSE(QFileInfo::exists(MimeApps()));
}

TEST_F(Registration, AProgramFolderWithABlankStillOpensTheFile) {
    const QString record = xdg.path() + QStringLiteral("/arguments");
    // A program folder with a blank checks that the Exec quoting survives a real launch.
    Info().programPath = MakeProgram(QStringLiteral("Program Files/Orvane"), record);
    Info().chka[0]->setChecked(true);
    Info().cmdSet_Click();
    const QString media = QStringLiteral(JUKORA_TEST_MEDIA) + QStringLiteral("/tone.mp3");
    // The song's path has blanks too, and must reach the program as one argument.
    const QString song = xdg.path() + QStringLiteral("/My Music/A - B.mp3");
    QDir().mkpath(QFileInfo(song).absolutePath());
    ASSERT_TRUE(QFile::copy(media, song));
    RunDesktopTool(QStringLiteral("gio"), {QStringLiteral("open"), song});
    QElapsedTimer waited;
    waited.start();
    // The handler runs apart from gio, so the record is polled for up to 10 s.
    while (ReadText(record).isEmpty() && waited.elapsed() < 10000)
        QThread::msleep(50);
    // Exactly one line: the whole path, unsplit.
    EXPECT_EQ(ReadText(record), song + QLatin1Char('\n'));
}

TEST_F(Registration, AFailedWriteIsReportedAndTheOtherTypesGoOn) {
    // The configuration folder is a file: mimeapps.list cannot be written.
    qputenv("XDG_CONFIG_HOME", (xdg.path() + QStringLiteral("/blocked")).toUtf8());
    // A plain file where the configuration folder should be, so nothing can be made under it.
    ASSERT_TRUE(WriteWholeFile(xdg.path() + QStringLiteral("/blocked"), "not a folder"));
    Info().programPath = MakeProgram(QStringLiteral("bin"), xdg.path() + QStringLiteral("/r"));
    Info().chka[0]->setChecked(true);
    // Two types are ticked. Each produces an error-titled dialog, then a second dialog.
    Info().chkv[0]->setChecked(true);
    Info().cmdSet_Click();
    // Five dialogs: two per failed type, then the closing message. A failure does not stop the
    // types after it.
    ASSERT_EQ(dialogs.shown.size(), 5u);
    for (size_t i : {0u, 2u})
        EXPECT_EQ(dialogs.shown[i].title, QStringLiteral(" Error"));
    EXPECT_EQ(dialogs.shown[1].prompt, QStringLiteral("AGH 3"));
    EXPECT_EQ(dialogs.shown[3].prompt, QStringLiteral("AGH 3"));
    EXPECT_EQ(dialogs.shown[4].prompt, kRegistered);
}
} // namespace
