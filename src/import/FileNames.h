// The rules that turn a file's name into a library item's artist and title.
#pragma once

#include <QString>

#include <optional>

// Word capitalisation: the first character and every character after a blank, "." or "," in
// upper case, every other character in lower case (the system's case mapping, so non-ASCII
// letters too).
QString firstlettercaps(const QString& s);

// The text after the last "." of a name, in lower case; empty when there is no ".".
QString ExtensionOf(const QString& name);

// True when the path names a video: the last three characters, lower-cased, name one of the
// first video types (mpg, peg, wmv, avi, vob), or its extension is a further video type (mp4,
// m4v, mkv, webm, mov, ogv, 3gp, ts).
bool IsVideoPath(const QString& path);

struct NormalisedItem {
    QString artist, title, path; // trimmed
    bool fits = false;           // within 80, 80 and 255 characters
};

// The normalisation of addfile: the video suffix, the character replacements, capitalisation,
// trimming and the length limits.
NormalisedItem NormaliseItem(const QString& path, QString artist, QString title);

// Why a file's path cannot be kept in the library as a song that plays; empty when it can. A
// name that is not valid UTF-8 reaches the program with replacement characters and would never
// be found again; a double quote would end the quoted path of the media command early.
QString UnstorablePathReason(const QString& path);

// True when a file name names an accepted media type, without regard to case: its last three
// characters name one of the first nine types (mp3, wma, wav, mid, mpg, peg, wmv, avi, vob),
// or its extension is one of the further audio or video types (AcceptedTypesText).
bool IsAcceptedType(const QString& name);
// The accepted types as a user reads them: "mp3, wma, ..., ts".
QString AcceptedTypesText();

struct SplitName {
    QString artist, title;
};
// A file name split at its first " - ": the artist before it (with its trailing blank), the
// title after it; without one, "Unknown" and the whole name.
SplitName SplitArtistTitle(const QString& name);
// The file-name rule's split: before the first " - " the artist (with its trailing blank),
// after it the title, else "Unknown" and the whole name; then the title is cut before the first
// "." from its fifth-last character on. Nothing when it cannot be cut (a title shorter than five
// characters, or no "." there). A name of a further type (not one of the first nine) loses its
// whole extension instead (".flac", ".webm"), and nothing is left when no title remains.
std::optional<SplitName> SplitFileName(const QString& name);

// True when the artist part of a split name (trailing blanks aside) is a track number: digits,
// optionally after a disc prefix ("1-", "1.", "CD1 "), as ripped albums name their files.
bool IsTrackNumber(const QString& artist);
// A ripped album's file ("Artist/Album/01 - Title.flac") names no artist: for a split whose
// artist is a track number, the artist becomes the file's own artist tag, else the name of the
// folder above the album folder, else "Unknown". Any other split is left as it is. The tag is
// read only when it is needed.
void TakeArtistOfRippedAlbum(const QString& path, SplitName& split);
