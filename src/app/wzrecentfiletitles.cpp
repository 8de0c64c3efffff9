/*
 * Builds the texts in two passes: the bare names are gathered first, so that the second pass can
 * tell which of them occur more than once.
 */
#include "app/wzrecentfiletitles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringList recentFileTitles(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    QStringList titles;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString name = QDir::toNativeSeparators(names.at(i));
        // Names are compared case-sensitively. /a/p.x and /b/p.x give "p.x (/a)" and "p.x (/b)"; a
        // name that occurs once stays bare.
        titles.append(names.count(names.at(i)) == 1
                          ? name
                          : QCoreApplication::translate("RecentFiles", "%1 (%2)")
                                .arg(name, QDir::toNativeSeparators(QFileInfo(paths.at(i)).absolutePath())));
    }
    return titles;
}
