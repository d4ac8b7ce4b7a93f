/*
 * Turns the program's arguments into one request (files to play, help, version, or a refused
 * option) and builds the texts printed for each answer. ReadCommandLine reads the arguments in
 * order. The first help, version or unknown option ends the scan, so the caller gets exactly one
 * action. VersionText, RefusalText and UsageText only format strings; RefusalText takes the
 * `unknown` value that a refused request carries.
 */
#include "app/CommandLine.h"

#include "core/Version.h"

// Any files seen before the option that ends the scan stay in request.files, and later arguments
// are never read. Example: {"a.mp3", "-h", "b.mp3"} gives Help with files {"a.mp3"}.
CommandLineRequest ReadCommandLine(const QStringList& arguments) {
    CommandLineRequest request;
    bool options = true;
    for (const QString& argument : arguments) {
        // An empty argument or a lone "-" is shorter than 2, so it counts as a file. After "--",
        // every argument is a file, even "--help" or a second "--".
        if (!options || argument.size() < 2 || !argument.startsWith(u'-')) {
            request.files << argument;
        } else if (argument == QLatin1String("--")) {
            // The "--" itself is not added to the files.
            options = false;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            request.action = CommandLineRequest::Action::Help;
            return request;
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-V")) {
            request.action = CommandLineRequest::Action::Version;
            return request;
        } else {
            // The option is kept exactly as given, so the refusal text can quote it back to the
            // user.
            request.action = CommandLineRequest::Action::Refuse;
            request.unknown = argument;
            return request;
        }
    }
    return request;
}

QString VersionText() {
    return QStringLiteral("Jukora %1.%2\n").arg(kVersionMajor).arg(kVersionMinor);
}

// The option is placed between double quotes as it is, without escaping any quotes it holds.
QString RefusalText(const QString& option) {
    return QStringLiteral("jukora: unknown option \"%1\"\nTry \"jukora --help\" for the options; "
                          "put \"--\" before a file whose name begins with \"-\".\n")
        .arg(option);
}

QString UsageText() {
    return QStringLiteral(
        "Usage: jukora [OPTION]... [--] [FILE]...\n"
        "Plays your music and videos from your media library.\n"
        "\n"
        "Each FILE is added to the library (unless it is there already) and played at once.\n"
        "When Jukora is running already, the files are handed to the running player and this\n"
        "copy ends. A file that does not exist is reported by name and nothing is added.\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this help and exit\n"
        "  -V, --version  show the name and version and exit\n"
        "  --             end of the options: every argument after it is a file, even one\n"
        "                 whose name begins with \"-\"\n"
        "\n"
        "The library:\n"
        "  The library file dbMedia.mdb, the folder PlayLists (saved playlists) and the folder\n"
        "  Other lie in the program folder: JUKORA_PROGRAM_FOLDER when it is set, else the\n"
        "  folder of the program itself. The command \"jukora\" of the Debian package sets it\n"
        "  to $XDG_DATA_HOME/Orvane/Jukora (~/.local/share/Orvane/Jukora when XDG_DATA_HOME\n"
        "  is not set) and puts an empty library there on the first start.\n"
        "  A skin bundle in ~/.local/lib/KorvexX2.OCX replaces the built-in look.\n"
        "\n"
        "Environment:\n"
        "  JUKORA_PROGRAM_FOLDER  the program folder (see above)\n"
        "  JUKORA_MPV_OPTIONS     extra options for the media engine, name=value pairs\n"
        "                         separated by blanks, e.g. \"ao=pulse hwdec=auto\"\n"
        "  JUKORA_WEB_HOST        the program that shows the preferences window's web pages\n"
        "                         (default: jukora-web beside the player)\n"
        "  QT_QPA_PLATFORM        the window system plug-in (xcb, offscreen, ...); in a\n"
        "                         Wayland session Jukora runs on XWayland unless it is set\n"
        "  DISPLAY                the X display to use\n"
        "  XDG_DATA_HOME          the user's data folder, for the program folder above\n"
        "\n"
        "See the manual page jukora(1) for more.\n");
}
