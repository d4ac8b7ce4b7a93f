// The player's command line before anything else starts: the options it answers by itself
// (--help, --version), an unknown option it refuses, and the files it hands to the player.
// Needs no display and no application object.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLineRequest {
    enum class Action {
        Run,     // start the player with `files`
        Help,    // print the usage text and end with 0
        Version, // print the name and version and end with 0
        Refuse,  // print why and the hint to --help and end with 2
    };
    Action action = Action::Run;
    QStringList files; // the file arguments, in order; the "--" that ends the options is not one
    QString unknown;   // the option refused, for Refuse
};

// Reads the arguments after the program's name. An argument that begins with "-" (and is more
// than "-") is an option until "--", after which every argument is a file. The first option that
// is not known refuses the whole line, so that nothing starts on a mistyped option.
CommandLineRequest ReadCommandLine(const QStringList& arguments);

// What --help prints: the usage, what a file argument does, the environment variables a user may
// set and where the library lives.
QString UsageText();

// What --version prints: "Jukora <major>.<minor>".
QString VersionText();

// What an unknown option prints: the option and the hint to --help.
QString RefusalText(const QString& option);
