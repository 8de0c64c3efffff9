/*
 * Finds a display name for a language code, trying Qt's native name before its English ones.
 */
#include "project/wzprojecttranslations.h"

#include <QLocale>

QString languageDisplayName(const QString &languageCode)
{
    // Replaces in a copy: "de-AT" is looked up as "de_AT", while the region check below still
    // finds the hyphen.
    const QLocale locale(QString(languageCode).replace(u'-', u'_'));
    if (languageCode == QLatin1String("en"))
        return QStringLiteral("English");
    const QString native = locale.nativeLanguageName();
    if (!native.isEmpty())
        return native;
    const QString language = QLocale::languageToString(locale.language());
    if (!languageCode.contains(u'-'))
        return language;
    return language + u'/' + QLocale::territoryToString(locale.territory());
}
