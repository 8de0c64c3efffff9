#include "app/wzcommandline.h"

#include "app/wzapplog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

WzCommandLine readCommandLine(const QStringList &arguments, const std::function<void()> &onDebug, bool quiet)
{
    WzCommandLine result;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (!quiet)
            qCDebug(lcApp) << QLatin1String("arg ") + arg;
        if (arg.startsWith(QLatin1Char('-')) && arg.size() >= 2) {
            if (arg.at(1) == QLatin1Char('-')) {
                const QString word = arg.mid(2).toLower();
                if (word == QLatin1String("swf")) {
                    if (i + 1 < arguments.size())
                        ++i;
                } else if (word == QLatin1String("debug")) {
                    if (onDebug)
                        onDebug();
                } else if (word == QLatin1String("help")) {
                    result.help = true;
                } else if (word == QLatin1String("version")) {
                    result.version = true;
                }
            }
            if (arg.at(1) == QLatin1Char('x')) {
                result.batch = true;
            } else if (arg.at(1) == QLatin1Char('t')) {
                ++i;
                if (i < arguments.size())
                    result.tPath = arguments.at(i);
            }
            continue;
        }
        const QFileInfo info(arg);
        if (!info.isDir() || result.batch) {
            result.files.append(arg);
            continue;
        }
        const QStringList patterns = {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                                      QStringLiteral("*.tif"), QStringLiteral("*.tiff"), QStringLiteral("*.mov"),
                                      QStringLiteral("*.rtvx")};
        const QDir dir(arg);
        const QFileInfoList entries = dir.entryInfoList(patterns, QDir::Files, QDir::Unsorted);
        for (const QFileInfo &entry : entries)
            result.files.append(entry.absoluteFilePath());
    }
    return result;
}

QString commandLineUsage()
{
    return QCoreApplication::translate(
        "WzCommandLine",
        "Usage: rotavista [options] [file...]\n"
        "Opens the first project, skin or skin package given; a folder stands for its images and projects.\n"
        "\n"
        "Options:\n"
        "  -x file...  Export every HTML5 output of each project file without a window, then exit.\n"
        "  -t file     Open the file as well when no project was opened.\n"
        "  --debug     Write a log (rotavista.log) in the working folder.\n"
        "  --help      Show this text and exit.\n"
        "  --version   Show the version and exit.\n");
}
