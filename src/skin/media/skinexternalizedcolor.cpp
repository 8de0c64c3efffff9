/*
 * Moves the exposed colours of a skin between config nodes and objects, and copies and compares
 * whole lists of them. Each colour owns its sub-colours through shared pointers, so a copy has to
 * create new ones or an edit to it would change the source too. Copying and comparing follow every
 * pointer, so the lists may not contain null entries.
 */
#include "skin/media/skinexternalizedcolor.h"

#include "config/hlxconfigskinexternalizedcolor.h"
#include "config/hlxconfigskinexternalizedsubcolor.h"
#include "config/vocabulary/skinvocabulary.h"

#include <algorithm>

SkinExternalizedColor::SkinExternalizedColor(const SkinExternalizedColor &other)
    : title(other.title)
    , withAlpha(other.withAlpha)
{
    for (const auto &sub : other.subColors)
        subColors.append(QSharedPointer<SkinExternalizedSubColor>::create(*sub));
}

void SkinExternalizedColor::readConfig(HlxConfigSkinExternalizedColor *node)
{
    title = node->title();
    withAlpha = node->withAlpha();
    // Reading replaces the sub-colours, so an object may be read more than once. writeConfig()
    // only adds sub-nodes and leaves those the node already has.
    subColors.clear();
    for (HlxConfigSkinExternalizedSubColor *subNode : node->subColors()) {
        auto sub = QSharedPointer<SkinExternalizedSubColor>::create();
        sub->color = subNode->color();
        sub->category = skinColorCategoryKeys.id(subNode->stringValue("colorcategory", QStringLiteral("master")));
        sub->skinElements = subNode->skinElements();
        subColors.append(sub);
    }
}

void SkinExternalizedColor::writeConfig(HlxConfigSkinExternalizedColor *node) const
{
    node->setTitle(title);
    node->setWithAlpha(withAlpha);
    for (const auto &sub : subColors) {
        HlxConfigSkinExternalizedSubColor *subNode = node->addSubColor();
        subNode->setColor(sub->color);
        subNode->setStringValue("colorcategory", skinColorCategoryKeys.key(sub->category));
        subNode->setSkinElements(sub->skinElements);
    }
}

SkinExposedColorList copyOfExposedColors(const SkinExposedColorList &colors)
{
    SkinExposedColorList copies;
    for (const auto &color : colors)
        copies.append(QSharedPointer<SkinExternalizedColor>::create(*color));
    return copies;
}

bool sameExposedColors(const SkinExposedColorList &a, const SkinExposedColorList &b)
{
    const auto sameSub = [](const QSharedPointer<SkinExternalizedSubColor> &x,
                            const QSharedPointer<SkinExternalizedSubColor> &y) {
        // Comparing rgba() puts equal colours together whether they were set as RGB or HSV, at 8
        // bits a channel. The order of the element ids counts.
        return x->color.rgba() == y->color.rgba() && x->category == y->category && x->skinElements == y->skinElements;
    };
    const auto sameColor = [&sameSub](const QSharedPointer<SkinExternalizedColor> &x,
                                      const QSharedPointer<SkinExternalizedColor> &y) {
        return x->title == y->title && x->withAlpha == y->withAlpha
               && std::equal(x->subColors.cbegin(), x->subColors.cend(), y->subColors.cbegin(), y->subColors.cend(),
                             sameSub);
    };
    // With both ends given, lists of different length are unequal and neither is read past its
    // end.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), sameColor);
}
