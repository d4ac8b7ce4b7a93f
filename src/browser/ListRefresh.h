// Fills the main window's lists (and the mini player's) again from the song table as it is now,
// keeping what the user sees: the playlist shown, or the search; the artist chosen; the track
// selected (found again by its song, so a song whose artist changed stays selected) and the
// place the track list was scrolled to. Used when songs change under the lists: a song another
// copy added, an artist or title corrected in the edit panel.
#pragma once

class frmPlayer;

void RefillListsKeepingSelection(frmPlayer& player);
