#include "skin/media/skinsvg.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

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
        if (result.size() + produced > maxGunzipSize) {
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

// An <image> that names a picture outside the document itself.
bool isExternalImage(const QXmlStreamReader &reader)
{
    if (localPart(reader.name()) != QLatin1String("image"))
        return false;
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        if (localPart(attribute.qualifiedName()) == QLatin1String("href")
            && !attribute.value().trimmed().startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QByteArray svgWithoutExternalReferences(const QByteArray &svg)
{
    QString error;
    const QByteArray plain = gunzipBytes(svg, &error);
    if (!error.isEmpty())
        return {};
    // Names stay as written ("xlink:href"), as the renderer looks them up by their prefix.
    QXmlStreamReader reader(plain);
    reader.setNamespaceProcessing(false);
    QByteArray result;
    QXmlStreamWriter writer(&result);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::StartElement:
            if (isExternalImage(reader)) {
                reader.skipCurrentElement();
                break;
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                              reader.processingInstructionData().toString());
            break;
        default:
            // The document type, and references to entities it could not expand.
            break;
        }
    }
    if (reader.hasError())
        return {};
    writer.writeEndDocument();
    return result;
}
