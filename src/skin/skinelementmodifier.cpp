/*
 * Moves a modifier's settings between a config node, where type and source are keywords, and its
 * own fields, where they are ids, and copies a modifier onto another element.
 */
#include "skin/skinelementmodifier.h"

#include "config/hlxconfigskinelementmodifier.h"
#include "config/vocabulary/skinvocabulary.h"

SkinElementModifier::SkinElementModifier(const SkinElementSPtr &element)
    : m_element(element)
{
}

QSharedPointer<SkinElementModifier> SkinElementModifier::copyFor(const SkinElementSPtr &element) const
{
    auto copy = QSharedPointer<SkinElementModifier>::create(*this);
    // The member-wise copy still refers to the original's element, so the reference is replaced
    // before the copy is handed out.
    copy->m_element = element;
    return copy;
}

void SkinElementModifier::readConfig(HlxConfigSkinElementModifier *node)
{
    type = skinModifierTypeKeys.id(node->stringValue("type", QStringLiteral("none")));
    source = skinModifierSourceKeys.id(node->stringValue("source", QStringLiteral("none")));
    factor = static_cast<float>(node->doubleValue("factor", 1.0));
    offset = node->offset();
}

void SkinElementModifier::writeConfig(HlxConfigSkinElementModifier *node) const
{
    node->setStringValue("type", skinModifierTypeKeys.key(type));
    node->setStringValue("source", skinModifierSourceKeys.key(source));
    node->setDoubleValue("offset", offset);
    // The float widens to double here, so a factor read as 0.1 is written as about 0.100000001.
    node->setDoubleValue("factor", factor);
}
