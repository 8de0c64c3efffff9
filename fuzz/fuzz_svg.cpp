// libFuzzer target: takes arbitrary bytes as the SVG document of a skin element, cleans it as
// every drawing of a skin's SVG does, and draws it as the editor and the export do. What the
// cleaning leaves holds nothing that makes the renderer open a file (no processing instruction,
// no document type, no entity, no picture but a raster picture inside the document), and
// cleaning it again gives the same text.

#include "skin/media/skinsvg.h"
#include "skin/media/wzskinimage.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

namespace {

QStringView localPart(QStringView name)
{
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// An address whose picture the renderer reads from the document itself, as raster bytes.
bool isRasterDataAddress(QStringView address)
{
    address = address.trimmed();
    const qsizetype at = address.lastIndexOf(QLatin1String("base64,"));
    return address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) && at >= 0
           && !rasterImageFormat(QByteArray::fromBase64(address.mid(at + 7).toLatin1())).isEmpty();
}

// Whether the cleaned text still holds anything that reaches outside the document.
bool reachesOut(const QByteArray &svg)
{
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return true;
        case QXmlStreamReader::StartElement:
            if (localPart(reader.name()) != QLatin1String("image"))
                break;
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                if (localPart(attribute.qualifiedName()) == QLatin1String("href")
                    && !isRasterDataAddress(attribute.value()))
                    return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        static int argc = 1;
        static char name[] = "fuzz_svg";
        static char *argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
        QLoggingCategory::setFilterRules(
            QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false"));
        return true;
    }();
    Q_UNUSED(ready);
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray cleaned = svgWithoutExternalReferences(input);
    if (reachesOut(cleaned))
        abort();
    if (!cleaned.isEmpty() && svgWithoutExternalReferences(cleaned) != cleaned)
        abort();
    // The drawings of the editor's canvas and of the export's PNG renderings.
    QSvgRenderer(cleaned).viewBox();
    renderSvgToImage(input, QSize(64, 48));
    renderSvgToImage(input, QSize());
    return 0;
}
