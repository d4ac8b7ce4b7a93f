// Takes away what the installer put in place for this user, as its record lists it: the
// program, jukora-web, the skin bundle it placed, the menu entry, the desktop launcher and the
// icon, and the folders it made once they are empty. The user's library and playlists stay
// unless they are asked for too. A file already gone is no failure, so uninstalling twice, or
// after files were deleted by hand, ends without error.
#pragma once

#include <QString>
#include <QStringList>

struct UninstallResult {
    bool recorded = false; // there was a record of an install
    QString runningFrom;   // a player runs from this install folder: nothing was removed
    QStringList removed;   // what was taken away
    QStringList gone;      // what the record named but was not there any more
    QStringList kept;      // the library and playlists left in place
    QStringList failed;    // what could not be removed (it stays in the record)
};

// Uninstalls; with removeLibrary the library file, its journals, the cue file, PlayLists and
// Other go too. Nothing is removed while a player runs from an install folder (it holds its lock
// file there), since it would go on writing to the library.
UninstallResult Uninstall(bool removeLibrary);

// What Uninstall did, in lines for a person to read.
QString UninstallReport(const UninstallResult& result);
