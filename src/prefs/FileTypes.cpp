/*
 * Makes a program the user's handler for a file extension on freedesktop desktops. The extension
 * is turned into a MIME type, and the program's desktop entry is rewritten with that type added to
 * the types it already lists. Then mimeapps.list is edited line by line to put the entry first for
 * the type. Missing files read as empty text, and every failure becomes a std::runtime_error
 * through Fail.
 */
#include "prefs/FileTypes.h"

#include "core/Version.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace {
[[noreturn]] void Fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

QString ReadText(const QString& path) {
    QFile file(path);
    // A file that does not exist yet is not an error: the first registration starts from empty
    // text.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

void WriteText(const QString& path, const QString& text) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        Fail(QStringLiteral("Cannot make the folder %1").arg(folder));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and only commit() moves it over the old one, so a
    // failed write leaves the earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        Fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

bool IsSection(const QString& line) {
    return line.trimmed().startsWith(QLatin1Char('['));
}

QString KeyOf(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

QStringList ListOf(const QString& value) {
    QStringList items;
    // Items are trimmed and blank ones dropped, so " a.desktop; ;b.desktop;" gives a.desktop and
    // b.desktop.
    for (const QString& item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// The MIME types the entry lists already (its "MimeType=" line).
QStringList ListedTypes(const QString& entryText) {
    // Only the first MimeType line counts, whatever section it is in; empty text gives no types.
    for (const QString& line : entryText.split(QLatin1Char('\n')))
        if (KeyOf(line) == QLatin1String("MimeType"))
            return ListOf(line.mid(line.indexOf(QLatin1Char('=')) + 1));
    return {};
}

QString EntryText(const QString& description, const QString& command, const QStringList& types) {
    // The three values are substituted in one arg() call, so a %1 inside the description or
    // command is not expanded again.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Comment=Media player\n"
                          "Icon=jukora\n"
                          "Exec=%2\n"
                          "Terminal=false\n"
                          "Categories=AudioVideo;Audio;Video;Player;\n"
                          "MimeType=%3;\n")
        .arg(description, command, types.join(QLatin1Char(';')));
}
} // namespace

// One argument of an Exec value, quoted: the characters ", `, $ and backslash escaped with a
// backslash, % doubled, then every backslash escaped once more, as a desktop entry's values are.
static QString ExecArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('%')) {
            quoted += QStringLiteral("%%");
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Doubling every backslash last applies the string-value escape on top of the argument
    // quoting: a$b becomes "a\$b" and then "a\\$b", while 50% becomes "50%%".
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QString OpenCommand(const QString& programPath, const QString& programFolder) {
    QString command;
    // The folder goes to env as one quoted NAME=value argument, so with /x the command is env
    // "JUKORA_PROGRAM_FOLDER=/x" followed by the quoted program path and %f.
    if (!programFolder.isEmpty())
        command = QStringLiteral("env ") +
                  ExecArgument(QStringLiteral("JUKORA_PROGRAM_FOLDER=") + programFolder) +
                  QLatin1Char(' ');
    return command + ExecArgument(programPath) + QStringLiteral(" %f");
}

QString DesktopEntryName(const QString& description) {
    // Jukora's own class shares its name with the menu entry of the package and the installer,
    // so that the user's entry takes that entry's place instead of adding a second one.
    if (description == QLatin1String("Jukora"))
        return QLatin1String(kApplicationId) + QStringLiteral(".desktop");
    return description.toLower() + QStringLiteral(".desktop");
}

QString MimeTypeOfExtension(const QString& extension) {
    // The extension is expected with its dot: ".mp3" is looked up as the name "file.mp3", by name
    // only, with no file read; the database's default type for unmatched names counts as none.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + extension,
                                                           QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return {};
    return type.name();
}

QString WithAssociation(const QString& text, const QString& section, const QString& mimeType,
                        const QString& entry) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // A text ending in a newline splits into a last empty line, dropped here so the join below
    // adds exactly one; empty text thus gives no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    qsizetype start = lines.indexOf(header);
    if (start < 0) {
        // A new section is set off by one blank line unless the text is empty or already ends
        // blank.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << header;
        start = lines.size() - 1;
    }
    qsizetype end = start + 1;
    while (end < lines.size() && !IsSection(lines[end]))
        ++end;
    // For "audio/mpeg=vlc.desktop;b.desktop;" and entry b.desktop the line becomes
    // "audio/mpeg=b.desktop;vlc.desktop;": a duplicate is moved to the front, not repeated.
    for (qsizetype i = start + 1; i < end; ++i) {
        if (KeyOf(lines[i]) != mimeType)
            continue;
        QStringList programs = ListOf(lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1));
        programs.removeAll(entry);
        programs.prepend(entry);
        lines[i] = mimeType + QLatin1Char('=') + programs.join(QLatin1Char(';')) + QLatin1Char(';');
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // Before the blank lines that end the section.
    qsizetype at = end;
    // Walking back past trailing blank lines keeps the blank line that separates this section from
    // the next.
    while (at > start + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, mimeType + QLatin1Char('=') + entry + QLatin1Char(';'));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void RegisterFileType(const QString& description, const QString& command,
                      const QString& extension) {
    // The type is found first, so an unknown extension fails before any file is touched.
    const QString mimeType = MimeTypeOfExtension(extension);
    if (mimeType.isEmpty())
        Fail(QStringLiteral("No file type is known for the extension %1").arg(extension));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString configHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dataHome.isEmpty() || configHome.isEmpty())
        Fail(QStringLiteral("The user's data and configuration folders are not known"));

    const QString entryName = DesktopEntryName(description);
    const QString entryPath = dataHome + QStringLiteral("/applications/") + entryName;
    QStringList types = ListedTypes(ReadText(entryPath));
    if (!types.contains(mimeType))
        types << mimeType;
    // The entry is written before mimeapps.list, so a failure writing it leaves mimeapps.list
    // unchanged.
    WriteText(entryPath, EntryText(description, command, types));

    const QString listPath = configHome + QStringLiteral("/mimeapps.list");
    QString list = ReadText(listPath);
    list = WithAssociation(list, QStringLiteral("Default Applications"), mimeType, entryName);
    // Both sections are rewritten in turn on the same text, which is then written once.
    list = WithAssociation(list, QStringLiteral("Added Associations"), mimeType, entryName);
    WriteText(listPath, list);
}
