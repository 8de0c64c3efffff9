#pragma once

#include <QString>

// The name under which a language code is listed: the native name of its locale ("Deutsch" for
// "de"; "English" for "en", whose locale Qt names "American English"); when Qt knows none, the
// language name, joined with the country name by "/" for a code with a region.
QString languageDisplayName(const QString &languageCode);

// The key of the project's own row in the translation maps of the project settings
// ("translationsnames", "translationsenabled", "translationsavailable"). It is the same in every
// interface language, so that switching the interface language keeps the row's entries; the
// translations table shows it translated.
inline QString projectTranslationsKey()
{
    return QStringLiteral("Project");
}
