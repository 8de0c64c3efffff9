#include "skin/media/skinexternalizedcolor.h"

#include "config/hlxconfigskinexternalizedcolor.h"
#include "config/hlxconfigskinexternalizedsubcolor.h"
#include "config/vocabulary/skinvocabulary.h"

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
