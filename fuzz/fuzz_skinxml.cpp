// libFuzzer target: reads arbitrary bytes as "skin.xml", then writes the skin and reads
// it back twice: what the program writes it must read, and after the parser has
// normalised the text once, writing must be stable. No number may turn into "nan".

#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/skin.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        static int argc = 1;
        static char name[] = "fuzz_skinxml";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\n*.critical=false"));
        fillSkinVocabulary();
        return true;
    }();
    Q_UNUSED(ready);
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const SkinSPtr skin = Skin::create();
    ZipWriter asset;
    asset.addFile("asset", QStringLiteral("images/a.png"));
    ZipReader archive(asset.bytes());
    archive.open();
    if (skin->readXml(input, &archive) != 0)
        return 0;
    ZipWriter first;
    const QByteArray xml = skin->writeXml(&first);
    const QByteArray lower = input.toLower();
    if (xml.contains("nan") && !lower.contains("nan") && !lower.contains("inf"))
        abort();
    const SkinSPtr second = Skin::create();
    ZipReader firstRead(first.bytes());
    firstRead.open();
    if (second->readXml(xml, &firstRead) != 0)
        abort();
    ZipWriter secondArchive;
    const QByteArray xml2 = second->writeXml(&secondArchive);
    const SkinSPtr third = Skin::create();
    ZipReader secondRead(secondArchive.bytes());
    secondRead.open();
    if (third->readXml(xml2, &secondRead) != 0)
        abort();
    ZipWriter thirdArchive;
    if (third->writeXml(&thirdArchive) != xml2)
        abort();
    return 0;
}
