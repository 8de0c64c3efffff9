/*
 * Keeps the project's custom property definitions as a list of wrappers matching their elements.
 * Existing elements are wrapped at construction; adding and removing go through the
 * WzConfigChildren helpers, which update list and DOM together.
 */
#include "config/wzconfigproject.h"

#include "config/wzconfigchildren.h"

WzConfigProject::WzConfigProject(const QDomNode &node)
    : WzConfigNode(node)
    , m_customProperties(WzConfigChildren::wrapAll<WzConfigCustomProperty>(node, QStringLiteral("customproperty")))
{
}

WzConfigProject::~WzConfigProject()
{
    qDeleteAll(m_customProperties);
}

WzConfigCustomProperty *WzConfigProject::addCustomProperty(const QString &varName, SkinVariableType varType,
                                                           const QString &description,
                                                           SkinVariablePropertyType propType,
                                                           const QString &defaultValue)
{
    // The callback fills the element before it joins the project, in the order the settings will
    // have in the file. Names are not checked for duplicates; customProperty() then finds the
    // earlier definition.
    return WzConfigChildren::append(
        this, m_customProperties, QStringLiteral("customproperty"), [&](WzConfigCustomProperty *property) {
            property->setStringValue("variablename", varName);
            // Type and property type have no setters, so their keywords are written directly,
            // under the keys their getters read.
            property->setStringValue("type", skinVariableTypeKeys.key(varType));
            property->setStringValue("description", description);
            property->setStringValue("propertytype", skinVariablePropertyTypeKeys.key(propType));
            property->setStringValue("defaultvalue", defaultValue);
        });
}

WzConfigCustomProperty *WzConfigProject::customProperty(const QString &variableName) const
{
    return WzConfigChildren::findByText(m_customProperties, "variablename", variableName);
}

void WzConfigProject::removeCustomProperty(WzConfigCustomProperty *property)
{
    WzConfigChildren::remove(this, m_customProperties, property);
}
