#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// Language codes as projects, skins and translation files write them: a language part,
// optionally "-" and a region part ("de", "de-AT", "pt-BR"). Every language offered comes from
// Qt's locale database; the names are Qt's English ones.

// One locale of Qt's database as the language lists use it.
struct WzLanguageLocale
{
    QLocale::Language language = QLocale::AnyLanguage;
    // The locale's name with "_" turned into "-" ("de-AT").
    QString code;
    // The language part of the name ("de").
    QString mainCode;
    QString languageName;
    QString countryName;
};

// Left out of every language list, besides the C locale: the language value 220 (Oromo).
inline constexpr int excludedLanguageValue = 220;

// Every locale Qt knows, in Qt's order (by language), without the excluded ones.
QList<WzLanguageLocale> languageLocales();

// Whether the text is written as a language code: two or three letters, then any number of "-"
// and one to eight letters or digits. A translation file names its own language, and the page
// looks its texts up by it: anything else is no language.
bool isLanguageCode(const QString &code);

// The part of a code before its first "-"; the whole code when it has none.
QString mainLanguageCode(const QString &code);

// Every main code and every regional code with its label, as two parallel lists: a language's
// main code ("German (de)") directly before its first regional code ("German Austria (de-AT)").
void languageCodesAndNames(QStringList &codes, QStringList &labels);
