/*
 * Exports the edit panel's playlist as M3U8: it collects each listed song's artist, title and path
 * from the song records, puts an export action on the save button's right-click menu, and writes
 * the file where the user chooses. ExportAs gathers the entries, asks for a path, fixes its
 * suffix, and hands the bytes from M3u8Bytes, made relative to the chosen file's folder, to
 * WritePlaylistFile. A write failure ends in the single warning that ReportPlaylistNotSaved shows.
 */
#include "playlists/PlaylistExport.h"

#include "browser/ListNames.h"
#include "core/Dialogs.h"
#include "skin/ListBox.h"
#include "skin/frmPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

std::vector<PlaylistFileEntry> EditPanelEntries(frmPlayer& player) {
    const RecordSource& songs = player.datSong;
    // The field positions are looked up once and reused for every record.
    const int title = songs.FieldIndex(QStringLiteral("Title"));
    const int artist = songs.FieldIndex(QStringLiteral("artist"));
    const int filepath = songs.FieldIndex(QStringLiteral("filepath"));
    const int lines = player.lstEditPlayListTracks->ListCount();
    std::vector<PlaylistFileEntry> entries;
    // The visible track lines and the id list are walked side by side up to the shorter one: with
    // 3 lines and 2 ids, only 2 lines count. An id matching several records adds one entry for
    // each, and an id matching none adds nothing.
    for (int line = 0; line < lines && line < player.state.lstEditID.ListCount(); ++line)
        for (int position :
             songs.PositionsOf(TrimBlanks(player.state.lstEditID.List(line)).toInt()))
            entries.push_back({songs.TextAt(position, artist), songs.TextAt(position, title),
                               songs.AtPosition(position, filepath).toString()});
    return entries;
}

void ReportPlaylistNotSaved(Dialogs& dialogs, const QString& name, const QString& path,
                            const QString& why) {
    dialogs.MsgBox(QStringLiteral("The playlist \"%1\" could not be saved to\r\n%2\r\n%3")
                       .arg(name, path, why),
                   MsgButtons::Ok, QStringLiteral("Jukora - Playlist not saved"), MsgIcon::Warning);
}

PlaylistExportMenu::PlaylistExportMenu(frmPlayer& player)
    : QObject(&player), player_(player), menu_(new QMenu(&player)) {
    menu_->setObjectName(QStringLiteral("mnuSave"));
    // The menu holds this one action.
    menu_->addAction(QStringLiteral("Export as M3U8…"), this, &PlaylistExportMenu::ExportAs);
    // The button's highlighted image carries the clicks; the plain one shows before the pointer
    // has moved over it.
    for (QWidget* image : {static_cast<QWidget*>(player.imgSave.normal),
                           static_cast<QWidget*>(player.imgSave.over)}) {
        // With a custom policy, a right click emits the point inside the image, which is mapped to
        // the screen so the menu opens under the pointer.
        image->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(image, &QWidget::customContextMenuRequested, this,
                [this, image](const QPoint& at) { menu_->popup(image->mapToGlobal(at)); });
    }
}

void PlaylistExportMenu::ExportAs() {
    const QString name = player_.lstEditPlayList->Text();
    // With no name, the "all media" list, or no tracks, there is nothing to export, and no message
    // is shown.
    if (name.isEmpty() || name == kAllMedia || player_.lstEditPlayListTracks->ListCount() == 0)
        return;
    std::vector<PlaylistFileEntry> entries;
    try {
        entries = EditPanelEntries(player_);
    } catch (const StoreError&) {
        return;
    }
    // A name PlaylistNameProblem refuses, such as "a/b", proposes "playlist.m3u8" in the home
    // folder.
    const QString proposed = QDir::home().filePath(
        (PlaylistNameProblem(name).isEmpty() ? name : QStringLiteral("playlist")) +
        QStringLiteral(".m3u8"));
    QString path = player_.dialogs.SaveFileName(QStringLiteral("Export as M3U8"), proposed,
                                                QStringLiteral("M3U8 playlists (*.m3u8)"));
    if (path.isEmpty())
        return;
    // "list.M3U" is kept as chosen; "list.txt" becomes "list.txt.m3u8".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("m3u8") && suffix != QLatin1String("m3u"))
        path += QStringLiteral(".m3u8");
    const QString why = WritePlaylistFile(path, M3u8Bytes(entries, QFileInfo(path).absolutePath()));
    if (!why.isEmpty())
        ReportPlaylistNotSaved(player_.dialogs, name, path, why);
}
