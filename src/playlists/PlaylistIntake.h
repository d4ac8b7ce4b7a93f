// Playlist files brought to the player: named on the command line or by the desktop, dropped on
// the main window, or picked in the add-media window. Each is imported (PlaylistImporter), the
// user is told the outcome in one message, and the lists show the new playlist, selected.
//
// A second copy imports the file into the library itself (the library file is safe to write from
// two programs), then leaves the hand-over file "cueplaylist.jkp" in the program folder: the
// playlist's identity in the cue file's record layout, marker 2. The running copy takes it
// (PlaylistHandOvers), reads the library again and shows that playlist. Only the copy holding
// the lock takes hand-overs.
#pragma once

#include <QObject>

class frmPlayer;

// Imports the playlist file and shows its report; then the lists (of this copy, or of the
// running copy when this one is a second copy) show the new playlist. True when it was imported.
bool ImportPlaylistFile(frmPlayer& player, const QString& path);

// Reads the library again and shows the playlist `playlistId` selected in the lists; the next
// reload of the lists keeps it selected.
void ShowImportedPlaylist(frmPlayer& player, int playlistId);

QString PlaylistHandOverPath(const QString& programFolder);

// The running copy's side of the hand-over: takes the file as soon as it appears (a watcher on
// the program folder, with a poll once a second for file systems that report nothing).
class PlaylistHandOvers : public QObject {
    Q_OBJECT
public:
    explicit PlaylistHandOvers(frmPlayer& player);
    void Take();

private:
    frmPlayer& player_;
};
