#include "output/wzmediakind.h"

#include "output/exporttext.h"
#include "skin/media/wzskinimage.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <iterator>

namespace {

// Enough of the start of a file for every signature below: PDF allows its header anywhere in
// the first kilobyte, and an SVG document's root may follow a comment or two.
constexpr qint64 SignatureBytes = 4096;
constexpr qsizetype PdfHeaderWithin = 1024;
constexpr qsizetype TransportPacket = 188;
constexpr char TransportSync = 0x47;

QByteArray at(const QByteArray &bytes, qsizetype offset, qsizetype length)
{
    return bytes.size() >= offset + length ? bytes.mid(offset, length) : QByteArray();
}

// The box type of an ISO base media (MP4, QuickTime, AVIF) file's first box, and the major
// brand when that box is "ftyp".
bool isIsoMediaFile(const QByteArray &bytes, QByteArray *brand)
{
    static const QByteArray firstBoxes[] = {"ftyp", "moov", "mdat", "free", "wide", "skip", "pnot"};
    const QByteArray box = at(bytes, 4, 4);
    if (box.isEmpty() || std::find(std::begin(firstBoxes), std::end(firstBoxes), box) == std::end(firstBoxes))
        return false;
    *brand = box == "ftyp" ? at(bytes, 8, 4) : QByteArray();
    return true;
}

bool isStillPictureBrand(const QByteArray &brand)
{
    return brand == "avif" || brand == "avis" || brand == "heic" || brand == "mif1";
}

bool isVideo(const QByteArray &bytes)
{
    QByteArray brand;
    if (isIsoMediaFile(bytes, &brand))
        return !isStillPictureBrand(brand);
    return bytes.startsWith("\x1a\x45\xdf\xa3") // WebM, Matroska
           || bytes.startsWith("OggS") || bytes.startsWith("FLV\x01")
           || (bytes.startsWith("RIFF") && at(bytes, 8, 4) == "AVI ")
           || bytes.startsWith(QByteArrayView("\0\0\x01\xba", 4)) // MPEG program stream
           || bytes.startsWith(QByteArrayView("\0\0\x01\xb3", 4)) // MPEG video stream
           || (bytes.size() > TransportPacket && bytes.at(0) == TransportSync
               && bytes.at(TransportPacket) == TransportSync);
}

// An SVG document: the first element of the text is "svg".
bool isSvgDocument(const QByteArray &bytes)
{
    // Bounded: walked only to the first element, as it streams; nothing is kept.
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name() == QLatin1String("svg");
    }
    return false;
}

bool isPicture(const QByteArray &bytes)
{
    QByteArray brand;
    if (isIsoMediaFile(bytes, &brand))
        return isStillPictureBrand(brand);
    return !rasterImageFormat(bytes).isEmpty() || isSvgDocument(bytes);
}

bool isPdf(const QByteArray &bytes)
{
    return bytes.left(PdfHeaderWithin).contains("%PDF-");
}

} // namespace

bool fileHoldsMedia(WzGatedFile &file, WzMediaKind kind)
{
    const QByteArray bytes = file.read(SignatureBytes);
    switch (kind) {
    case WzMediaKind::Video:
        return isVideo(bytes);
    case WzMediaKind::Picture:
        return isPicture(bytes);
    case WzMediaKind::Pdf:
        return isPdf(bytes);
    }
    return false;
}

QString mediaKindText(WzMediaKind kind)
{
    switch (kind) {
    case WzMediaKind::Video:
        return exportText("a video");
    case WzMediaKind::Picture:
        return exportText("a picture");
    case WzMediaKind::Pdf:
        return exportText("a PDF document");
    }
    return {};
}
