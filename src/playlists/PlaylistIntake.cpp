#include "playlists/PlaylistIntake.h"

#include "core/CueFile.h"
#include "core/Dialogs.h"
#include "core/FolderWatch.h"
#include "core/Paths.h"
#include "playlists/PlaylistFile.h"
#include "playlists/PlaylistImport.h"
#include "skin/ListBox.h"
#include "skin/frmPlayer.h"

namespace {
constexpr qint16 kPlaylistMarker = 2; // the record names a playlist, not a song
} // namespace

QString PlaylistHandOverPath(const QString& programFolder) {
    return InProgramFolder(programFolder, QStringLiteral("cueplaylist.jkp"));
}

bool ImportPlaylistFile(frmPlayer& player, const QString& path) {
    const PlaylistImportResult result = PlaylistImporter(player.LibraryPath()).Import(path);
    // The lists show the new playlist before the report, so it is there while the user reads.
    QString handOverProblem;
    if (result.Imported() && !player.AnotherCopyRunning()) {
        ShowImportedPlaylist(player, result.playlistId);
    } else if (result.Imported()) {
        // The running copy shows it; a hand-over it has not taken yet is replaced, since it
        // reads the whole library again anyway.
        const QString handOver = PlaylistHandOverPath(player.ProgramFolderPath());
        const QString why = WritePlaylistFile(
            handOver, EncodeCueRecord(kPlaylistMarker, static_cast<qint16>(result.playlistId)));
        if (!why.isEmpty())
            handOverProblem = QStringLiteral("\r\n\r\nThe running copy of Jukora could not be "
                                             "told to show it (%1):\r\n%2")
                                  .arg(why, handOver);
    }
    player.dialogs.MsgBox(PlaylistImporter::Report(path, result) + handOverProblem, MsgButtons::Ok,
                          PlaylistImporter::ReportTitle(result),
                          result.Imported() ? MsgIcon::Information : MsgIcon::Warning);
    return result.Imported();
}

void ShowImportedPlaylist(frmPlayer& player, int playlistId) {
    QString name;
    try {
        for (RecordSource* source : {&player.datSong, &player.datPlayList, &player.datTracks})
            source->Refresh();
        for (int position : player.datPlayList.PositionsOf(playlistId))
            name = player.datPlayList.TextAt(position, 1);
    } catch (const StoreError&) {
        return; // the lists show the playlist at their next reload
    }
    player.LoadPlayLists();
    const int row = static_cast<int>(player.lstPlayLists->Items().indexOf(name));
    if (name.isEmpty() || row < 0)
        return;
    player.state.PlayListAfterReload = name;
    player.SelectPlayList(row);
}

PlaylistHandOvers::PlaylistHandOvers(frmPlayer& player) : QObject(&player), player_(player) {
    WatchFolder(this, player.ProgramFolderPath(), [this] { Take(); });
}

void PlaylistHandOvers::Take() {
    if (player_.IsUnloaded() || player_.AnotherCopyRunning())
        return;
    const CueTaken taken = TakeCueFile(PlaylistHandOverPath(player_.ProgramFolderPath()));
    if (taken.what == CueTaken::What::Record && taken.record.Marker == kPlaylistMarker)
        ShowImportedPlaylist(player_, taken.record.SongID);
}
