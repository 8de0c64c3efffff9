/*
 * Gives a button its two extra image records and moves them to and from the config. The
 * constructors append the records, and readConfig tops the list up again before using it by index.
 * Reading and writing both run the image base first, then deal with records 1 and 2 here.
 */
#include "skin/elements/skinelementbutton.h"

#include "config/hlxconfigskinelement.h"

SkinElementButton::SkinElementButton(const SkinSPtr &skin)
    : SkinElementImage(skin)
{
    images.append(WzSkinImageSPtr::create());
    images.append(WzSkinImageSPtr::create());
    handCursor = true;
    cursor = 2;
}

SkinElementButton::SkinElementButton(const SkinElementImage &other)
    : SkinElementImage(other)
{
    // Extra records of the source go, so that the new ones land at indices 1 and 2: three records
    // shrink to one and grow back to three.
    while (images.size() > 1)
        images.removeLast();
    images.append(WzSkinImageSPtr::create());
    images.append(WzSkinImageSPtr::create());
}

SkinElementButton::SkinElementButton(const SkinElementResizable &other)
    : SkinElementImage(other)
{
    images.append(WzSkinImageSPtr::create());
    images.append(WzSkinImageSPtr::create());
}

SkinElementButton::~SkinElementButton() = default;

void SkinElementButton::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementImage::readConfig(node, archive);
    // at(1) and at(2) below need these records to exist, whatever list the base read left behind.
    while (images.size() < 3)
        images.append(WzSkinImageSPtr::create());
    images.at(1)->setName(node->imageOverSourceFile());
    images.at(2)->setName(node->imageActiveSourceFile());
    if (const QString over = node->imageOver(); !over.isEmpty())
        loadImage(archive, over, 1);
    if (const QString active = node->imageActive(); !active.isEmpty())
        loadImage(archive, active, 2);
}

void SkinElementButton::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    // Taken before the base call, which gets counter by reference and may change it. With a
    // negative counter the source names are still written here, but no image bytes.
    const bool own = counter >= 0;
    SkinElementImage::writeConfig(node, archive, counter);
    node->setElementType(4);
    // value() gives a null pointer for a missing record, which is then stored as an empty name.
    node->setImageOverSourceFile(images.value(1) ? images.at(1)->name() : QString());
    node->setImageActiveSourceFile(images.value(2) ? images.at(2)->name() : QString());
    if (!own)
        return;
    // A look is there when it has bytes: one this Qt cannot decode must not lose its file.
    const auto hasLook = [this](int index) {
        return images.value(index) && (images.at(index)->hasFileBytes() || !images.at(index)->image().isNull());
    };
    if (hasLook(1))
        writeSkinGraphic(node, archive, "imageover", imageEntryName(1, QStringLiteral("__o")), images.at(1)->data());
    if (hasLook(2))
        writeSkinGraphic(node, archive, "imageactive", imageEntryName(2, QStringLiteral("__a")), images.at(2)->data());
}
