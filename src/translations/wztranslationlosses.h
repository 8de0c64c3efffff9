#pragma once
// What the published page leaves out of translated texts. The page shows a translation where it
// shows the text it translates, as HTML through its allow-list (base/wzpagemarkup.h), so a
// translator's markup is trimmed as the project's own is; the export and the translations
// editor name it with these.
#include "translations/pofile.h"

struct TranslationLoss
{
    QString source;    // the language code or the file the translation comes from
    QString message;   // the translated message, as one short line
    QStringList parts; // what the page leaves out of its translation
};

// The losses met first, and how many more translated texts lose something: a received folder
// may hold a hundred thousand of them, and each is named on a line of its own.
struct TranslationLosses
{
    static constexpr int maxNamed = 20;
    QList<TranslationLoss> named;
    qsizetype more = 0;

    bool isEmpty() const { return named.isEmpty(); }
};

// Adds what the page leaves out of each translated text, in the order of the messages.
void addTranslationLosses(const QString &source, const TranslationMap &texts, TranslationLosses *losses);
// The same for each language of the dictionaries, in the order of their codes.
TranslationLosses translationLosses(const LanguageTranslations &translations);
