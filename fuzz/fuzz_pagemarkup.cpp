// libFuzzer target: reads arbitrary bytes as a text a published page shows as HTML, and names what
// the page's allow-list leaves out of it. Whatever the text, the reading ends, each part is named
// once and not empty; a text with no "<" loses nothing but what its character references make;
// a picture taken as the output's own has no way up, no scheme and no separator of another system.
// Read as a line the player tells on the console, the text names one part of a text in one line,
// or nothing.

#include "base/wzpagemarkup.h"

#include "fuzzcheck.h"

#include <QSet>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList parts = WzPageMarkup::dropped(text);
    check(QSet<QString>(parts.cbegin(), parts.cend()).size() == parts.size());
    for (const QString &part : parts)
        check(!part.isEmpty());
    if (!text.contains(u'<'))
        check(parts.isEmpty());
    if (WzPageMarkup::isOwnPicture(text)) {
        const QString path = text.section(u'?', 0, 0).section(u'#', 0, 0);
        check(!path.startsWith(u'/') && !text.contains(u'\\') && !path.section(u'/', 0, 0).contains(u':'));
        check(!path.split(u'/').contains(QStringLiteral("..")));
    }
    const QString told = WzPageMarkup::toldLeftOut(text);
    if (!told.isEmpty())
        check(text.startsWith(QLatin1String("rotavista-left-out\t")) && !told.contains(u'\n') && told.size() < 400);
    return 0;
}
