/*
 * Gives an element a width and a height, each held as a raw number with a unit, where unit 0 means
 * pixels and other units count as percent of the parent. width() and height() resolve the number
 * on each call, so a percent size follows the parent, and the setters from pixels go the opposite
 * way. The free functions at the end help element classes store graphics, in an archive or inside
 * the node, and lists of four values.
 */
#include "skin/elements/skinelementresizable.h"

#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "config/hlxconfigskinelement.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/media/wzskinimage.h"
#include "skin/skin.h"

#include <cmath>

SkinElementResizable::SkinElementResizable(const SkinSPtr &skin)
    : SkinElement(skin)
{
}

SkinElementResizable::~SkinElementResizable() = default;

float SkinElementResizable::width() const
{
    if (!skin())
        return 0;
    // With a parent 400 wide, a stored 25 in percent gives 100.
    return widthUnit == 0 ? m_width : float(parentWidth() * m_width / 100);
}

float SkinElementResizable::height() const
{
    if (!skin())
        return 0;
    return heightUnit == 0 ? m_height : float(parentHeight() * m_height / 100);
}

float SkinElementResizable::widthPercent() const
{
    const SkinElementSPtr p = parent();
    // Works from the resolved width, so a size kept in pixels gets its share too; without a parent
    // the answer is 0.
    return p ? float(skinPercentOf(width(), p->width())) : 0;
}

float SkinElementResizable::heightPercent() const
{
    const SkinElementSPtr p = parent();
    return p ? float(skinPercentOf(height(), p->height())) : 0;
}

void SkinElementResizable::setWidth(float value, bool force)
{
    // Unless forced, values up to and including 5 are ignored and the old number stays. The value
    // is in the current unit, not always pixels.
    if (force || value > 5)
        m_width = value;
}

void SkinElementResizable::setHeight(float value, bool force)
{
    if (force || value > 5)
        m_height = value;
}

void SkinElementResizable::setWidthFromPixels(int pixels)
{
    if (!skin())
        return;
    // The inverse of width(): 100 pixels in a parent 400 wide are stored as 25 when the unit is
    // percent. A parent width of 0 leaves the old number, as there is nothing to divide by.
    if (widthUnit == 0)
        m_width = float(pixels);
    else if (const double whole = parentWidth(); whole != 0)
        m_width = float(pixels) / float(whole) * 100;
}

void SkinElementResizable::setHeightFromPixels(int pixels)
{
    if (!skin())
        return;
    if (heightUnit == 0)
        m_height = float(pixels);
    else if (const double whole = parentHeight(); whole != 0)
        m_height = float(pixels) / float(whole) * 100;
}

void SkinElementResizable::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElement::readConfig(node, archive);
    // Assigned directly, because setWidth() without force would drop a saved size of 5 or less.
    m_width = node->width();
    m_height = node->height();
    widthCss = node->widthCSS();
    heightCss = node->heightCSS();
    useWidthCss = node->useWidthCSS();
    useHeightCss = node->useHeightCSS();
    widthUnit = skinUnitKeys.id(node->stringValue("wunit", QStringLiteral("pixels")));
    heightUnit = skinUnitKeys.id(node->stringValue("hunit", QStringLiteral("pixels")));
    mask = node->mask();
    imageBorderRadius = node->imageBorderRadius();
    splitImageBorderRadius = node->splitImageBorderRadius();
    readSkinSplitValues(node->imageBorderRadiusSplitValues(), imageBorderRadiusSplitValues);
}

void SkinElementResizable::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElement::writeConfig(node, archive, counter);
    node->setElementType(typeId());
    // The raw number is saved, not width(), so that it matches the unit written below and a
    // percent size stays one.
    node->setWidth(m_width);
    node->setHeight(m_height);
    node->setWidthCSS(widthCss);
    node->setHeightCSS(heightCss);
    node->setUseWidthCSS(useWidthCss);
    node->setUseHeightCSS(useHeightCss);
    node->setStringValue("wunit", skinUnitKeys.key(widthUnit));
    node->setStringValue("hunit", skinUnitKeys.key(heightUnit));
    node->setMask(mask);
    node->setImageBorderRadius(imageBorderRadius);
    node->setSplitImageBorderRadius(splitImageBorderRadius);
    node->setImageBorderRadiusSplitValues(skinSplitValueTexts(imageBorderRadiusSplitValues));
}

void writeSkinGraphic(HlxConfigSkinElement *node, ZipWriter *archive, const QByteArray &key, const QString &entryName,
                      const QByteArray &data)
{
    // Without an archive the data itself goes into the node as Base64 text in place of an entry
    // name.
    if (!archive) {
        node->setStringValue(key, QString::fromLatin1(data.toBase64()));
        return;
    }
    node->setStringValue(key, entryName);
    // The name is read back from the node, so the entry is filed under exactly the text a later
    // reader will find there.
    archive->addFile(data, node->stringValue(key, QString()));
}

QByteArray readSkinGraphic(HlxConfigSkinElement *node, ZipReader *archive, const QByteArray &key)
{
    const QString text = node->stringValue(key, QString());
    // A missing key and an empty value both end here, with no attempt to read a picture.
    if (text.isEmpty())
        return {};
    return readSkinPicture(archive, text);
}

void readSkinSplitValues(const QStringList &texts, QList<int> &values)
{
    // Any other count leaves values untouched, so the caller's defaults survive.
    if (texts.size() != 4)
        return;
    values.clear();
    // Text that is not a number becomes 0: "10", "x", "5", "5" gives 10, 0, 5, 5.
    for (const QString &text : texts)
        values.append(text.toInt(nullptr, 10));
}

QStringList skinSplitValueTexts(const QList<int> &values)
{
    // Keeps order and count, so only a list of four can be read back by readSkinSplitValues().
    QStringList texts;
    for (int value : values)
        texts << QString::number(value);
    return texts;
}
