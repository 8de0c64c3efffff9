/*
 * Turns the argument list into one WzCommandLine and supplies the help text. Arguments are read
 * once, from left to right: Qt's own options are stepped over, the program's options set fields of
 * the result, and what is left is taken as files or folders. Nothing is opened, exported or
 * printed here; bad input is gathered in unknownOptions and incompleteOptions, and reading goes on
 * after it. Order matters in two places: -x changes how the folders after it are taken, and
 * --debug acts the moment it is reached.
 */
#include "app/wzcommandline.h"

#include "app/wzapplog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

// Qt's own options, which the application object takes off the command line (those of the X11
// platform only there). Written with one or two dashes.
struct QtOption
{
    const char *name;
    // Decides whether the next argument is skipped too. If it were false for an option that has a
    // value, that value would be read as a file to open.
    bool takesValue;
};
constexpr QtOption qtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"reverse", false},
    {"widgetcount", false},
    {"testability", false},
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"name", true},
    {"visual", true},
    {"nograb", false},
    {"dograb", false},
};
// Qt's options that carry their value after "=".
constexpr const char *qtValueOptions[] = {"style=", "stylesheet=", "qmljsdebugger="};

// The name of an option without its one or two dashes.
QString optionName(const QString &arg)
{
    return arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
}

// How many arguments from index a Qt option takes, its value included; 0 when arguments[index]
// is none of Qt's options.
int qtOptionLength(const QStringList &arguments, qsizetype index)
{
    const QString name = optionName(arguments.at(index));
    // Checked before the table, which compares whole names: "-style=fusion" is one argument, while
    // "-style fusion" is found below and takes two.
    for (const char *prefix : qtValueOptions) {
        if (name.startsWith(QLatin1String(prefix)))
            return 1;
    }
    for (const QtOption &option : qtOptions) {
        // An option at the very end has no value to take and counts as one, so the caller never
        // steps past the list.
        if (name == QLatin1String(option.name))
            return option.takesValue && index + 1 < arguments.size() ? 2 : 1;
    }
    return 0;
}

} // namespace

WzCommandLine readCommandLine(const QStringList &arguments, const std::function<void()> &onDebug, bool quiet)
{
    WzCommandLine result;
    // Index 0 is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (!quiet)
            qCDebug(lcApp) << QLatin1String("arg ") + arg;
        // A lone "-" is too short to be an option and is handled as a file name.
        if (arg.startsWith(QLatin1Char('-')) && arg.size() >= 2) {
            if (const int length = qtOptionLength(arguments, i)) {
                // The loop adds the last step itself: for "-platform offscreen" the length is 2,
                // so i moves by 1 here and by 1 in the loop.
                i += length - 1;
                continue;
            }
            bool known = true;
            if (arg.at(1) == QLatin1Char('-')) {
                // Long options match in any case, so "--Help" works; the single-letter ones and
                // Qt's names must match exactly.
                const QString word = arg.mid(2).toLower();
                if (word == QLatin1String("swf")) {
                    // Accepted without effect; its value is skipped so that it does not end up
                    // among the files.
                    if (i + 1 < arguments.size())
                        ++i;
                } else if (word == QLatin1String("debug")) {
                    // Called at once instead of being noted in the result, so a log started there
                    // can receive the lines about the arguments that follow.
                    if (onDebug)
                        onDebug();
                } else if (word == QLatin1String("help")) {
                    result.help = true;
                } else if (word == QLatin1String("version")) {
                    result.version = true;
                } else if (word == QLatin1String("allow-output")) {
                    if (i + 1 < arguments.size())
                        result.allowedOutputs.append(arguments.at(++i));
                    else
                        result.incompleteOptions.append(arg);
                } else if (word == QLatin1String("replace-files")) {
                    result.replaceFiles = true;
                } else if (word.startsWith(QLatin1String("allow-output="))) {
                    // Cut from arg, not from the lowercased word, to keep the case of the path.
                    // Later equals signs stay in it: "--allow-output=/tmp/a=b" gives "/tmp/a=b".
                    const QString folder = arg.section(QLatin1Char('='), 1);
                    if (folder.isEmpty())
                        result.incompleteOptions.append(arg);
                    else
                        result.allowedOutputs.append(folder);
                } else {
                    known = false;
                }
            } else if (arg == QLatin1String("-x")) {
                result.batch = true;
            } else if (arg == QLatin1String("-t")) {
                // The last -t wins when several are given.
                ++i;
                if (i < arguments.size())
                    result.tPath = arguments.at(i);
            } else if (arg == QLatin1String("-h")) {
                result.help = true;
            } else if (arg == QLatin1String("-v")) {
                result.version = true;
            } else {
                known = false;
            }
            if (!known)
                result.unknownOptions.append(arg);
            continue;
        }
        // After -x a folder is listed as it was typed, not expanded. A path that does not exist is
        // listed as well, leaving the failure to whoever opens it.
        const QFileInfo info(arg);
        // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a
        // document names
        if (!info.isDir() || result.batch) {
            result.files.append(arg);
            continue;
        }
        const QStringList patterns = {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                                      QStringLiteral("*.tif"), QStringLiteral("*.tiff"), QStringLiteral("*.mov"),
                                      QStringLiteral("*.rtvx")};
        // Only files directly in the folder are found, in no fixed order; the patterns ignore
        // case, so "A.JPG" matches.
        const QDir dir(arg);
        // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a
        // document names
        const QFileInfoList entries = dir.entryInfoList(patterns, QDir::Files, QDir::Unsorted);
        for (const QFileInfo &entry : entries)
            result.files.append(entry.absoluteFilePath());
    }
    return result;
}

QString commandLineUsage()
{
    // The whole text is a single translation key: after any change to it, existing translations no
    // longer apply and the English text is shown until they are updated. The options are listed by
    // hand, so a change in readCommandLine needs one here too.
    return QCoreApplication::translate(
        "WzCommandLine",
        "Usage: rotavista [options] [file...]\n"
        "Opens the first project, skin or skin package given; a folder stands for its images and projects.\n"
        "\n"
        "Options:\n"
        "  -x file...     Export every HTML5 output of each project file without a window, then exit.\n"
        "  -t file        Open the file as well when no project was opened.\n"
        "  --allow-output folder\n"
        "                 Let the projects of this run write their outputs into the folder (and the\n"
        "                 folders in it) although it lies outside their own folders. A project file\n"
        "                 cannot allow this itself. Can be given more than once.\n"
        "  --replace-files\n"
        "                 Let the exports of this run replace the files in their folders that no\n"
        "                 export of the same output wrote, or that were changed since (an export\n"
        "                 names them all when it stops for them). They are kept until the export is\n"
        "                 complete, and come back when it fails or is stopped.\n"
        "  --debug        Write a log (rotavista.log) in the working folder.\n"
        "  -h, --help     Show this text and exit.\n"
        "  -v, --version  Show the version and exit.\n"
        "Qt's own options (-platform, -style, ...) are understood as well.\n"
        "\n"
        "Exit status: 0 when done; 1 when -x left a file unexported; 2 for a command line that cannot\n"
        "be carried out; 3 when the window has no display to open on (-x needs none); 129, 130 or 143\n"
        "when -x was stopped by SIGHUP, SIGINT (Ctrl+C) or SIGTERM: the export under way was rolled back.\n");
}
