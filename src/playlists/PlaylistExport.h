// The edit panel's playlist as files other players read: the M3U8 the save button writes beside
// the ".mpl", and "Export as M3U8…" on the save button's right-click menu, which saves it where
// the user chooses, with paths relative to that file's folder when every entry lies inside it.
#pragma once

#include "playlists/PlaylistFile.h"

#include <QObject>

class Dialogs;
class QMenu;
class frmPlayer;

// The entries of the playlist the edit panel lists, line for line: each song's artist, title
// and path as stored. Store failures reach the caller.
std::vector<PlaylistFileEntry> EditPanelEntries(frmPlayer& player);

// The one message of a playlist file that could not be written.
void ReportPlaylistNotSaved(Dialogs& dialogs, const QString& name, const QString& path,
                            const QString& why);

class PlaylistExportMenu : public QObject {
    Q_OBJECT
public:
    explicit PlaylistExportMenu(frmPlayer& player);
    QMenu* menu() const { return menu_; }
    // Asks where to save the edit panel's playlist and writes it there as M3U8.
    void ExportAs();

private:
    frmPlayer& player_;
    QMenu* menu_;
};
