#include "skin/elements/skinelementsvg.h"

#include "base/zip/ziparchive.h"
#include "config/hlxconfigskinelement.h"
#include "skin/media/skinsvg.h"
#include "skin/media/wzskinimage.h"

#include <zlib.h>

namespace {

// Whether gzip data (an ".svgz" picture) inflates to more than a picture may hold. Inflated in
// pieces that are dropped: counting costs no memory.
bool inflatesBeyondPictureBytes(const QByteArray &data)
{
    if (data.size() < 2 || uchar(data.at(0)) != 0x1f || uchar(data.at(1)) != 0x8b)
        return false;
    z_stream stream{};
    // 16 + MAX_WBITS: zlib reads the gzip header itself.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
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

// A picture of the element; one that would inflate beyond what a picture may hold whenever it
// is drawn is left out at once, and named with the skin's other pictures too large.
QByteArray readSvg(HlxConfigSkinElement *node, ZipArchive *archive, const QByteArray &key)
{
    const QByteArray data = readSkinGraphic(node, archive, key);
    if (!inflatesBeyondPictureBytes(data))
        return data;
    if (archive)
        archive->refuse(node->stringValue(key, QString()), ZipArchive::RejectReason::TooLarge);
    return {};
}

} // namespace

SkinElementSvg::SkinElementSvg(const SkinSPtr &skin)
    : SkinElementResizable(skin)
{
}

SkinElementSvg::~SkinElementSvg() = default;

void SkinElementSvg::renderImages()
{
    const QSize size{int(width()), int(height())};
    normalImage = renderSvgToImage(normalData, size);
    overImage = overData.isEmpty() ? QImage() : renderSvgToImage(overData, size);
    activeImage = activeData.isEmpty() ? QImage() : renderSvgToImage(activeData, size);
}

void SkinElementSvg::readConfig(HlxConfigSkinElement *node, ZipArchive *archive)
{
    SkinElementResizable::readConfig(node, archive);
    firstFrame = node->firstFrame();
    altText = node->altText();
    normalSourceFile = node->imageNormalSourceFile();
    overSourceFile = node->imageOverSourceFile();
    activeSourceFile = node->imageActiveSourceFile();
    normalData = readSvg(node, archive, "image");
    overData = readSvg(node, archive, "imageover");
    activeData = readSvg(node, archive, "imageactive");
}

void SkinElementSvg::writeConfig(HlxConfigSkinElement *node, ZipArchive *archive, int &counter)
{
    const bool own = counter >= 0;
    SkinElementResizable::writeConfig(node, archive, counter);
    node->setElementType(13);
    node->setFirstFrame(firstFrame);
    node->setAltText(altText);
    node->setImageNormalSourceFile(normalSourceFile);
    node->setImageOverSourceFile(overSourceFile);
    node->setImageActiveSourceFile(activeSourceFile);
    if (!own)
        return;
    writeSkinGraphic(node, archive, "image", jsId() + QStringLiteral(".svg"), normalData);
    if (!overData.isEmpty())
        writeSkinGraphic(node, archive, "imageover", jsId() + QStringLiteral("__o.svg"), overData);
    if (!activeData.isEmpty())
        writeSkinGraphic(node, archive, "imageactive", jsId() + QStringLiteral("__a.svg"), activeData);
}
