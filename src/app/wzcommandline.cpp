#include "app/wzcommandline.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

WzCommandLine readCommandLine(const QStringList &arguments, const std::function<void()> &onDebug, bool quiet)
{
    WzCommandLine result;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (!quiet)
            qDebug() << "arg " + arg;
        if (arg.startsWith(QLatin1Char('-')) && arg.size() >= 2) {
            if (arg.at(1) == QLatin1Char('-')) {
                const QString word = arg.mid(2).toLower();
                if (word == QLatin1String("swf")) {
                    if (i + 1 < arguments.size())
                        ++i;
                } else if (word == QLatin1String("debug")) {
                    if (onDebug)
                        onDebug();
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
