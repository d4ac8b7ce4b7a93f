// The record of what the installer put in place, kept in the user's data folder, so that the
// uninstaller takes away exactly that: a skin bundle, a launcher or a folder that was there
// before the install is never removed. Installing again adds to the record.
// One entry a line, kind and path separated by a tab:
//   file <path>     a file the installer placed (the program, jukora-web, the skin bundle, ...)
//   folder <path>   a folder the installer made
//   library <path>  the install folder, which holds the user's library and playlists
#pragma once

#include <QString>
#include <QStringList>

class InstallRecord {
public:
    enum class Kind { File, Folder, Library };

    // $XDG_DATA_HOME/Orvane/jukora-install.list (~/.local/share when XDG_DATA_HOME is not set).
    static QString Path();
    // The record on disk; an empty one when there is none or it cannot be read.
    static InstallRecord Load();

    // Adds the entry (once) and writes the record. False when it could not be written.
    bool Add(Kind kind, const QString& path);
    // Writes the record whole, or removes it when it holds nothing. False on failure.
    bool Save() const;

    bool IsEmpty() const { return files.isEmpty() && folders.isEmpty() && libraries.isEmpty(); }

    QStringList files, folders, libraries; // in the order they were added
};
