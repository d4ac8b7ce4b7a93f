// What one import of a folder tree did, and the one message that tells the user.
#pragma once

#include <QString>
#include <QStringList>

// The paths, one a line, at most ten of them and then how many more.
QString NamedPaths(const QStringList& paths);

struct ImportReport {
    int added = 0;
    int alreadyThere = 0; // in the library before: left as they were
    int notMedia = 0;     // not of a type the library takes
    QStringList noTitle;  // the name gives no title
    QStringList tooLong;  // a title past 80 characters or a path past 255
    QStringList failed;   // the library refused them, for `failure`
    QString failure;
    QStringList unreadable; // folders that could not be read
    bool stopped = false;   // a closing window stopped the import before its end

    // The message for an import of `root` and the folders below it.
    QString Text(const QString& root) const;
};
