/*
 * Keeps a list of image records, of which the first is drawn and saved, and loads, shares,
 * hit-tests and stores them. Each constructor fills the list, either with one new record or from
 * the other element, and the config methods rely on that first record being there. Loading goes
 * through the picture store, and admitPictures() later swaps a record's data for what a store
 * hands back.
 */
#include "skin/elements/skinelementimage.h"

#include "config/hlxconfigskinelement.h"
#include "skin/media/skinpicturestore.h"

SkinElementImage::SkinElementImage(const SkinSPtr &skin)
    : SkinElementResizable(skin)
{
    // readConfig() and writeConfig() call images.first() unchecked, so a record must exist even
    // when no image was ever loaded.
    images.append(WzSkinImageSPtr::create());
}

SkinElementImage::SkinElementImage(const SkinElementImage &other)
    : SkinElementResizable(other)
    , firstFrame(other.firstFrame)
    , imageFormat(other.imageFormat)
    , quality(other.quality)
    , altText(other.altText)
    , lazyLoading(other.lazyLoading)
{
    // The list holds shared pointers; copying it plainly would leave both elements changing the
    // same records.
    assignSkinRecords(images, other.images);
}

SkinElementImage &SkinElementImage::operator=(const SkinElementImage &other)
{
    SkinElementResizable::operator=(other);
    firstFrame = other.firstFrame;
    imageFormat = other.imageFormat;
    quality = other.quality;
    altText = other.altText;
    lazyLoading = other.lazyLoading;
    assignSkinRecords(images, other.images);
    return *this;
}

SkinElementImage::SkinElementImage(const SkinElementResizable &other)
    : SkinElementResizable(other)
{
    images.append(WzSkinImageSPtr::create());
}

SkinElementImage::~SkinElementImage() = default;

void SkinElementImage::loadImage(ZipReader *archive, const QString &name, int index)
{
    // Pads the list until index is valid: with one record and index 2, two more are appended.
    while (images.size() <= index)
        images.append(WzSkinImageSPtr::create());
    const SkinPictureStore::Picture picture = pictures()->raster(archive, name);
    // With an archive the entry name's suffix gives the format; a missing entry gives no data.
    images.at(index)->setDecodedData(picture.bytes, picture.image, archive ? name : QString());
}

void SkinElementImage::visitPictures(const std::function<void(const void *)> &visit) const
{
    // File bytes go before decoded pixels, so a record reports at most one address, and one with
    // neither is skipped.
    for (const WzSkinImageSPtr &record : images) {
        if (record->hasFileBytes())
            visit(record->fileBytes().constData());
        else if (const QImage image = record->image(); !image.isNull())
            visit(image.constBits());
    }
}

bool SkinElementImage::admitPictures(SkinPictureStore &store)
{
    for (const WzSkinImageSPtr &record : std::as_const(images)) {
        const std::optional<SkinPictureStore::Picture> shared =
            store.admitRaster({record->fileBytes(), record->image()});
        // A refusal ends the loop at once, but the records before this one already use the shared
        // data.
        if (!shared)
            return false;
        record->shareWith(shared->bytes, shared->image);
    }
    return true;
}

void SkinElementImage::releasePixels()
{
    for (const WzSkinImageSPtr &record : std::as_const(images))
        record->releasePixels();
}

bool SkinElementImage::hitTest(int x, int y, bool pixelExact, const SkinElementSPtr &exemptAncestor) const
{
    if (!SkinElementResizable::hitTest(x, y, pixelExact, exemptAncestor))
        return false;
    const QImage bitmap = images.isEmpty() ? QImage() : images.first()->image();
    // Without a bitmap the whole box counts as a hit, so an element with no image can still be
    // picked.
    if (!pixelExact || bitmap.isNull())
        return true;
    const float w = width();
    const float h = height();
    // Guards the divisions below.
    if (w <= 0 || h <= 0)
        return false;
    // Scales from the shown box to the bitmap: with 200 pixels shown 50 wide, a point 10 from the
    // left edge reads column 40. A point 50 from it gives column 200, which valid() rejects.
    const int px = int((float(x) - canvasX()) * float(bitmap.width()) / w);
    const int py = int((float(y) - canvasY()) * float(bitmap.height()) / h);
    return bitmap.valid(px, py) && qAlpha(bitmap.pixel(px, py)) != 0;
}

QString SkinElementImage::imageEntryName(int index, const QString &look) const
{
    // With the identifier "logo", an empty look and the format "png" this gives "logo.png".
    return jsId() + look + QLatin1Char('.') + images.at(index)->format();
}

void SkinElementImage::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementResizable::readConfig(node, archive);
    firstFrame = node->firstFrame();
    // An empty name leaves record 0 as it was.
    if (const QString image = node->imageNormal(); !image.isEmpty())
        loadImage(archive, image, 0);
    quality = node->quality();
    imageFormat = node->imageFormat();
    altText = node->altText();
    lazyLoading = node->lazyLoading();
    images.first()->setName(node->imageNormalSourceFile());
}

void SkinElementImage::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    // Taken before the base call, which gets counter by reference and could change it. A negative
    // counter leaves out the image data, while the other settings are still written.
    const bool own = counter >= 0;
    SkinElementResizable::writeConfig(node, archive, counter);
    node->setElementType(3);
    node->setFirstFrame(firstFrame);
    if (own)
        writeSkinGraphic(node, archive, "image", imageEntryName(0, QString()), images.first()->data());
    node->setQuality(quality);
    node->setImageFormat(imageFormat);
    node->setAltText(altText);
    node->setLazyLoading(lazyLoading);
    node->setImageNormalSourceFile(images.first()->name());
}
