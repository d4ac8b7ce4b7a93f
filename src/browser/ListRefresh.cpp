/*
 * Before refilling, the playlist name, artist name, selected song id and scroll position are read.
 * The lists are then refilled, through the search handler or by reselecting the playlist, and each
 * of those values is put back. Row numbers may shift in the refill, so the track is found again by
 * its song id in lstMaybe. The artist is found by its name or, failing that, by the song's artist
 * text as it is now.
 */
#include "browser/ListRefresh.h"

#include "browser/ListNames.h"
#include "skin/ListBox.h"
#include "skin/frmPlayer.h"

#include <QLineEdit>
#include <QScrollBar>

namespace {
// Empty text counts as not found (-1), even if the list holds an empty item.
int IndexOf(const ListBox& list, const QString& text) {
    return text.isEmpty() ? -1 : static_cast<int>(list.Items().indexOf(text));
}
} // namespace

void RefillListsKeepingSelection(frmPlayer& player) {
    PlayerState& state = player.state;
    const QString playlist = player.lstPlayLists->Text();
    const QString artist = player.lstArtist->Text();
    const int row = player.lstTracks->ListIndex();
    // A row of -1 (nothing selected), or one outside lstMaybe, gives 0, which the later steps take
    // as no song.
    const int song = row >= 0 && row < state.lstMaybe.ListCount() ? state.lstMaybe.Id(row) : 0;
    const int scrolled = player.lstTracks->verticalScrollBar()->value();

    if (state.insearch) {
        player.txtSearch_Change();
    } else {
        const int shown = IndexOf(*player.lstPlayLists, playlist);
        // A playlist no longer listed (renamed or deleted) falls back to the first one.
        player.SelectPlayList(shown >= 0 ? shown : 0);
    }
    // The artist chosen, else (it was renamed away) the selected song's artist as it is now.
    int chosen = IndexOf(*player.lstArtist, artist);
    if (chosen < 0 && song != 0 && artist != kAllArtists) {
        const int field = player.datSong.FieldIndex(QStringLiteral("artist"));
        // Each position holding the song overwrites chosen, so the last one decides; it stays -1
        // when that text is not listed.
        for (int position : player.datSong.PositionsOf(static_cast<qint16>(song)))
            chosen = IndexOf(*player.lstArtist, player.datSong.TextAt(position, field));
    }
    if (chosen > 0) // 0 is "[All Artists]", which the refill has chosen already
        player.SelectArtist(chosen);

    player.lstTracks->verticalScrollBar()->setValue(scrolled);
    // Only the first line holding the song is selected.
    for (int line = 0; song != 0 && line < state.lstMaybe.ListCount(); ++line)
        if (state.lstMaybe.Id(line) == song) {
            player.lstTracks->SetListIndex(line);
            break;
        }
}
