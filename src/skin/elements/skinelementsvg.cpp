#include "skin/elements/skinelementsvg.h"

#include "config/hlxconfigskinelement.h"
#include "skin/media/wzskinimage.h"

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
    normalData = readSkinGraphic(node, archive, "image");
    overData = readSkinGraphic(node, archive, "imageover");
    activeData = readSkinGraphic(node, archive, "imageactive");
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
