/*
 * Reads and writes the install record: one kind-tab-path line per entry, with a comment line
 * first. Load ignores blank lines, the comment, lines of unknown kind and relative paths, and
 * keeps each path only once per list. Add appends once and saves straight away.
 */
#include "installer/InstallRecord.h"

#include "installer/InstallFiles.h"
#include "installer/InstallPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QLatin1String kFile("file"), kFolder("folder"), kLibrary("library");
}

QString InstallRecord::Path() {
    return DataHome() + QStringLiteral("/Orvane/jukora-install.list");
}

InstallRecord InstallRecord::Load() {
    InstallRecord record;
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly))
        return record;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString kind = line.section(u'\t', 0, 0);
        // Everything after the first tab is the path, so a path holding a tab stays whole.
        const QString path = line.section(u'\t', 1);
        if (path.isEmpty() || !QDir::isAbsolutePath(path))
            continue;
        QStringList* list = kind == kFile      ? &record.files
                            : kind == kFolder  ? &record.folders
                            : kind == kLibrary ? &record.libraries
                                               : nullptr;
        if (list && !list->contains(path))
            *list << path;
    }
    return record;
}

bool InstallRecord::Add(Kind kind, const QString& path) {
    // Any kind that is neither File nor Folder goes to the libraries list.
    QStringList& list = kind == Kind::File ? files : kind == Kind::Folder ? folders : libraries;
    if (!list.contains(path))
        list << path;
    return Save();
}

bool InstallRecord::Save() const {
    // True when there is no record file, or it could be removed.
    if (IsEmpty())
        return !QFileInfo::exists(Path()) || QFile::remove(Path());
    QString text = QStringLiteral("# Made by jukora-install: what it put in place, which "
                                  "\"jukora-install --uninstall\" removes.\n");
    for (const auto& [kind, list] :
         {std::pair{kFile, &files}, std::pair{kFolder, &folders}, std::pair{kLibrary, &libraries}})
        for (const QString& path : *list)
            text += kind + u'\t' + path + u'\n';
    // The record's folder is made first; the file is readable and writable by the owner only.
    return QDir().mkpath(QFileInfo(Path()).absolutePath()) &&
           WriteIntoPlace(Path(), text.toUtf8(), QFile::ReadOwner | QFile::WriteOwner);
}
