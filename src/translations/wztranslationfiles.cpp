/*
 * Puts translation file names into a fixed order and words the notice about files that share a
 * language.
 */
#include "translations/wztranslationfiles.h"

#include <QCoreApplication>

#include <algorithm>

void sortTranslationFileNames(QStringList &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        // "De.po" and "de.po" compare equal when case is ignored; the second comparison then puts
        // "De.po" first, where std::sort alone could leave either order.
        return folded != 0 ? folded < 0 : a < b;
    });
}

QString sameLanguageFilesText(const QStringList &files, const QString &language)
{
    QStringList left;
    for (qsizetype i = 0; i + 1 < files.size(); ++i)
        left << QLatin1Char('\'') + files.at(i) + QLatin1Char('\'');
    return QCoreApplication::translate("TranslationFiles",
                                       "The translation files %1 and '%2' are of the same language '%3': outputs use "
                                       "'%2' (the last by name) and leave out %1.")
        .arg(left.join(QStringLiteral(", ")), files.constLast(), language);
}
