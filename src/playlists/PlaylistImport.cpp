/*
 * Turns a playlist file in a format the readers know into a new library playlist inside one
 * transaction. It checks the file, reads it up to a size limit and parses its entries. Each local
 * file either reuses the library song with that path or is added as a new song by the single add's
 * rules, and every other entry is skipped with a reason. Only when at least one entry came in are
 * the playlist row and its track rows appended and committed; a store error leaves the counts at
 * zero with its message. Report and ReportTitle turn the result into the text the user sees.
 */
#include "playlists/PlaylistImport.h"

#include "core/LibraryTransaction.h"
#include "import/FileNames.h"
#include "playlists/PlaylistFile.h"
#include "playlists/PlaylistReaders.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {
constexpr int kMostSkippedNamed = 10; // skipped entries a report lists before "and n more"

const TableSchema& Table(const char* name) {
    return *TableSchema::Find(QLatin1String(name));
}

// The next identity of a table, or the library is full and the whole import fails.
qint64 NextId(qint64& last, const TableSchema& table) {
    // last is advanced in place, so the rows of one import get consecutive ids: with last at 41,
    // this returns 42, then 43. The throw reaches Import's catch, which runs before Commit.
    if (last >= kMaxIdentity)
        throw StoreError(StoreError::Kind::IdentityRange,
                         QStringLiteral("The media library is full: it cannot hold more than %1 %2")
                             .arg(kMaxIdentity)
                             .arg(QLatin1String(table.identityNoun)));
    return ++last;
}

// Why a new file cannot come into the library by the single add's rules; empty when it can.
QString RefusalOf(const QString& path, NormalisedItem& item) {
    const QString name = QFileInfo(path).fileName();
    // Only the file name counts for the type and the title split; the full path is checked next.
    if (!IsAcceptedType(name))
        return QStringLiteral("Jukora does not play files of this type");
    if (const QString why = UnstorablePathReason(path); !why.isEmpty())
        return why;
    const std::optional<SplitName> split = SplitFileName(name);
    if (!split)
        return QStringLiteral("its name gives no title (a name such as \"Artist - Title.mp3\")");
    // item is filled only once the earlier checks pass, and the caller uses it only when the
    // reason is empty.
    item = NormaliseItem(path, split->artist, split->title);
    if (!item.fits)
        return QStringLiteral("its title is longer than 80 characters or its path longer than "
                              "255");
    return {};
}

QByteArray ReadWhole(const QString& path, QString& problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
        return {};
    }
    // Reading one byte past the limit tells an oversized file apart without reading all of it; the
    // bytes are still returned, and the caller stops on the problem.
    const QByteArray bytes = file.read(kMaxPlaylistBytes + 1);
    if (bytes.size() > kMaxPlaylistBytes)
        problem = QStringLiteral("it is larger than %1 MB, too large for a playlist")
                      .arg(kMaxPlaylistBytes / (1024 * 1024));
    return bytes;
}
} // namespace

QString PlaylistImporter::UniqueName(const QString& fileName, const std::vector<QString>& taken) {
    // Only the last suffix goes: "Mix.2020.m3u" gives "Mix.2020".
    QString base = QFileInfo(fileName).completeBaseName();
    if (!PlaylistNameProblem(base).isEmpty())
        base = QStringLiteral("Imported playlist");
    // Names are compared without their end blanks, so " Rock" collides with "Rock".
    const auto isTaken = [&taken](const QString& name) {
        for (const QString& other : taken)
            if (TrimBlanks(other) == TrimBlanks(name))
                return true;
        return false;
    };
    QString name = base;
    // The number goes on the original base: with "Rock" and "Rock (2)" taken, the result is "Rock
    // (3)".
    for (int number = 2; isTaken(name); ++number)
        name = QStringLiteral("%1 (%2)").arg(base).arg(number);
    return name;
}

PlaylistImportResult PlaylistImporter::Import(const QString& playlistPath) const {
    PlaylistImportResult result;
    const QFileInfo info(playlistPath);
    const PlaylistFormat format = PlaylistFormatOf(info.fileName());
    // The format is judged by the name first, and the file's existence only after that.
    if (format == PlaylistFormat::None)
        result.problem = QStringLiteral("it is not a playlist Jukora reads (.m3u, .m3u8, .pls or "
                                        ".xspf)");
    else if (!info.isFile())
        result.problem = info.isDir() ? QStringLiteral("it is a folder, not a file")
                                      : QStringLiteral("there is no file of that name");
    if (!result.Imported())
        return result;
    const QByteArray bytes = ReadWhole(playlistPath, result.problem);
    if (!result.Imported())
        return result;
    const PlaylistRead read = ReadPlaylist(format, bytes, info.absolutePath());
    if (!read.problem.isEmpty()) {
        result.problem = read.problem;
        return result;
    }
    const TableSchema& songs = Table("tblSong");
    const TableSchema& playlists = Table("tblPlayList");
    const TableSchema& tracks = Table("tblPlayListTracks");
    try {
        // Every read and append goes through this one transaction; Commit comes only after all
        // rows are appended.
        LibraryTransaction library(libraryPath_);
        std::vector<QString> names;
        for (const auto& [id, name] : library.Texts(playlists, "Name"))
            names.push_back(name);
        result.name = UniqueName(info.fileName(), names);
        // The first song of each path, as a lookup by path finds it.
        QHash<QString, qint64> songOfPath;
        // Paths are trimmed, and when several songs share one, the first listed keeps it.
        for (const auto& [id, path] : library.Texts(songs, "filepath"))
            if (!songOfPath.contains(TrimBlanks(path)))
                songOfPath.insert(TrimBlanks(path), id);
        // New song ids continue from the highest one already stored.
        qint64 lastSong = library.MaxIdentity(songs);
        std::vector<qint64> entries;
        const auto skip = [&result](const PlaylistEntry& entry, const QString& reason) {
            // The entry's text as written in the playlist, trimmed, is what the report names.
            result.skipped.push_back({entry.written.trimmed(), reason});
        };
        // The checks run in this order: remote, unusable, a nested playlist, a missing file, a
        // song already known, refused by the add's rules, and otherwise a new song.
        for (const PlaylistEntry& entry : read.entries) {
            if (entry.kind == PlaylistEntry::Kind::Remote) {
                skip(entry, QStringLiteral("it is not a file on this computer"));
                continue;
            }
            if (entry.kind == PlaylistEntry::Kind::Unusable) {
                skip(entry, entry.reason);
                continue;
            }
            const QFileInfo file(entry.path);
            if (IsPlaylistFile(file.fileName())) {
                // Never followed, so playlists that name each other cannot send the import round.
                skip(entry, QStringLiteral("a playlist inside a playlist is not followed"));
                continue;
            }
            if (!file.isFile()) {
                skip(entry, file.isDir() ? QStringLiteral("it is a folder, not a file")
                                         : QStringLiteral("the file does not exist"));
                continue;
            }
            if (const auto known = songOfPath.constFind(TrimBlanks(entry.path));
                known != songOfPath.cend()) {
                // A known song is reused without counting as new; naming it twice gives two tracks
                // of the same song.
                entries.push_back(*known);
                continue;
            }
            NormalisedItem item;
            if (const QString why = RefusalOf(entry.path, item); !why.isEmpty()) {
                skip(entry, why);
                continue;
            }
            const qint64 id = NextId(lastSong, songs);
            library.Append(songs, {id, item.title, item.artist, item.path, 0});
            // Stored under its normalised path, so a later entry that looks up the same path
            // reuses this song instead of adding it again.
            songOfPath.insert(item.path, id);
            entries.push_back(id);
            ++result.newSongs;
        }
        // No playlist row is made when nothing came in, and the return comes before Commit.
        if (entries.empty()) {
            result.problem = read.entries.empty()
                                 ? QStringLiteral("it names no files")
                                 : QStringLiteral("none of its entries could be brought in");
            return result;
        }
        qint64 lastPlaylist = library.MaxIdentity(playlists);
        result.playlistId = static_cast<int>(NextId(lastPlaylist, playlists));
        library.Append(playlists, {result.playlistId, result.name});
        qint64 lastTrack = library.MaxIdentity(tracks);
        // One track row is appended for each entry that came in, in playlist order.
        for (const qint64 song : entries)
            library.Append(tracks, {NextId(lastTrack, tracks), result.playlistId, song});
        library.Commit();
        // The count is set only after a successful commit.
        result.entries = static_cast<int>(entries.size());
    } catch (const StoreError& e) {
        result.problem = e.message();
        // The name and the skipped list are kept for the report; only the counts are cleared.
        result.playlistId = result.entries = result.newSongs = 0;
    }
    return result;
}

QString PlaylistImporter::ReportTitle(const PlaylistImportResult& result) {
    return result.Imported() ? QStringLiteral("Jukora - Playlist imported")
                             : QStringLiteral("Jukora - Playlist not imported");
}

QString PlaylistImporter::Report(const QString& playlistPath, const PlaylistImportResult& result) {
    QString text;
    if (result.Imported()) {
        // Entries that came in plus skipped ones: 8 in and 2 skipped read "8 of 10 entries came
        // in".
        const int all = result.entries + static_cast<int>(result.skipped.size());
        text = QStringLiteral("The playlist \"%1\" was made from\r\n%2\r\n%3 of %4 %5 came in, "
                              "%6 of them new to the library.")
                   .arg(result.name, playlistPath)
                   .arg(result.entries)
                   .arg(all)
                   .arg(all == 1 ? QStringLiteral("entry") : QStringLiteral("entries"))
                   .arg(result.newSongs == 0 ? QStringLiteral("none")
                                             : QString::number(result.newSongs));
    } else {
        QString why = result.problem;
        // The final "." comes from the message's own text, so a reason "it names no files." does
        // not end with two full stops.
        if (why.endsWith(QLatin1Char('.')))
            why.chop(1);
        if (!why.isEmpty())
            why[0] = why[0].toUpper(); // the readers' reasons are clauses
        text = QStringLiteral("Jukora could not import the playlist\r\n%1\r\n%2.\r\nNothing was "
                              "added to the library.")
                   .arg(playlistPath, why);
    }
    if (result.skipped.empty())
        return text;
    const int count = static_cast<int>(result.skipped.size());
    text += QStringLiteral("\r\n\r\n%1 %2 skipped:")
                .arg(count)
                .arg(count == 1 ? QStringLiteral("entry was") : QStringLiteral("entries were"));
    // With 13 skipped, 10 are named and "... and 3 more" follows.
    for (int i = 0; i < count && i < kMostSkippedNamed; ++i)
        text += QStringLiteral("\r\n%1 (%2)")
                    .arg(result.skipped[static_cast<size_t>(i)].entry,
                         result.skipped[static_cast<size_t>(i)].reason);
    if (count > kMostSkippedNamed)
        text += QStringLiteral("\r\n... and %1 more").arg(count - kMostSkippedNamed);
    return text;
}
