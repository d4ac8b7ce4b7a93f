// The readers of other players' playlist files and the M3U8 writer, on bytes alone.
#include "playlists/PlaylistReaders.h"
#include "playlists/PlaylistFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// The folder the playlist is read from, against which each relative entry is resolved.
const QString kFolder = QStringLiteral("/music/lists");

// Turns a read into comparable strings: a local entry gives its path, a remote entry gives
// "remote:" and its address, and any other entry gives "unusable".
QStringList Paths(const PlaylistRead& read) {
    QStringList paths;
    for (const PlaylistEntry& entry : read.entries)
        paths << (entry.kind == PlaylistEntry::Kind::Local ? entry.path
                  : entry.kind == PlaylistEntry::Kind::Remote
                      ? QStringLiteral("remote:") + entry.path
                      : QStringLiteral("unusable"));
    return paths;
}
} // namespace

// Fourteen lines give ten entries. The BOM, the header, the EXTINF line, the blank line and the
// comment give none.
TEST(PlaylistReaders, M3uPathsAddressesAndLineEnds) {
    const QByteArray m3u = "\xEF\xBB\xBF#EXTM3U\r\n"
                           "#EXTINF:201,A - One\r\n"
                           "/abs/One.mp3\r\n"
                           "\r\n"
                           "# a comment\r\n"
                           "sub/Two.mp3\r\n"
                           "../up/Three.mp3\n"
                           "file:///abs/Caf%C3%A9%20Noir.mp3\n"
                           "file://localhost/abs/x%23y.mp3\n"
                           "http://radio.example/stream.mp3\n"
                           "file://otherhost/share/a.mp3\n"
                           "C:\\Music\\a.mp3\n"
                           "Windows\\Folder\\b.mp3\n"
                           "  Ünal - Söz.mp3  \n";
    EXPECT_EQ(Paths(ReadM3u(m3u, kFolder)),
              (QStringList{
                  QStringLiteral("/abs/One.mp3"), QStringLiteral("/music/lists/sub/Two.mp3"),
                  QStringLiteral("/music/up/Three.mp3"), QStringLiteral("/abs/Café Noir.mp3"),
                  QStringLiteral("/abs/x#y.mp3"),
                  QStringLiteral("remote:http://radio.example/stream.mp3"),
                  QStringLiteral("remote:file://otherhost/share/a.mp3"), QStringLiteral("unusable"),
                  QStringLiteral("/music/lists/Windows/Folder/b.mp3"),
                  QStringLiteral("/music/lists/Ünal - Söz.mp3")}));
    // Not UTF-8: Latin-1, as older players write M3U.
    EXPECT_EQ(Paths(ReadM3u("Caf\xE9.mp3\r\n", kFolder)),
              QStringList{QStringLiteral("/music/lists/Café.mp3")});
    // A NUL decoded from an address names no file.
    EXPECT_EQ(Paths(ReadM3u("file:///a%00b.mp3\n", kFolder)),
              QStringList{QStringLiteral("unusable")});
}

// The entries come in by the number in their key, 1, 2, 10, not by their order in the file; the
// key "file1" counts as well, whatever its case.
TEST(PlaylistReaders, PlsTakesFilesByTheirNumber) {
    // As players write it: numbered keys, titles and lengths, the count and version last.
    const QByteArray pls = "[playlist]\r\n"
                           "File2=rel/Two.mp3\r\n"
                           "Title2=Two\r\n"
                           "File10=http://radio.example/ten\r\n"
                           "file1=/abs/One.mp3\r\n"
                           "Length1=-1\r\n"
                           "NumberOfEntries=3\r\n"
                           "Version=2\r\n";
    EXPECT_EQ(
        Paths(ReadPls(pls, kFolder)),
        (QStringList{QStringLiteral("/abs/One.mp3"), QStringLiteral("/music/lists/rel/Two.mp3"),
                     QStringLiteral("remote:http://radio.example/ten")}));
    // Without the [playlist] header the file is refused with a problem.
    EXPECT_FALSE(ReadPls("File1=/abs/One.mp3\n", kFolder).problem.isEmpty());
}

// Only a track's location is an entry. The playlist's own location is not, a track with two
// locations gives only the first, and a track with none gives nothing.
TEST(PlaylistReaders, XspfLocationsAreAddresses) {
    const QByteArray xspf = R"(<?xml version="1.0" encoding="UTF-8"?>
<playlist version="1" xmlns="http://xspf.org/ns/0/">
  <title>Mix</title>
  <location>file:///not/a/track.mp3</location>
  <trackList>
    <track><title>One</title><location>file:///abs/Caf%C3%A9.mp3</location>
           <location>file:///abs/second-place.mp3</location></track>
    <track><location>rel/Two%20Too.mp3</location></track>
    <track><title>no location</title></track>
    <track><location>https://example.org/x.ogg</location></track>
  </trackList>
</playlist>)";
    EXPECT_EQ(Paths(ReadXspf(xspf, kFolder)),
              (QStringList{QStringLiteral("/abs/Café.mp3"),
                           QStringLiteral("/music/lists/rel/Two Too.mp3"),
                           QStringLiteral("remote:https://example.org/x.ogg")}));
}

TEST(PlaylistReaders, MalformedFilesGiveAProblemAndNoEntries) {
    // The explicit length keeps the NUL bytes that would otherwise end the literal; these 18 bytes
    // stop just before the final newline.
    const QByteArray binary("ID3\x03\x00\x00\x00\x00/abs/a.mp3\n", 18);
    // One byte over the line limit is enough to refuse the whole file.
    const QByteArray hugeLine = "/abs/a.mp3\n" + QByteArray(kMaxPlaylistLine + 1, 'x') + "\n";
    const QList<PlaylistRead> reads{
        ReadM3u(binary, kFolder),
        ReadM3u(hugeLine, kFolder),
        ReadPls("[playlist]\nFile1=/abs/a.mp3\n" + QByteArray(1, '\0'), kFolder),
        ReadXspf("<playlist><trackList><track><location>/a.mp3</location></track>", kFolder),
        ReadXspf("not xml at all", kFolder),
        ReadXspf("<html><body/></html>", kFolder),
        ReadXspf("", kFolder),
        // An entity that grows beyond the reader's limit.
        ReadXspf(R"(<?xml version="1.0"?><!DOCTYPE p [<!ENTITY a "aaaaaaaaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>
<playlist><trackList><track><location>&d;&d;&d;&d;</location></track></trackList></playlist>)",
                 kFolder),
    };
    // Every refusal gives a problem and never a part of the entries.
    for (const PlaylistRead& read : reads) {
        EXPECT_FALSE(read.problem.isEmpty());
        EXPECT_TRUE(read.entries.empty()) << read.problem.toStdString();
    }
    // The format goes by the extension, whatever its case. A bare "pls" has no extension and gives
    // None.
    EXPECT_EQ(PlaylistFormatOf(QStringLiteral("a.M3U8")), PlaylistFormat::M3u);
    EXPECT_EQ(PlaylistFormatOf(QStringLiteral("pls")), PlaylistFormat::None);
    EXPECT_EQ(PlaylistFormatOf(QStringLiteral("x.xspf")), PlaylistFormat::Xspf);
}

TEST(PlaylistReaders, M3u8WrittenIsReadBackWithItsPaths) {
    const std::vector<PlaylistFileEntry> entries{
        {QStringLiteral("Ünal"), QStringLiteral("Line\nBreak"),
         QStringLiteral("/stick/music/Ünal - Söz.mp3")},
        {QString(), QStringLiteral("Hash"), QStringLiteral("/stick/music/#1 hit.mp3")},
        {QStringLiteral("C"), QStringLiteral("Deep"), QStringLiteral("/stick/music/sub/deep.wav")}};
    // Each title line is "Artist - Title", and the line break in a title is written as a space. An
    // empty artist still leaves " - " before the title.
    const QByteArray absolute = M3u8Bytes(entries);
    EXPECT_EQ(absolute, QStringLiteral("#EXTM3U\n#EXTINF:-1,Ünal - Line Break\n/stick/music/Ünal - "
                                       "Söz.mp3\n#EXTINF:-1, - Hash\n/stick/music/#1 hit.mp3\n"
                                       "#EXTINF:-1,C - Deep\n/stick/music/sub/deep.wav\n")
                            .toUtf8());
    const QByteArray relative = M3u8Bytes(entries, QStringLiteral("/stick/music"));
    // The "./" keeps a relative line that would start with '#' from being read back as a comment
    // line.
    EXPECT_TRUE(relative.contains("\n./#1 hit.mp3\n"));
    EXPECT_TRUE(relative.contains("\nsub/deep.wav\n"));
    // Copied elsewhere, the relative playlist still names its files.
    QStringList moved;
    for (const PlaylistFileEntry& entry : entries)
        moved << QString(entry.path).replace(QStringLiteral("/stick"), QStringLiteral("/copy"));
    EXPECT_EQ(Paths(ReadM3u(relative, QStringLiteral("/copy/music"))), moved);
    // One entry outside the folder: every path stays absolute.
    EXPECT_EQ(M3u8Bytes(entries, QStringLiteral("/stick/music/sub")), absolute);
}
