#pragma once

#include <QString>

// The least the project needs of its translations until they are built: the name under which
// a language is listed. The native name of the locale ("English" for "en"); when that is
// empty the language name, joined with the country name by "/" for a code with a country.
QString languageDisplayName(const QString &languageCode);
