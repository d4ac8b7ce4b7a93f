/*
 * Works out where the installer puts things under the user's data folder (XDG_DATA_HOME or
 * ~/.local/share) and home folder, and builds the text of the desktop launcher file. DataHome is
 * the common root for the install folder, the applications folder and the icon file. IsNetworkPath
 * tells whether a path lies on a network file system, even when the path does not exist yet.
 * ExecArgument quotes the program path for the launcher's Exec line, which DesktopEntry writes
 * together with the fixed fields.
 */
#include "installer/InstallPlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <array>

QString DataHome() {
    // XDG_DATA_HOME counts only when it is set and absolute; a relative value such as "data" is
    // ignored and the result is home + "/.local/share".
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString DefaultInstallFolder() {
    // The result ends in a slash, unlike the other folders here.
    return DataHome() + QStringLiteral("/Orvane/Jukora/");
}

QString SystemFolder() {
    return QDir::homePath() + QStringLiteral("/.local/lib");
}

QString DesktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString ApplicationsFolder() {
    return DataHome() + QStringLiteral("/applications");
}

QString IconFile() {
    return DataHome() + QStringLiteral("/icons/hicolor/scalable/apps/jukora.svg");
}

bool IsNetworkPath(const QString& path) {
    // A path starting with two slashes counts as network without looking at the disk.
    if (path.startsWith(QLatin1String("//")))
        return true;
    // QStorageInfo needs an existing path, so this climbs to the nearest existing parent; it stops
    // at the root, or when a relative path has no parent left (absolutePath equals filePath).
    QFileInfo existing(path);
    while (!existing.exists() && !existing.isRoot() &&
           existing.absolutePath() != existing.filePath())
        existing = QFileInfo(existing.absolutePath());
    const QByteArray type = QStorageInfo(existing.absoluteFilePath()).fileSystemType();
    // The file system type must match one of these names exactly.
    static constexpr std::array<const char*, 14> kNetworkTypes = {
        "nfs",        "nfs4", "cifs", "smb3",       "smbfs",  "ncpfs", "afs",
        "fuse.sshfs", "9p",   "ceph", "fuse.davfs", "davfs2", "coda",  "glusterfs"};
    for (const char* type_name : kNetworkTypes)
        if (type == type_name)
            return true;
    return false;
}

QString ExecArgument(const QString& program) {
    // Inside double quotes the launcher format reserves " ` $ and \ (escaped with \) and %
    // (doubled); the value as a whole then escapes each \ once more.
    QString quoted;
    // Example: a"b%c becomes a\"b%%c in the loop; the doubling below then makes it a\\"b%%c,
    // returned inside double quotes.
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    // This doubles the backslashes the loop added too, so C\x becomes C\\x in the loop and C\\\\x
    // here.
    quoted.replace(u'\\', QLatin1String("\\\\"));
    return u'"' + quoted + u'"';
}

QByteArray DesktopEntry(const QString& program, const QString& icon, bool withFileArgument) {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n"
                                  "Name=Jukora\n"
                                  "GenericName=Media Player\n"
                                  "Comment=Plays your music and videos from your media library\n");
    text += QStringLiteral("Exec=") + ExecArgument(program);
    // The %f placeholder and the MimeType line are written only together, when the launcher takes
    // a file.
    if (withFileArgument)
        text += QStringLiteral(" %f");
    text += QStringLiteral("\nIcon=") + icon + u'\n';
    text += QStringLiteral("Terminal=false\nCategories=AudioVideo;Audio;Video;Player;\n");
    if (withFileArgument)
        text += QStringLiteral(
            "MimeType="
            "audio/mpeg;audio/x-ms-wma;audio/x-wav;audio/vnd.wave;audio/midi;audio/flac;"
            "audio/ogg;audio/x-vorbis+ogg;audio/x-flac+ogg;audio/x-opus+ogg;audio/mp4;"
            "audio/aac;audio/x-matroska;audio/x-wavpack;audio/x-ape;audio/x-aiff;audio/mp2;"
            "video/mpeg;video/x-ms-wmv;video/x-msvideo;video/mp4;video/x-matroska;"
            "video/webm;video/quicktime;video/ogg;video/x-theora+ogg;video/3gpp;video/mp2t;"
            "audio/x-mpegurl;application/vnd.apple.mpegurl;audio/x-scpls;"
            "application/xspf+xml;"
            "\n");
    return text.toUtf8();
}
