/*
 * Turns a playlist file's bytes into its entries. SplitLines (through DecodePlaylistText) gives
 * M3U and PLS their lines, and QXmlStreamReader walks XSPF. Every entry goes through
 * ResolvePlaylistEntry, which sorts it into Local, Remote or Unusable; LocalEntry only joins and
 * cleans the path and never checks that the file exists. ReadPlaylist picks the reader by format,
 * and a malformed file yields its problem through Malformed and none of its entries.
 */
#include "playlists/PlaylistReaders.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>

#include <map>

namespace {
PlaylistRead Malformed(const QString& problem) {
    // No entries, only the sentence for the user.
    return {{}, problem};
}

PlaylistEntry Unusable(const QString& written, const QString& reason) {
    // Both the path and the written form keep the entry exactly as the playlist writes it.
    return {PlaylistEntry::Kind::Unusable, written, written, reason};
}

// The lines of a text playlist, each without its line end; a problem when the file is binary or
// a line is too long to be a playlist line.
QString SplitLines(const QByteArray& bytes, QStringList& lines) {
    // The NUL test runs on the raw bytes, before any decoding.
    if (bytes.contains('\0'))
        return QStringLiteral("it holds binary data, not the text of a playlist");
    lines = DecodePlaylistText(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // The length is measured before the CR is chopped, so a line of exactly kMaxPlaylistLine
        // characters ending in CR LF counts as kMaxPlaylistLine + 1 and is refused.
        if (line.size() > kMaxPlaylistLine)
            return QStringLiteral("a line is longer than %1 characters").arg(kMaxPlaylistLine);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return {};
}

// A path of this machine, absolute or relative to the playlist's folder.
PlaylistEntry LocalEntry(const QString& written, QString path, const QString& folder) {
    if (path.contains(QChar(u'\0')))
        return Unusable(written, QStringLiteral("the name holds a NUL character"));
    // A relative path is joined to the playlist's folder, and cleanPath then resolves it: folder
    // "/music/lists" with "../a.mp3" gives "/music/a.mp3".
    if (!path.startsWith(QLatin1Char('/')))
        path = folder + QLatin1Char('/') + path;
    return {PlaylistEntry::Kind::Local, QDir::cleanPath(path), written, {}};
}
} // namespace

PlaylistFormat PlaylistFormatOf(const QString& fileName) {
    // With no dot, lastIndexOf gives -1 and mid(0) is the whole name, so a file named just "m3u"
    // would match; the contains test below rules that out.
    const QString suffix = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (!fileName.contains(QLatin1Char('.')))
        return PlaylistFormat::None;
    if (suffix == QLatin1String("m3u") || suffix == QLatin1String("m3u8"))
        return PlaylistFormat::M3u;
    if (suffix == QLatin1String("pls"))
        return PlaylistFormat::Pls;
    if (suffix == QLatin1String("xspf"))
        return PlaylistFormat::Xspf;
    return PlaylistFormat::None;
}

QString DecodePlaylistText(const QByteArray& bytes) {
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // The whole text is decoded at once; any invalid sequence sends all of it, without its byte
    // order mark, to Latin-1.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = utf8.decode(text);
    if (!utf8.hasError())
        return decoded;
    return QString::fromLatin1(text);
}

PlaylistEntry ResolvePlaylistEntry(const QString& written, const QString& folder, bool isUri) {
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    const QString entry = written.trimmed();
    // The drive test comes before the scheme test, because "C:/x.mp3" would otherwise match the
    // scheme pattern with the scheme "C".
    if (drive.match(entry).hasMatch())
        return Unusable(written, QStringLiteral("it names a drive of another system"));
    const QRegularExpressionMatch match = scheme.match(entry);
    if (match.hasMatch()) {
        // Any scheme other than "file" (for example "http:") makes the entry Remote.
        if (match.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            return {PlaylistEntry::Kind::Remote, written, written, {}};
        const QUrl url(entry, QUrl::StrictMode);
        if (!url.isValid())
            return Unusable(written, QStringLiteral("it is not a valid file address"));
        if (!url.host().isEmpty() &&
            url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            return {PlaylistEntry::Kind::Remote, written, written, {}};
        return LocalEntry(written, url.path(QUrl::FullyDecoded), folder);
    }
    if (isUri)
        return LocalEntry(written, QUrl::fromPercentEncoding(entry.toUtf8()), folder);
    // Players on other systems write relative paths with "\" between folders.
    QString path = entry;
    // Only relative paths have their backslashes turned into slashes; an absolute path keeps them.
    if (!path.startsWith(QLatin1Char('/')))
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return LocalEntry(written, path, folder);
}

PlaylistRead ReadM3u(const QByteArray& bytes, const QString& folder) {
    QStringList lines;
    if (const QString problem = SplitLines(bytes, lines); !problem.isEmpty())
        return Malformed(problem);
    PlaylistRead read;
    for (const QString& line : lines) {
        // "#EXTM3U", "#EXTINF:..." and other directives and comments carry no file.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The line goes in untrimmed; ResolvePlaylistEntry trims it itself and keeps the original
        // for messages.
        read.entries.push_back(ResolvePlaylistEntry(line, folder));
    }
    return read;
}

PlaylistRead ReadPls(const QByteArray& bytes, const QString& folder) {
    QStringList lines;
    if (const QString problem = SplitLines(bytes, lines); !problem.isEmpty())
        return Malformed(problem);
    bool inPlaylist = false, sawHeader = false;
    // The map orders the entries by their number, not by their place in the file: "File2=" written
    // before "File1=" still comes second. If a number appears twice, the later line wins.
    std::map<qint64, QString> files; // by entry number: "File3=" is the third entry
    static const QRegularExpression fileKey(QStringLiteral("^\\s*file(\\d{1,9})\\s*=(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            // Any other section header ends the playlist section, and file keys after it are
            // ignored until "[playlist]" appears again.
            inPlaylist = trimmed.compare(QLatin1String("[playlist]"), Qt::CaseInsensitive) == 0;
            sawHeader = sawHeader || inPlaylist;
            continue;
        }
        // "TitleN=", "LengthN=", "NumberOfEntries=" and "Version=" name no file.
        const QRegularExpressionMatch match = fileKey.match(line);
        if (inPlaylist && match.hasMatch() && !match.captured(2).trimmed().isEmpty())
            files[match.captured(1).toLongLong()] = match.captured(2);
    }
    // A "[playlist]" section with no usable file keys is not malformed; it gives no entries.
    if (!sawHeader)
        return Malformed(QStringLiteral("it has no [playlist] section"));
    PlaylistRead read;
    for (const auto& [number, file] : files)
        read.entries.push_back(ResolvePlaylistEntry(file, folder));
    return read;
}

PlaylistRead ReadXspf(const QByteArray& bytes, const QString& folder) {
    QXmlStreamReader xml(bytes);
    PlaylistRead read;
    // depth counts the open elements, and path holds their names, so "track" is recognised only as
    // playlist/trackList/track.
    int depth = 0;
    bool inTrack = false, trackHasLocation = false, sawPlaylist = false;
    QStringList path; // element names from the root
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            // The root element must be "playlist"; any other root stops the read at once.
            if (depth == 0) {
                if (name != QLatin1String("playlist"))
                    return Malformed(QStringLiteral("it is XML, but not an XSPF playlist"));
                sawPlaylist = true;
            }
            ++depth;
            path << name;
            if (depth == 3 && name == QLatin1String("track") &&
                path[1] == QLatin1String("trackList")) {
                inTrack = true;
                trackHasLocation = false;
            } else if (inTrack && depth == 4 && name == QLatin1String("location") &&
                       !trackHasLocation) {
                // A track may name several places of one file: the first is taken.
                trackHasLocation = true;
                // readElementText consumes the element's end tag, so the EndElement branch below
                // never sees it; depth and path are undone here instead.
                const QString location = xml.readElementText(QXmlStreamReader::SkipChildElements);
                --depth;
                path.removeLast();
                if (!location.trimmed().isEmpty())
                    read.entries.push_back(ResolvePlaylistEntry(location, folder, true));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (!path.isEmpty())
                path.removeLast();
            // Closing an element at depth 3 brings depth back to 2, which ends the track.
            if (depth == 2)
                inTrack = false;
        }
    }
    // Errors are checked only after the loop, and the entries gathered before the error are
    // dropped.
    if (xml.hasError())
        return Malformed(QStringLiteral("it is not a valid XSPF file (%1, line %2)")
                             .arg(xml.errorString())
                             .arg(xml.lineNumber()));
    // A document without a single start element, such as an empty file, ends here.
    if (!sawPlaylist)
        return Malformed(QStringLiteral("it is empty, not an XSPF playlist"));
    return read;
}

PlaylistRead ReadPlaylist(PlaylistFormat format, const QByteArray& bytes, const QString& folder) {
    switch (format) {
    case PlaylistFormat::M3u:
        return ReadM3u(bytes, folder);
    case PlaylistFormat::Pls:
        return ReadPls(bytes, folder);
    case PlaylistFormat::Xspf:
        return ReadXspf(bytes, folder);
    case PlaylistFormat::None:
        break;
    }
    // PlaylistFormat::None, and any value the switch does not list, ends here.
    return Malformed(QStringLiteral("it is not a playlist type Jukora reads"));
}
