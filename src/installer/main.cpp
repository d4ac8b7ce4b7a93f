// The installer "Jukora 2 - Install": copies the player, its library file and the skin component
// from its own folder into place and starts the installed player. It shares no code with the
// player.
#include "installer/InstallDialogs.h"
#include "installer/InstallScript.h"
#include "installer/Uninstall.h"
#include "installer/frmInstall.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {
// The text of --help, also printed after an unknown option.
const char kUsage[] =
    "Usage: jukora-install [--uninstall [--remove-library]]\n"
    "Without options it opens the installer's window, which installs Jukora for this user.\n"
    "  --uninstall       removes what the installer put in place (the player, jukora-web,\n"
    "                    the skin bundle it placed, the menu entry, the desktop shortcut and\n"
    "                    the icon) without asking, and says what it removed; the library\n"
    "                    and playlists are kept\n"
    "  --remove-library  with --uninstall: removes the library and playlists too\n";

// The terminal's way: -1 when the window is to open, else the program's exit code.
int RunFromTerminal(int argc, char** argv) {
    bool uninstall = false, removeLibrary = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--uninstall") {
            uninstall = true;
        } else if (argument == "--remove-library") {
            removeLibrary = true;
        } else if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "jukora-install: unknown option \"%s\"\n%s", argv[i], kUsage);
            return 2;
        }
    }
    // --remove-library alone is refused with code 2 rather than ignored.
    if (removeLibrary && !uninstall) {
        std::fputs("jukora-install: --remove-library goes with --uninstall\n", stderr);
        return 2;
    }
    if (!uninstall)
        return -1;
    // A non-graphical application is enough for the uninstall, so it runs without a display.
    const QCoreApplication app(argc, argv);
    const UninstallResult result = Uninstall(removeLibrary);
    std::fputs(UninstallReport(result).toLocal8Bit().constData(), stdout);
    // Exit code 1 when anything could not be removed or a running player blocked the uninstall;
    // having no record still gives 0.
    return result.failed.isEmpty() && result.runningFrom.isEmpty() ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    if (const int ended = RunFromTerminal(argc, argv); ended >= 0)
        return ended;
    // Checked before QApplication is made, so a missing display ends with a message and code 2;
    // setting QT_QPA_PLATFORM passes the check.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("jukora-install needs a graphical display; start it from a desktop session.\n",
                   stderr);
        return 2;
    }
    // The toolkit sees only the program name.
    int toolkitArgc = 1; // the options are read above; the toolkit takes none
    QApplication app(toolkitArgc, argv);
    QApplication::setApplicationName(QStringLiteral("jukora-install"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/jukora.png")));

    // When JUKORA_INSTALL_SCRIPT names a script, the scripted dialogs answer every message box in
    // place of the shown ones.
    const QString script = qEnvironmentVariable("JUKORA_INSTALL_SCRIPT");
    QtInstallDialogs shown;
    std::optional<ScriptedInstallDialogs> scripted;
    if (!script.isEmpty())
        scripted.emplace(script);
    InstallDialogs& dialogs = scripted ? static_cast<InstallDialogs&>(*scripted) : shown;

    // The installer's own folder, from which CopyFile takes its source files.
    frmInstall form(dialogs, QApplication::applicationDirPath());
    if (scripted)
        scripted->Attach(form);
    form.Form_Load();
    form.show();
    if (scripted)
        QTimer::singleShot(0, &form, [&] { scripted->Run(form); });
    return app.exec();
}
