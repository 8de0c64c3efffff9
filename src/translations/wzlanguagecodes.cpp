/*
 * Builds the language lists from Qt's locale database and takes language codes apart.
 * languageLocales() turns the database into plain records, and languageCodesAndNames() walks these
 * once to fill the code and label lists, relying on the records of one language standing together.
 */
#include "translations/wzlanguagecodes.h"

#include <QRegularExpression>
#include <QSet>

QList<WzLanguageLocale> languageLocales()
{
    QList<WzLanguageLocale> locales;
    const QList<QLocale> all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    locales.reserve(all.size());
    for (const QLocale &locale : all) {
        if (locale.language() == QLocale::C || locale.language() == excludedLanguageValue)
            continue;
        // Qt's name leaves out the script, so locales that differ only in script, such as Serbian
        // in Cyrillic and in Latin for "sr_RS", give the same code here; languageCodesAndNames()
        // drops the repeats.
        const QString name = locale.name();
        locales.append({locale.language(), QString(name).replace(u'_', u'-'), name.section(u'_', 0, 0),
                        QLocale::languageToString(locale.language()), QLocale::territoryToString(locale.territory())});
    }
    return locales;
}

bool isLanguageCode(const QString &code)
{
    // Accepts "pt-BR" and "deu"; refuses "de_AT" for its underscore and "d" as too short.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$"));
    return pattern.match(code).hasMatch();
}

QString mainLanguageCode(const QString &code)
{
    return code.section(u'-', 0, 0);
}

void languageCodesAndNames(QStringList &codes, QStringList &labels)
{
    codes.clear();
    labels.clear();
    QSet<QString> seen;
    const auto append = [&](const QString &code, const QString &label) {
        // A code and its label always repeat together, so dropping repeats by code keeps the
        // two lists parallel.
        if (seen.contains(code))
            return;
        seen.insert(code);
        codes.append(code);
        labels.append(label);
    };
    QLocale::Language previous = QLocale::AnyLanguage;
    for (const WzLanguageLocale &locale : languageLocales()) {
        if (locale.language != previous)
            append(locale.mainCode, QStringLiteral("%1 (%2)").arg(locale.languageName, locale.mainCode));
        previous = locale.language;
        append(locale.code, QStringLiteral("%1 %2 (%3)").arg(locale.languageName, locale.countryName, locale.code));
    }
}
