#include "skin/media/skinsvg.h"

#include "base/wzreaderkinds.h"
#include "base/wzxmlstream.h"
#include "skin/media/wzskinimage.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>

QByteArray gunzipBytes(const QByteArray &data, QString *error)
{
    if (data.size() < 2 || uchar(data.at(0)) != 0x1f || uchar(data.at(1)) != 0x8b)
        return data;
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QByteArray();
    };
    z_stream stream{};
    // 16 + MAX_WBITS: zlib reads the gzip header itself, optional fields included.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return fail(QStringLiteral("cannot start decompression"));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray result;
    char buffer[65536];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&stream);
            return fail(status == Z_BUF_ERROR ? QStringLiteral("truncated gzip data")
                                              : QStringLiteral("corrupt gzip data"));
        }
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        if (result.size() + produced > MaxSkinPictureBytes) {
            inflateEnd(&stream);
            return fail(QStringLiteral("decompressed data too large"));
        }
        result.append(buffer, produced);
    }
    inflateEnd(&stream);
    return result;
}

namespace {

QStringView localPart(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

// The bytes a data: address holds; none for any other address. The renderer decodes what follows
// the last "base64," with every image reader there is, the SVG reader included, and an SVG picture
// inside would be read without this cleaning.
QByteArray embeddedPicture(QStringView address)
{
    address = address.trimmed();
    if (!address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return {};
    const QLatin1String marker("base64,");
    const qsizetype at = address.lastIndexOf(marker);
    if (at < 0)
        return {};
    return QByteArray::fromBase64(address.mid(at + marker.size()).toLatin1());
}

// The pixels of the raster picture a data: address holds, as its header announces them; -1 for
// any other address.
qint64 embeddedRasterPixels(QStringView address)
{
    const QByteArray picture = embeddedPicture(address);
    return rasterImageFormat(picture).isEmpty() ? -1 : announcedRasterPixels(picture);
}

bool isPictureAddress(const QXmlStreamAttribute &attribute)
{
    return localPart(attribute.qualifiedName()) == QLatin1String("href");
}

// The address of an embedded raster picture as the renderer may be given it: the picture as a
// skin's picture is decoded, written again as PNG, so that no reader of the renderer sees a
// stranger's bytes; an address of nothing for a picture refused. Empty for any other address.
QString ownPictureAddress(QStringView address)
{
    const QByteArray picture = embeddedPicture(address);
    if (rasterImageFormat(picture).isEmpty())
        return {};
    const QImage decoded = decodeRasterImage(picture);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (decoded.isNull() || !decoded.save(&buffer, "PNG"))
        return QStringLiteral("data:,");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(encoded.toBase64());
}

// Whether an <image> draws a raster picture from inside the document, which the copy replaces.
bool drawsEmbeddedPicture(const QXmlStreamReader &reader)
{
    if (localPart(reader.name()) != QLatin1String("image"))
        return false;
    const QXmlStreamAttributes attributes = reader.attributes();
    return std::any_of(attributes.begin(), attributes.end(), [](const QXmlStreamAttribute &attribute) {
        return isPictureAddress(attribute) && !rasterImageFormat(embeddedPicture(attribute.value())).isEmpty();
    });
}

// The pixels of the raster picture an element draws from inside the document: 0 for an element
// that draws none, -1 for an <image> of a picture from anywhere else.
qint64 drawnPicturePixels(const QXmlStreamReader &reader)
{
    if (localPart(reader.name()) != QLatin1String("image"))
        return 0;
    qint64 pixels = 0;
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        if (!isPictureAddress(attribute))
            continue;
        pixels = embeddedRasterPixels(attribute.value());
        if (pixels < 0)
            return -1;
    }
    return pixels;
}

// What reading a document as the renderer reads it found.
struct SvgReading
{
    // The pixels of all raster pictures inside, as their headers announce them.
    qint64 rasterPixels = 0;
    // Whether the renderer may take the document as written: nothing in it is left out.
    bool complete = true;
    bool readable = true;
};

// Reads the document as the renderer does; with a copy, writes into it what the renderer may see.
SvgReading readSvg(const QByteArray &plain, QXmlStreamWriter *copy)
{
    SvgReading reading;
    qint64 keptPixels = 0;
    int depth = 0;
    // Names stay as written ("xlink:href"), as the renderer looks them up by their prefix.
    const auto visit = [&](const QXmlStreamReader &reader) {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartDocument:
            if (copy)
                copy->writeStartDocument();
            break;
        case QXmlStreamReader::StartElement: {
            if (depth >= MaxSvgDepth) {
                reading.complete = false;
                return WzXmlStep::SkipElement;
            }
            const qint64 pixels = drawnPicturePixels(reader);
            // A picture refused claims beyond any bound: counted as just beyond a picture's.
            reading.rasterPixels += std::clamp<qint64>(pixels, 0, MaxSkinPicturePixels + 1);
            // Pictures from anywhere else, and those beyond what one picture may hold together.
            if (pixels < 0 || keptPixels + pixels > MaxSkinPicturePixels) {
                reading.complete = false;
                return WzXmlStep::SkipElement;
            }
            keptPixels += pixels;
            ++depth;
            if (pixels > 0 && drawsEmbeddedPicture(reader))
                reading.complete = false;
            if (!copy)
                break;
            copy->writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                const QString plainPicture =
                    isPictureAddress(attribute) ? ownPictureAddress(attribute.value()) : QString();
                copy->writeAttribute(attribute.qualifiedName().toString(),
                                     plainPicture.isEmpty() ? attribute.value().toString() : plainPicture);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (copy)
                copy->writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (!copy)
                break;
            if (reader.isCDATA())
                copy->writeCDATA(reader.text().toString());
            else
                copy->writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            if (copy)
                copy->writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::EndDocument:
            break;
        default:
            // The document type, references to entities it could not expand, and processing
            // instructions: the renderer reads the style sheet file an "xml-stylesheet" names.
            reading.complete = false;
            break;
        }
        return WzXmlStep::Next;
    };
    reading.readable = walkXmlStream(plain, SkinPictureBounds, visit);
    return reading;
}

} // namespace

QByteArray svgWithoutExternalReferences(const QByteArray &svg, qint64 *rasterPixels)
{
    QString error;
    const QByteArray plain = gunzipBytes(svg, &error);
    if (!error.isEmpty())
        return {};
    // Most documents hold nothing to leave out: those are drawn as written, without a copy.
    const SvgReading reading = readSvg(plain, nullptr);
    if (rasterPixels)
        *rasterPixels = reading.rasterPixels;
    if (!reading.readable)
        return {};
    if (reading.complete)
        return plain;
    QByteArray result;
    QXmlStreamWriter writer(&result);
    readSvg(plain, &writer);
    writer.writeEndDocument();
    return result;
}

bool isSvgDocument(const QByteArray &svg)
{
    QString error;
    const QByteArray plain = gunzipBytes(svg, &error);
    if (!error.isEmpty())
        return false;
    bool rootIsSvg = false;
    walkXmlStream(plain, SkinPictureBounds, [&rootIsSvg](const QXmlStreamReader &reader) {
        if (reader.tokenType() != QXmlStreamReader::StartElement)
            return WzXmlStep::Next;
        rootIsSvg = localPart(reader.qualifiedName()) == QLatin1String("svg");
        return WzXmlStep::Stop;
    });
    return rootIsSvg;
}

bool svgInflatesBeyondPictureBytes(const QByteArray &svg)
{
    if (svg.size() < 2 || uchar(svg.at(0)) != 0x1f || uchar(svg.at(1)) != 0x8b)
        return false;
    z_stream stream{};
    // 16 + MAX_WBITS: zlib reads the gzip header itself.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(svg.constData()));
    stream.avail_in = uInt(svg.size());
    // Inflated in pieces that are dropped: counting costs no memory.
    char buffer[65536];
    qint64 inflated = 0;
    int status = Z_OK;
    while (status == Z_OK && inflated <= MaxSkinPictureBytes) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        inflated += qint64(sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return inflated > MaxSkinPictureBytes;
}

SvgContents svgContents(const QByteArray &svg)
{
    // Read as the renderer reads it: the bytes alone do not tell whether an address holds a
    // picture (a character reference, another encoding).
    QString error;
    const QByteArray plain = gunzipBytes(svg, &error);
    if (!error.isEmpty())
        return {};
    const SvgReading reading = readSvg(plain, nullptr);
    return {reading.rasterPixels, reading.readable && reading.complete};
}

QByteArray readSvgWithoutExternalReferences(const QString &fileName, const WzFileGate &gate)
{
    // Plain files only: a device or a pipe would be read without end, or wait for a writer.
    WzGatedFile file = gate.openFile(fileName);
    bool complete = false;
    const QByteArray bytes = file.read(MaxSkinPictureBytes, &complete);
    if (!complete)
        return {};
    return svgWithoutExternalReferences(bytes);
}
