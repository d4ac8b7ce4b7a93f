// The import of a playlist file (M3U, M3U8, PLS, XSPF) into the library as a user playlist.
//
// The playlist is named after the file (without its extension), made unique among the user's
// playlists by " (2)", " (3)", ... Each entry, in order, that names an existing local file is
// added to it: a file whose path the library holds already is that song; any other file of an
// accepted type comes in by the rules of the add-media window's single add (artist and title
// from its name, the same length limits, the same refusal of paths that could never play). The
// others are skipped with their reason. The new songs, the playlist and its entries are written
// in one transaction: the import is in the library whole, or not at all. No file is changed.
#pragma once

#include <QString>

#include <vector>

struct PlaylistImportResult {
    struct Skipped {
        QString entry;  // as the playlist writes it
        QString reason; // a short clause ("the file does not exist")
    };
    QString problem; // not empty: nothing was imported, and this sentence says why
    int playlistId = 0;
    QString name;     // the new playlist's name
    int entries = 0;  // the playlist's entries
    int newSongs = 0; // of them, songs new to the library
    std::vector<Skipped> skipped;
    bool Imported() const { return problem.isEmpty(); }
};

class PlaylistImporter {
public:
    explicit PlaylistImporter(QString libraryPath) : libraryPath_(std::move(libraryPath)) {}
    PlaylistImportResult Import(const QString& playlistPath) const;

    // The one message the user is shown about an import, and its title.
    static QString Report(const QString& playlistPath, const PlaylistImportResult& result);
    static QString ReportTitle(const PlaylistImportResult& result);
    // A playlist name from the file's name, unique among `taken` (compared without their end
    // blanks, case counting) and one the playlist export can use as a file name.
    static QString UniqueName(const QString& fileName, const std::vector<QString>& taken);

private:
    QString libraryPath_;
};
