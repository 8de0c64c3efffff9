/*
 * Keeps up to three SVG documents and the images drawn from them, with the picture store supplying
 * both. readConfig fetches only the documents; the images appear when renderImages runs, either
 * directly or through admitPictures. releasePixels drops the images but keeps the documents, so
 * they can be drawn again later.
 */
#include "skin/elements/skinelementsvg.h"

#include "base/zip/zipreader.h"
#include "config/hlxconfigskinelement.h"
#include "skin/media/skinpicturestore.h"

SkinElementSvg::SkinElementSvg(const SkinSPtr &skin)
    : SkinElementResizable(skin)
{
}

SkinElementSvg::~SkinElementSvg() = default;

void SkinElementSvg::renderImages()
{
    // At the document's own size: one drawing for every element that shows it, whatever their
    // sizes (the canvas draws each element from the document itself).
    const std::shared_ptr<SkinPictureStore> store = pictures();
    normalImage = store->renderedSvg(normalData, QSize());
    overImage = store->renderedSvg(overData, QSize());
    activeImage = store->renderedSvg(activeData, QSize());
}

void SkinElementSvg::visitPictures(const std::function<void(const void *)> &visit) const
{
    for (const QByteArray *data : {&normalData, &overData, &activeData}) {
        // An absent look has no bytes of its own, so its address would identify no picture.
        if (!data->isEmpty())
            visit(data->constData());
    }
}

// Swaps each document for the copy the store hands back. The first refusal ends the loop with
// false, leaving documents before it already swapped and the refused one as it was.
bool SkinElementSvg::admitPictures(SkinPictureStore &store)
{
    for (QByteArray *data : {&normalData, &overData, &activeData}) {
        const std::optional<QByteArray> shared = store.admitSvg(*data);
        if (!shared)
            return false;
        *data = *shared;
    }
    // Only the normal image is tested, and it stands for all three since renderImages and
    // releasePixels treat them together. This restores the images after releasePixels.
    if (normalImage.isNull() && !normalData.isEmpty())
        renderImages();
    return true;
}

void SkinElementSvg::releasePixels()
{
    normalImage = QImage();
    overImage = QImage();
    activeImage = QImage();
}

void SkinElementSvg::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementResizable::readConfig(node, archive);
    firstFrame = node->firstFrame();
    altText = node->altText();
    normalSourceFile = node->imageNormalSourceFile();
    overSourceFile = node->imageOverSourceFile();
    activeSourceFile = node->imageActiveSourceFile();
    const std::shared_ptr<SkinPictureStore> store = pictures();
    const auto look = [&](const char *key) {
        const QString reference = node->stringValue(key, QString());
        // An empty reference gives empty data without asking the store, which is how a missing
        // mouse-over or pressed look is represented.
        return reference.isEmpty() ? QByteArray() : store->svg(archive, reference);
    };
    normalData = look("image");
    overData = look("imageover");
    activeData = look("imageactive");
}

void SkinElementSvg::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    // Taken before the base call, which receives the counter by reference and may change it. A
    // counter that is negative on entry means the settings are written but the graphics are not.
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
    // The normal graphic is written even when empty, the other two only when they hold data. The
    // suffixes keep the three entry names of one element apart.
    writeSkinGraphic(node, archive, "image", jsId() + QStringLiteral(".svg"), normalData);
    if (!overData.isEmpty())
        writeSkinGraphic(node, archive, "imageover", jsId() + QStringLiteral("__o.svg"), overData);
    if (!activeData.isEmpty())
        writeSkinGraphic(node, archive, "imageactive", jsId() + QStringLiteral("__a.svg"), activeData);
}
