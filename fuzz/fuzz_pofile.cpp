// libFuzzer target: reads arbitrary bytes as a PO file. The tolerant reader and the language rule
// must take anything; what the entry reader accepts must come back unchanged through writing and
// reading, and the tolerant reader must find in that text what the entries say. A template entry
// made of the input must read back as its message.

#include "translations/pofile.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QString text;
    if (!decodePoText(input, QStringLiteral("fuzz.po"), &text, nullptr))
        return 0;
    parsePoText(text);
    if (poFileLanguage(text, QStringLiteral("de_AT.po")).contains(u'_'))
        abort();

    QList<PoEntry> entries;
    if (parsePoEntries(text, &entries, nullptr)) {
        const QString written = poText(entries);
        QList<PoEntry> again;
        if (!parsePoEntries(written, &again, nullptr) || again != entries || poText(again) != written)
            abort();
        TranslationMap expected;
        for (const PoEntry &entry : entries) {
            if (!entry.obsolete && !entry.hasPlural && !entry.msgid.isEmpty())
                expected.insert(entry.msgid, entry.msgstr.value(0));
        }
        if (parsePoText(written) != expected)
            abort();
    }

    const QString message = text.left(text.size() / 2);
    QString pot;
    QTextStream stream(&pot);
    writePotHeader(stream, QStringLiteral("en"));
    writePotEntry(stream, message, text.mid(text.size() / 2));
    stream.flush();
    TranslationMap map = parsePoText(pot);
    if (map.size() != (message.isEmpty() ? 0 : 1) || (!message.isEmpty() && map.value(message) != QString()))
        abort();
    if (!parsePoEntries(pot, &entries, nullptr) || entries.size() != (message.isEmpty() ? 1 : 2))
        abort();
    return 0;
}
