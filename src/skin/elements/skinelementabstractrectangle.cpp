/*
 * Copies border and background settings between a skin element and its config node, and answers
 * two questions about the drawn frame. Reading and writing both run the resizable base first, then
 * handle the fields added here. Border colour and width each exist as one value and as a list of
 * four, with a flag choosing between them. Both forms are stored whatever the flag says, so
 * switching it later still finds the other one.
 */
#include "skin/elements/skinelementabstractrectangle.h"

#include "config/hlxconfigskinelement.h"

#include <algorithm>

SkinElementAbstractRectangle::SkinElementAbstractRectangle(const SkinSPtr &skin)
    : SkinElementResizable(skin)
{
}

SkinElementAbstractRectangle::~SkinElementAbstractRectangle() = default;

bool SkinElementAbstractRectangle::hasTransparentBorder() const
{
    if (!splitBorderColor)
        return borderColor.alphaF() < 1;
    return std::any_of(m_borderColorSplitValues.cbegin(), m_borderColorSplitValues.cend(),
                       [](const QColor &color) { return color.alphaF() < 1; });
}

QRect SkinElementAbstractRectangle::selectionRect(bool) const
{
    return QRect(int(canvasX() - 2), int(canvasY() - 2), int(width() + float(horizontalBorderWidth()) + 2),
                 int(height() + float(verticalBorderWidth()) + 2));
}

void SkinElementAbstractRectangle::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementResizable::readConfig(node, archive);
    borderColor = node->borderColor();
    splitBorderColor = node->splitBorderColor();
    // A list that does not hold exactly four colours is ignored, and the element keeps those it
    // had.
    if (const QStringList colors = node->borderColorSplitValues(); colors.size() == 4) {
        m_borderColorSplitValues.clear();
        for (const QString &text : colors)
            m_borderColorSplitValues.append(QColor(text));
    }
    m_borderWidth = node->borderWidth();
    splitBorderWidth = node->splitBorderWidth();
    readSkinSplitValues(node->borderWidthSplitValues(), m_borderWidthSplitValues);
    backgroundColor = node->backgroundColor();
    backgroundEnabled = node->backgroundEnabled();
}

void SkinElementAbstractRectangle::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElementResizable::writeConfig(node, archive, counter);
    // Set after the base call, so this number stands over any type written there.
    node->setElementType(7);
    node->setBorderColor(borderColor);
    node->setSplitBorderColor(splitBorderColor);
    QStringList colors;
    // A colour never set is stored as opaque black, #ff000000, and is therefore a valid colour
    // after the next read.
    for (const QColor &color : std::as_const(m_borderColorSplitValues))
        colors << (color.isValid() ? color : QColor(0, 0, 0)).name(QColor::HexArgb);
    node->setBorderColorSplitValues(colors);
    node->setBackgroundColor(backgroundColor);
    node->setBorderWidth(borderWidth());
    node->setSplitBorderWidth(splitBorderWidth);
    node->setBorderWidthSplitValues(skinSplitValueTexts(m_borderWidthSplitValues));
    node->setBackgroundEnabled(backgroundEnabled);
}
