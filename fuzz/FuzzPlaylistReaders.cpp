// The readers of other players' playlists: whatever the bytes, a reader gives a problem and no
// entries, or entries whose local paths are absolute, clean and free of NUL characters; and the
// local files an M3U names are named again, in order, by the M3U8 the export writes of them.
#include "FuzzSupport.h"
#include "playlists/PlaylistFile.h"
#include "playlists/PlaylistReaders.h"

#include <QDir>

#include <cstdlib>

namespace {
const QString kFolder = QStringLiteral("/srv/lists");

QStringList LocalPaths(const PlaylistRead& read) {
    QStringList paths;
    for (const PlaylistEntry& entry : read.entries) {
        if (entry.kind != PlaylistEntry::Kind::Local)
            continue;
        if (!entry.path.startsWith(QLatin1Char('/')) || QDir::cleanPath(entry.path) != entry.path ||
            entry.path.contains(QChar(u'\0')))
            std::abort(); // not a clean absolute path of this machine
        paths << entry.path;
    }
    return paths;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const PlaylistFormat format :
         {PlaylistFormat::M3u, PlaylistFormat::Pls, PlaylistFormat::Xspf}) {
        const PlaylistRead read = ReadPlaylist(format, bytes, kFolder);
        if (!read.problem.isEmpty() && !read.entries.empty())
            std::abort(); // a malformed file must give nothing
        const QStringList paths = LocalPaths(read);
        if (format != PlaylistFormat::M3u)
            continue;
        std::vector<PlaylistFileEntry> entries;
        for (const QString& path : paths)
            entries.push_back({QStringLiteral("a"), QStringLiteral("t"), path});
        if (LocalPaths(ReadM3u(M3u8Bytes(entries), kFolder)) != paths)
            std::abort(); // the export does not name the same files
    }
    return 0;
}
