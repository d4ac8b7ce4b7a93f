#include "installer/Uninstall.h"

#include "installer/InstallRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>

namespace {
// What the player keeps in its program folder: the library with its journals, the cue file, its
// lock, and the folders of playlists and other files.
const char* const kLibraryFiles[] = {"dbMedia.mdb",         "dbMedia.mdb-wal", "dbMedia.mdb-shm",
                                     "dbMedia.mdb-journal", "cuesongs.jkp",    "jukora.lock"};
const char* const kLibraryFolders[] = {"PlayLists", "Other"};

// Removes one file (or link) when it is there. True unless it is there and could not go.
bool RemoveFile(const QString& path, UninstallResult& result) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        result.gone << path;
        return true;
    }
    if (info.isDir() || !QFile::remove(path)) {
        result.failed << path;
        return false;
    }
    result.removed << path;
    return true;
}

// True when a player runs from the folder: it holds the lock file there (a lock left by a player
// that was killed is stale, and taken and dropped here).
bool PlayerRunsFrom(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("jukora.lock"));
    if (!QFileInfo::exists(path))
        return false;
    QLockFile lock(path);
    return !lock.tryLock(0);
}

void RemoveLibrary(const QString& folder, bool removeLibrary, UninstallResult& result) {
    const QDir dir(folder);
    for (const char* name : kLibraryFiles) {
        const QString path = dir.filePath(QLatin1String(name));
        if (!QFileInfo::exists(path))
            continue;
        if (removeLibrary)
            RemoveFile(path, result);
        else if (QLatin1String(name) == QLatin1String("dbMedia.mdb"))
            result.kept << path;
    }
    for (const char* name : kLibraryFolders) {
        const QString path = dir.filePath(QLatin1String(name));
        if (!QFileInfo(path).isDir())
            continue;
        if (!removeLibrary)
            result.kept << path + u'/';
        else if (QDir(path).removeRecursively())
            result.removed << path + u'/';
        else
            result.failed << path + u'/';
    }
}
} // namespace

UninstallResult Uninstall(bool removeLibrary) {
    UninstallResult result;
    InstallRecord record = InstallRecord::Load();
    result.recorded = !record.IsEmpty();
    for (const QString& folder : std::as_const(record.libraries))
        if (PlayerRunsFrom(folder)) {
            result.runningFrom = folder;
            return result;
        }
    QStringList files;
    for (const QString& path : std::as_const(record.files))
        if (!RemoveFile(path, result))
            files << path;
    record.files = files;
    for (const QString& folder : std::as_const(record.libraries))
        RemoveLibrary(folder, removeLibrary, result);
    if (removeLibrary)
        record.libraries.clear();
    // Once only folders are left, the record goes first: it lies in a folder that may go too.
    const bool onlyFolders = record.files.isEmpty() && record.libraries.isEmpty();
    if (onlyFolders)
        QFile::remove(InstallRecord::Path());
    // Innermost first; a folder that still holds something (the library) stays, and stays in the
    // record, so that a later uninstall with the library takes it.
    QStringList folders = record.folders;
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList remaining;
    for (const QString& folder : std::as_const(folders)) {
        if (!QFileInfo(folder).isDir())
            continue;
        if (QDir().rmdir(folder))
            result.removed << folder;
        else
            remaining << folder;
    }
    // Once nothing of the installer's is left, folders that hold other things are no longer its
    // business, and the record is not written again.
    record.folders = onlyFolders ? QStringList() : remaining;
    if (!record.Save())
        result.failed << InstallRecord::Path();
    if (record.IsEmpty()) // the record's own folder, when nothing else is in it
        QDir().rmdir(QFileInfo(InstallRecord::Path()).absolutePath());
    return result;
}

QString UninstallReport(const UninstallResult& result) {
    if (!result.recorded)
        return QStringLiteral("Jukora is not installed for this user by jukora-install (there is "
                              "no record %1): nothing was removed.\n")
            .arg(InstallRecord::Path());
    if (!result.runningFrom.isEmpty())
        return QStringLiteral("Jukora is running from %1: close it, then uninstall again. Nothing "
                              "was removed.\n")
            .arg(result.runningFrom);
    QString text;
    for (const QString& path : result.removed)
        text += QStringLiteral("removed %1\n").arg(path);
    for (const QString& path : result.gone)
        text += QStringLiteral("already gone %1\n").arg(path);
    for (const QString& path : result.kept)
        text += QStringLiteral("kept %1\n").arg(path);
    for (const QString& path : result.failed)
        text += QStringLiteral("could not remove %1\n").arg(path);
    if (!result.kept.isEmpty())
        text += QStringLiteral("Your library and playlists were kept; \"jukora-install "
                               "--uninstall --remove-library\" removes them too.\n");
    return text;
}
