/*
 * Moves the settings of an element whose picture comes from a URL between its members and the
 * config node, on top of those the rectangle base handles. readConfig() fills the members from the
 * node, then lets two old-style child tags override them and strips those tags from the node.
 * writeConfig() stores the same members under the regular names.
 */
#include "skin/elements/skinelementexternal.h"

#include "config/hlxconfigskinelement.h"
#include "config/vocabulary/skinvocabulary.h"

#include <QDomElement>

SkinElementExternal::SkinElementExternal(const SkinSPtr &skin)
    : SkinElementRectangle(skin)
{
}

SkinElementExternal::~SkinElementExternal() = default;

void SkinElementExternal::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementRectangle::readConfig(node, archive);
    unloadOnHide = node->unloadOnHide();
    m_url = node->url();
    externalScaling = skinScalingKeys.id(node->stringValue("externalscaling", QStringLiteral("none")));
    externalEnlarge = node->externalEnlarge();
    externalClip = node->externalClip();
    externalScrollbars = node->externalScrollbars();
    externalAlignment = node->externalAlignment();
    altText = node->altText();

    // Some older skins stored the two options under the tags "true" and "false".
    QDomNode domNode = node->node();
    // Matches are collected here and removed after the loop, because a removed child has no next
    // sibling and the walk would stop at it.
    QList<QDomElement> stale;
    for (QDomElement child = domNode.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("true")) {
            // This runs after the regular values were read, so an old tag wins; text other than
            // "1", empty text included, gives false.
            externalEnlarge = child.text() == QLatin1String("1");
            stale.append(child);
        } else if (child.tagName() == QLatin1String("false")) {
            externalClip = child.text() == QLatin1String("1");
            stale.append(child);
        }
    }
    for (const QDomElement &child : std::as_const(stale))
        domNode.removeChild(child);
}

void SkinElementExternal::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElementRectangle::writeConfig(node, archive, counter);
    node->setUnloadOnHide(unloadOnHide);
    // The rectangle's writeConfig() has just stored 7 as the type, so 15 must be set after that
    // call.
    node->setElementType(15);
    node->setUrl(m_url);
    node->setStringValue("externalscaling", skinScalingKeys.key(externalScaling));
    node->setExternalEnlarge(externalEnlarge);
    node->setExternalClip(externalClip);
    node->setExternalScrollbars(externalScrollbars);
    node->setExternalAlignment(externalAlignment);
    node->setAltText(altText);
}
