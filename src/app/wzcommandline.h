#pragma once

#include <QStringList>

#include <functional>

// What the command line asks for.
struct WzCommandLine
{
    // Files in command-line order; folders named before -x are expanded to their images and projects.
    QStringList files;
    bool batch = false;
    // The argument after -t.
    QString tPath;
    // The option words "help" and "version".
    bool help = false;
    bool version = false;
};

// What "--help" prints.
QString commandLineUsage();

// Reads the arguments after the program name (arguments[0]). onDebug runs when the option
// word "debug" is read, so that the lines of later arguments already reach the log; quiet
// suppresses those lines (for a look at the command line before the application exists).
WzCommandLine readCommandLine(const QStringList &arguments, const std::function<void()> &onDebug = {},
                              bool quiet = false);
