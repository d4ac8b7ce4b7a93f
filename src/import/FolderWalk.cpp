#include "import/FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <dirent.h>

QStringList PatternFilters(const QString& pattern) {
    QStringList filters;
    for (const QString& part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString filter = part;
        filter.remove(QLatin1Char(' '));
        if (!filter.isEmpty())
            filters << (filter == QLatin1String("*.*") ? QStringLiteral("*") : filter);
    }
    return filters;
}

QStringList MatchingFiles(QDir folder, const QStringList& filters) {
    folder.setNameFilters(filters);
    // Hidden files (names starting with ".") and special files (pipes, sockets, devices) are not
    // listed, as a file list does by default: neither is media a user means to add.
    folder.setFilter(QDir::Files);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    return folder.entryList();
}

namespace {
// Whether the folder's entries can be read, tried for real: the permission bits alone do not
// tell (a privileged process, access control lists, network file systems).
bool CanList(const QString& path) {
    DIR* folder = opendir(QFile::encodeName(path).constData());
    if (!folder)
        return false;
    closedir(folder);
    return true;
}
} // namespace

FolderWalk FolderWalk::Of(const QString& root, const QString& pattern,
                          const QStringList* rootFiles) {
    const QStringList filters = PatternFilters(pattern);
    FolderWalk walk;
    QSet<QString> seen; // canonical paths of the folders walked
    QStringList pending{QDir::cleanPath(root)};
    bool atRoot = true;
    while (!pending.isEmpty()) {
        const QString path = pending.takeFirst();
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;
        seen.insert(canonical);
        const QDir folder(path);
        if (!CanList(path)) {
            walk.unreadable << path;
            continue;
        }
        const bool listed = rootFiles && atRoot;
        atRoot = false;
        for (const QString& name : listed ? *rootFiles : MatchingFiles(folder, filters))
            walk.files.push_back({path, name});
        const QStringList below =
            folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        // Depth first, in name order: the folders below come before the folder's next sibling.
        for (qsizetype i = below.size() - 1; i >= 0; --i)
            pending.prepend(folder.filePath(below[i]));
    }
    return walk;
}
