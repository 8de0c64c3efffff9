/*
 * Moves a text box's content, alignment, font and padding between the element and its
 * configuration node. Padding is the part with history: four stored values win, and only without
 * them does an older skin's pair of values get spread over the four sides. Writing uses the
 * four-value form alone.
 */
#include "skin/elements/skinelementtext.h"

#include "config/hlxconfigskinelement.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/skin.h"

namespace {
constexpr int FirstSplitPaddingVersion = 4;
}

SkinElementText::SkinElementText(const SkinSPtr &skin)
    : SkinElementRectangle(skin)
{
}

SkinElementText::~SkinElementText() = default;

void SkinElementText::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementRectangle::readConfig(node, archive);
    m_text = node->text();
    textAlign = node->textAlign();
    textAlignVert = node->textAlignVert();
    textColor = node->textColor();
    defaultFont = node->defaultFont();
    fontSize = node->fontSize();
    fontWeight = skinFontWeightKeys.id(node->stringValue("fontweight", QStringLiteral("inherit")));
    autoSize = node->autoSize();
    wordWrap = node->wordWrap();
    scrollBar = node->scrollBar();
    elide = node->elide();
    padding = node->padding();
    splitPadding = node->splitPadding();
    const QStringList split = node->paddingSplitValues();
    // Exactly four stored values settle the padding, whatever the skin's version, so the older
    // fields below are not consulted.
    if (split.size() == 4) {
        readSkinSplitValues(split, paddingSplitValues);
        return;
    }
    const SkinSPtr s = skin();
    // Without a skin the version is unknown, and paddingSplitValues stays as it was before the
    // read.
    if (s && s->version() < FirstSplitPaddingVersion) {
        // Older skins kept one padding for top and bottom and one for left and right.
        const int tb = node->paddingTB();
        const int lr = node->paddingLR();
        // The order is top, right, bottom, left: a tb of 5 and an lr of 8 become 5, 8, 5, 8.
        paddingSplitValues = {tb, lr, tb, lr};
        // The four values need the switch on to be marked as in use. When both are 0 it keeps the
        // value read from the node above.
        if (tb != 0 || lr != 0)
            splitPadding = true;
    }
}

void SkinElementText::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElementRectangle::writeConfig(node, archive, counter);
    node->setElementType(8);
    node->setText(m_text);
    node->setTextAlign(textAlign);
    node->setTextAlignVert(textAlignVert);
    node->setTextColor(textColor);
    node->setDefaultFont(defaultFont);
    node->setFontSize(fontSize);
    // Stored as a key text rather than the id, the form readConfig looks up again.
    node->setStringValue("fontweight", skinFontWeightKeys.key(fontWeight));
    node->setAutoSize(autoSize);
    node->setWordWrap(wordWrap);
    node->setScrollBar(scrollBar);
    node->setElide(elide);
    node->setSplitPadding(splitPadding);
    node->setPadding(padding);
    node->setPaddingSplitValues(skinSplitValueTexts(paddingSplitValues));
}
