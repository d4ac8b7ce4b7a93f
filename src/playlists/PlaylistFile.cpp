#include "playlists/PlaylistFile.h"

#include "core/Paths.h"
#include "core/Store.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

QString PlaylistNameProblem(const QString& name) {
    if (TrimBlanks(name).isEmpty())
        return QStringLiteral("A playlist without a name cannot be saved.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("The name \"%1\" cannot be used as a file name.").arg(name);
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0')))
        return QStringLiteral("The name \"%1\" holds a character a file name cannot hold (\"/\").")
            .arg(name);
    return {};
}

QString PlaylistFolder(const QString& programFolder) {
    return InProgramFolder(programFolder, QStringLiteral("PlayLists"));
}

QString PlaylistFilePath(const QString& programFolder, const QString& name) {
    return PlaylistFolder(programFolder) + QLatin1Char('/') + name + QStringLiteral(".mpl");
}

QString PlaylistM3u8Path(const QString& programFolder, const QString& name) {
    return PlaylistFolder(programFolder) + QLatin1Char('/') + name + QStringLiteral(".m3u8");
}

QString PlaylistFileLine(const QString& artist, const QString& title) {
    return artist + QStringLiteral(" - ") + title + QStringLiteral("\r\n");
}

QByteArray PlaylistFileBytes(const QString& text) {
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

QByteArray M3u8Bytes(const std::vector<PlaylistFileEntry>& entries, const QString& relativeTo) {
    const QString folder = relativeTo.isEmpty() ? QString() : QDir::cleanPath(relativeTo);
    const QString inside = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    bool relative = !folder.isEmpty();
    for (const PlaylistFileEntry& entry : entries)
        relative = relative && QDir::cleanPath(entry.path).startsWith(inside);
    QString text = QStringLiteral("#EXTM3U\n");
    for (const PlaylistFileEntry& entry : entries) {
        // A line end inside a name would end the line early.
        QString info = entry.artist + QStringLiteral(" - ") + entry.title;
        info.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        QString path = entry.path;
        if (path.trimmed() != path || path.contains(QLatin1Char('\n')) ||
            path.contains(QLatin1Char('\r'))) {
            // Readers take a line without its end blanks, and a line end would split it: such a
            // name goes as a percent-encoded file address, which keeps every character.
            path = QString::fromUtf8(QUrl::fromLocalFile(entry.path).toEncoded());
        } else if (relative) {
            path = QDir(folder).relativeFilePath(QDir::cleanPath(entry.path));
            if (path.startsWith(QLatin1Char('#'))) // a line starting with "#" is a comment
                path.prepend(QStringLiteral("./"));
        }
        text += QStringLiteral("#EXTINF:-1,") + info + QLatin1Char('\n') + path + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QString WritePlaylistFile(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("The folder \"%1\" does not exist.")
            .arg(QDir::toNativeSeparators(folder));
    if (QFileInfo(path).isDir())
        return QStringLiteral("A folder of that name is in the way.");
    // Written beside the old file and renamed over its name: a reader sees the old file or the
    // new one, and where the name is a symbolic link, the link is replaced, never the file it
    // points to (which may be anywhere).
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush() || fsync(file.handle()) != 0)
        return file.errorString();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (rename(QFile::encodeName(file.fileName()).constData(),
               QFile::encodeName(path).constData()) != 0)
        return QString::fromLocal8Bit(strerror(errno));
    file.setAutoRemove(false); // it is the playlist file now
    return {};
}
