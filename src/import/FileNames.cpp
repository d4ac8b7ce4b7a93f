/*
 * Turns a media file's name into the artist, title and path of a library item, and decides which
 * names count as accepted types. Types are matched in two ways: the first nine by the name's last
 * three characters, lower-cased, so "clip.mpeg" matches through "peg", and the further types by
 * the text after the last ".". SplitFileName cuts the name into artist and title,
 * TakeArtistOfRippedAlbum replaces an artist that is only a track number, and NormaliseItem then
 * cleans both strings and checks their lengths. UnstorablePathReason gives the message for a path
 * that is refused outright.
 */
#include "import/FileNames.h"

#include "core/Store.h"
#include "import/TagReader.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Applies to artist and title alike, after trimming; together with kMaxPathLength it decides
// NormalisedItem::fits.
constexpr int kMaxNameLength = 80;

// The first nine types, by the last three characters of a name.
constexpr const char* kFirstTypes[] = {"mp3", "wma", "wav", "mid", "mpg",
                                       "peg", "wmv", "avi", "vob"};
constexpr const char* kFirstVideoTypes[] = {"mpg", "peg", "wmv", "avi", "vob"};
// The further types, by the extension after the last ".".
constexpr const char* kFurtherAudioTypes[] = {"flac", "ogg", "oga", "opus", "m4a", "aac", "mka",
                                              "wv",   "ape", "aif", "aiff", "mp2", "midi"};
constexpr const char* kFurtherVideoTypes[] = {"mp4", "m4v", "mkv", "webm",
                                              "mov", "ogv", "3gp", "ts"};

template <std::size_t N> bool OneOf(const QString& type, const char* const (&types)[N]) {
    for (const char* t : types)
        if (type == QLatin1String(t))
            return true;
    return false;
}

bool IsFirstType(const QString& name) {
    return OneOf(name.right(3).toLower(), kFirstTypes);
}

// A further type, not one of the first nine by their three-character rule.
bool IsFurtherType(const QString& name) {
    // Excluding the first types keeps SplitFileName's two branches apart: "a.mpeg" matches "peg",
    // so it takes the five-character cut, not the whole-extension cut.
    if (IsFirstType(name))
        return false;
    const QString type = ExtensionOf(name);
    return OneOf(type, kFurtherAudioTypes) || OneOf(type, kFurtherVideoTypes);
}
constexpr int kMaxPathLength = 255;

void ReplaceCharacters(QString& s) {
    s.replace(QLatin1Char('&'), QLatin1Char('+'));
    s.replace(QLatin1Char('.'), QLatin1Char(' '));
    s.replace(QLatin1Char('*'), QLatin1Char(' '));
    s.replace(QLatin1Char('!'), QLatin1Char(' '));
    s.replace(QLatin1String("  "), QLatin1String(" ")); // one pass: three blanks become two
}
} // namespace

// Lower-cases everything, then upper-cases each character that follows a blank, "." or ",". For
// example, "the BEATLES,inc" becomes "The Beatles,Inc".
QString firstlettercaps(const QString& s) {
    QString result = s.toLower();
    bool wordStart = true; // the first character starts a word
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (wordStart)
            result.replace(i, 1, result.mid(i, 1).toUpper());
        const QChar c = result.at(i);
        wordStart = c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(',');
    }
    return result;
}

QString ExtensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool IsVideoPath(const QString& path) {
    return OneOf(path.right(3).toLower(), kFirstVideoTypes) ||
           OneOf(ExtensionOf(path), kFurtherVideoTypes);
}

// The video suffix is added before capitalisation and counts toward the 80-character title limit.
// It stays " [video]": the "[" starts a word, but the "v" after it does not.
NormalisedItem NormaliseItem(const QString& path, QString artist, QString title) {
    if (IsVideoPath(path))
        title += QStringLiteral(" [video]");
    ReplaceCharacters(artist);
    ReplaceCharacters(title);
    title = firstlettercaps(title);
    artist = firstlettercaps(artist);
    NormalisedItem item{TrimBlanks(artist), TrimBlanks(title), TrimBlanks(path), false};
    item.fits = item.artist.size() <= kMaxNameLength && item.title.size() <= kMaxNameLength &&
                item.path.size() <= kMaxPathLength;
    return item;
}

bool IsAcceptedType(const QString& name) {
    return IsFirstType(name) || IsFurtherType(name);
}

QString AcceptedTypesText() {
    QStringList types{QStringLiteral("mp3, wma, wav, mid, mpg, mpeg, wmv, avi, vob")};
    for (const char* type : kFurtherAudioTypes)
        types << QLatin1String(type);
    for (const char* type : kFurtherVideoTypes)
        types << QLatin1String(type);
    return types.join(QStringLiteral(", "));
}

// For example, "Abba - Waterloo.mp3" gives dash 4, so the artist is "Abba " (left 5) and the title
// is "Waterloo.mp3" (from 7).
SplitName SplitArtistTitle(const QString& name) {
    const qsizetype dash = name.indexOf(QLatin1String(" - "));
    if (dash < 0)
        return {QStringLiteral("Unknown"), name};
    return {name.left(dash + 1), name.mid(dash + 3)};
}

std::optional<SplitName> SplitFileName(const QString& name) {
    SplitName split = SplitArtistTitle(name);
    if (IsFurtherType(name)) {
        split.title.chop(ExtensionOf(name).size() + 1);
        if (split.title.isEmpty())
            return std::nullopt;
        return split;
    }
    if (split.title.size() < 5)
        return std::nullopt;
    // The search starts five characters from the end. "Waterloo.mp3" (12) searches from 7 and
    // finds "." at 8, giving "Waterloo"; "Song.mpeg" (9) searches from 4 and finds "." at 4,
    // giving "Song".
    const qsizetype dot = split.title.indexOf(QLatin1Char('.'), split.title.size() - 5);
    if (dot < 0)
        return std::nullopt;
    split.title = split.title.left(dot);
    return split;
}

bool IsTrackNumber(const QString& artist) {
    // Matches "07", "1-07", "1.07" and "CD1 07", with "cd" in any case.
    static const QRegularExpression number(QStringLiteral("^(?:\\d+[-.]|CD\\d+ )?\\d+$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Most artists start with a letter other than "C": no need to ask the expression.
    qsizetype start = 0;
    while (start < artist.size() && artist.at(start) == QLatin1Char(' '))
        ++start;
    const QChar first = start < artist.size() ? artist.at(start) : QChar();
    if (!first.isDigit() && first != QLatin1Char('C') && first != QLatin1Char('c'))
        return false;
    // The split's artist keeps its trailing blank ("07 "), which would fail the anchored
    // expression untrimmed.
    return number.match(TrimBlanks(artist)).hasMatch();
}

void TakeArtistOfRippedAlbum(const QString& path, SplitName& split) {
    if (!IsTrackNumber(split.artist))
        return;
    split.artist = TagReader::Artist(path);
    if (!split.artist.isEmpty())
        return;
    // The folder above the album folder, when there is one: "/Album/01 - x.flac" has none.
    const QDir album = QFileInfo(path).absoluteDir();
    // For "/Music/Abba/Gold/01 - x.flac" the album folder is "/Music/Abba/Gold", and the folder
    // above it is named "Abba".
    const QString artistFolder = QFileInfo(album.absolutePath()).dir().dirName();
    const bool aboveRoot = QFileInfo(album.absolutePath()).dir().isRoot();
    split.artist = aboveRoot || artistFolder.isEmpty() ? QStringLiteral("Unknown") : artistFolder;
}

QString UnstorablePathReason(const QString& path) {
    // The replacement character is checked before the double quote, so a path with both gets the
    // text message.
    if (path.contains(QChar::ReplacementCharacter))
        return QStringLiteral("Its name is not valid text (UTF-8), so Jukora could not find the "
                              "file again. Rename the file, then add it.");
    if (path.contains(QLatin1Char('"')))
        return QStringLiteral("Its name holds a double quote (\"), which Jukora cannot pass to "
                              "its media player, so it could never be played. Rename the file, "
                              "then add it.");
    return {};
}
