#pragma once

#include <QStringList>

#include <csignal>
#include <functional>

// What the command line asks for.
struct WzCommandLine
{
    // Files in command-line order; folders named before -x are expanded to their images and projects.
    QStringList files;
    bool batch = false;
    // The argument after -t.
    QString tPath;
    // "--help" or "-h", "--version" or "-v".
    bool help = false;
    bool version = false;
    // "--allow-output folder": folders the projects of this run may write their outputs into
    // wherever they lie, as typed. A project file cannot give them.
    QStringList allowedOutputs;
    // "--replace-files": the exports of this run may replace the files in their way that no export
    // of theirs wrote as they are.
    bool replaceFiles = false;
    // Options neither the program nor Qt knows, as typed.
    QStringList unknownOptions;
    // Options given without the value they need.
    QStringList incompleteOptions;
};

// The exit codes of the program, as "--help" lists them.
enum WzExitCode : int {
    ExitDone = 0,
    // Batch mode: a file given was not exported.
    ExitNotExported = 1,
    ExitUsage = 2,
    // The window needs a display and none was found.
    ExitNoDisplay = 3,
};

// The signals that stop a batch run: the export under way is rolled back and the run ends with
// 128 + the signal's number ("--help" lists each).
inline constexpr int batchStopSignals[] = {SIGHUP, SIGINT, SIGTERM};

// What "--help" prints.
QString commandLineUsage();

// Reads the arguments after the program name (arguments[0]). onDebug runs when the option
// word "debug" is read, so that the lines of later arguments already reach the log; quiet
// suppresses those lines (for a look at the command line before the application exists).
// Qt's own options (-platform, -style, ...) are passed over with their values.
WzCommandLine readCommandLine(const QStringList &arguments, const std::function<void()> &onDebug = {},
                              bool quiet = false);
