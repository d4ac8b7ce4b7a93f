// Readers of the playlist files other players write: M3U and M3U8, PLS and XSPF. Each is a pure
// function from the file's bytes and the folder the playlist lies in to its entries, in the
// file's order. They never look at the file system: whether an entry's file exists, and whether
// it can come into the library, is for the importer to find out.
//
// Text: M3U and PLS are read as UTF-8, or as Latin-1 when the bytes are not valid UTF-8; a byte
// order mark is dropped; lines end with LF or CR LF. A file holding a NUL byte, a line longer
// than kMaxPlaylistLine characters or (XSPF) XML that does not parse is malformed: the reader
// gives its problem and no entries, so nothing of it is used.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The largest playlist file read (a playlist of 32,767 entries with long paths fits easily).
constexpr qint64 kMaxPlaylistBytes = 16 * 1024 * 1024;
constexpr int kMaxPlaylistLine = 32 * 1024;

struct PlaylistEntry {
    enum class Kind {
        Local,    // `path` is an absolute, cleaned path of this machine
        Remote,   // a web address or a file on another machine
        Unusable, // cannot name a file here; `reason` says why
    };
    Kind kind = Kind::Local;
    QString path;    // Local: the file; otherwise the entry as written
    QString written; // the entry as the playlist writes it, for messages
    QString reason;  // Unusable: why
};

struct PlaylistRead {
    std::vector<PlaylistEntry> entries;
    QString problem; // not empty: the file is malformed (a sentence for the user), no entries
};

enum class PlaylistFormat { None, M3u, Pls, Xspf };
// The format by the file name's extension (.m3u, .m3u8, .pls, .xspf, any case).
PlaylistFormat PlaylistFormatOf(const QString& fileName);
inline bool IsPlaylistFile(const QString& fileName) {
    return PlaylistFormatOf(fileName) != PlaylistFormat::None;
}

PlaylistRead ReadM3u(const QByteArray& bytes, const QString& folder);
PlaylistRead ReadPls(const QByteArray& bytes, const QString& folder);
PlaylistRead ReadXspf(const QByteArray& bytes, const QString& folder);
PlaylistRead ReadPlaylist(PlaylistFormat format, const QByteArray& bytes, const QString& folder);

// One entry as a playlist writes a file: an absolute path, a path relative to `folder`, a
// "file://" address (percent-encoded; host empty or "localhost") or another address. With
// `isUri` (XSPF), a relative entry is a relative address and is percent-decoded too.
PlaylistEntry ResolvePlaylistEntry(const QString& written, const QString& folder,
                                   bool isUri = false);

// The bytes as text: UTF-8 when they are valid UTF-8, else Latin-1; without a byte order mark.
QString DecodePlaylistText(const QByteArray& bytes);
