/*
 * Reads custom property definitions and keeps the list of property values held by one element.
 * Definitions turn their stored keywords into enum values through the vocabulary tables on every
 * call. The value list is wrapped once, at construction, and from then on the WzConfigChildren
 * helpers change list and DOM together, so an element put into the DOM by other means stays
 * unlisted.
 */
#include "config/wzconfigcustomproperty.h"

#include "config/wzconfigchildren.h"

namespace {

// The value of the lowest entry whose keyword equals text, else fallback (also before
// the vocabulary is filled).
int keywordValue(const SkinKeyTable &table, const QString &text, int fallback)
{
    return table.entries().key(text, fallback);
}

} // namespace

WzConfigCustomProperty::WzConfigCustomProperty(const QDomNode &node)
    : WzConfigNode(node)
{
}

SkinVariableType WzConfigCustomProperty::type() const
{
    const QString keyword = stringValue("type", QStringLiteral("number"));
    return SkinVariableType(keywordValue(skinVariableTypeKeys, keyword, SkinVariableNumber));
}

SkinVariablePropertyType WzConfigCustomProperty::propertyType() const
{
    const QString keyword = stringValue("propertytype", QStringLiteral("userdata"));
    return SkinVariablePropertyType(keywordValue(skinVariablePropertyTypeKeys, keyword, SkinVariablePropertyUserData));
}

WzConfigCustomPropValue::WzConfigCustomPropValue(const QDomNode &node)
    : WzConfigNode(node)
{
}

WzConfigCustomPropsValues::WzConfigCustomPropsValues(const QDomNode &node)
    : WzConfigNode(node)
    , m_values(WzConfigChildren::wrapAll<WzConfigCustomPropValue>(node, QStringLiteral("custompropvalue")))
{
}

WzConfigCustomPropsValues::~WzConfigCustomPropsValues()
{
    // Wrappers from wrapAll have no QObject parent and must be deleted here. Those from addValue
    // have one, but unregister from it when deleted, so the base destructor does not delete them
    // again.
    qDeleteAll(m_values);
}

WzConfigCustomPropValue *WzConfigCustomPropsValues::addValue()
{
    return WzConfigChildren::append(this, m_values, QStringLiteral("custompropvalue"));
}

WzConfigCustomPropValue *WzConfigCustomPropsValues::findValue(const QString &variableName) const
{
    return WzConfigChildren::findByText(m_values, "variablename", variableName);
}

void WzConfigCustomPropsValues::removeValue(WzConfigCustomPropValue *value)
{
    WzConfigChildren::remove(this, m_values, value);
}
