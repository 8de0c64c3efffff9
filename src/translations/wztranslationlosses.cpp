#include "translations/wztranslationlosses.h"

#include "base/wzpagemarkup.h"

namespace {

constexpr qsizetype shownMessageLength = 60;
// Parts named of one text; a text may bring thousands, and each line stays readable.
constexpr qsizetype shownParts = 10;

QString shownMessage(const QString &message)
{
    const QString line = message.simplified();
    return line.size() > shownMessageLength ? line.left(shownMessageLength) + QChar(0x2026) : line;
}

} // namespace

void addTranslationLosses(const QString &source, const TranslationMap &texts, TranslationLosses *losses)
{
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        // One more than is named, to know that there are more.
        QStringList parts = WzPageMarkup::dropped(it.value(), shownParts + 1);
        if (parts.isEmpty())
            continue;
        if (parts.size() > shownParts) {
            parts.resize(shownParts);
            parts << QString(QChar(0x2026));
        }
        if (losses->named.size() < TranslationLosses::maxNamed)
            losses->named.append({source, shownMessage(it.key()), std::move(parts)});
        else
            ++losses->more;
    }
}

TranslationLosses translationLosses(const LanguageTranslations &translations)
{
    TranslationLosses losses;
    for (auto it = translations.cbegin(); it != translations.cend(); ++it)
        addTranslationLosses(it.key(), it.value(), &losses);
    return losses;
}
