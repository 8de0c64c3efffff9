/*
 * Builds and frees the wrappers below one skin element and translates its type and cursor keywords
 * to ids. The constructor wraps the direct children, and since child elements are of this same
 * class, their constructors carry on down the tree.
 */
#include "config/hlxconfigskinelement.h"

#include "config/hlxconfigskinelementaction.h"
#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinelementmodifier.h"
#include "config/hlxconfigskinexternalfile.h"
#include "config/hlxconfigskinlocalfile.h"
#include "config/vocabulary/skinvocabulary.h"

HlxConfigSkinElement::HlxConfigSkinElement(const QDomNode &node)
    : WzConfigNode(node)
{
    HlxConfigSkinElement::createChildNodes();
}

HlxConfigSkinElement::~HlxConfigSkinElement() = default;

// Deletes the wrappers of the whole subtree, because each child element clears its own lists when
// it is destroyed.
void HlxConfigSkinElement::deleteChildNodes()
{
    m_childElements.clear();
    m_actions.clear();
    m_modifiers.clear();
    m_logicBlocks.clear();
    m_externalFiles.clear();
    m_localFiles.clear();
}

// Appends to the lists, so they must be empty beforehand or the children appear twice.
void HlxConfigSkinElement::createChildNodes()
{
    const QDomNode element = node();
    m_childElements.wrapChildren(element);
    m_actions.wrapChildren(element);
    m_modifiers.wrapChildren(element);
    m_logicBlocks.wrapChildren(element);
    m_externalFiles.wrapChildren(element);
    m_localFiles.wrapChildren(element);
}

// No QObject parent is passed here or in the other adders; the list alone owns the new wrapper.
HlxConfigSkinElement *HlxConfigSkinElement::addElement()
{
    return m_childElements.append(*this);
}

HlxConfigSkinElementAction *HlxConfigSkinElement::addAction()
{
    return m_actions.append(*this);
}

HlxConfigSkinElementModifier *HlxConfigSkinElement::addModifier()
{
    return m_modifiers.append(*this);
}

HlxConfigSkinElementLogic *HlxConfigSkinElement::addLogicBlock()
{
    return m_logicBlocks.append(*this);
}

HlxConfigSkinExternalFile *HlxConfigSkinElement::addExternalFile()
{
    return m_externalFiles.append(*this);
}

HlxConfigSkinLocalFile *HlxConfigSkinElement::addLocalFile()
{
    return m_localFiles.append(*this);
}

int HlxConfigSkinElement::elementType() const
{
    // An element without a "type" is looked up as "none".
    return skinElementTypeKeys.id(stringValue("type", QStringLiteral("none")));
}

void HlxConfigSkinElement::setElementType(int type)
{
    setStringValue("type", skinElementTypeKeys.key(type));
}

int HlxConfigSkinElement::cursor() const
{
    return skinCursorKeys.id(stringValue("cursor", QStringLiteral("none")));
}
