// The files of a folder tree that match a file pattern, as the folder import takes them.
//
// The walk lists a folder's files (by name, without regard to case), then walks its folders in
// the same order. Hidden folders and files (names starting with ".") are left out. A symbolic
// link to a folder is followed, but every folder is walked once however many ways lead to it,
// so a link back up the tree ends there instead of looping. A folder that cannot be read is
// named in `unreadable` and the walk goes on with the rest.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QDir;

// The name filters of a file pattern (";"-separated wildcards, blanks ignored; "*.*" is every
// file, with or without a ".").
QStringList PatternFilters(const QString& pattern);
// The names of the files of `folder` that match the filters, hidden and special files left out,
// sorted by name without regard to case.
QStringList MatchingFiles(QDir folder, const QStringList& filters);

struct FolderWalk {
    struct File {
        QString folder, name;
    };
    std::vector<File> files;
    QStringList unreadable;

    // Walks `root` and every folder below it. `rootFiles`, when given, are root's matching files
    // as already listed (a folder of thousands need not be read twice).
    static FolderWalk Of(const QString& root, const QString& pattern,
                         const QStringList* rootFiles = nullptr);
};
