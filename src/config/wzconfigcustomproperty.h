#pragma once

#include "config/vocabulary/skinvocabulary.h"
#include "config/wzconfigproperty.h"

#include <QList>

// One custom property definition, the element "customproperty". The value type and what
// the property belongs to are fixed when the definition is added, so they have no setters.
class WzConfigCustomProperty : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, variableName, VariableName, "variablename", QString())
    WZ_CONFIG_PROPERTY(QString, description, Description, "description", QString())
    WZ_CONFIG_PROPERTY(QString, defaultValue, DefaultValue, "defaultvalue", QString())

public:
    explicit WzConfigCustomProperty(const QDomNode &node);

    // Unrecognised keywords read as number and as user data.
    SkinVariableType type() const;
    SkinVariablePropertyType propertyType() const;
};

// One value of a custom property, the element "custompropvalue"; always stored as text.
class WzConfigCustomPropValue : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, variableName, VariableName, "variablename", QString())
    WZ_CONFIG_PROPERTY(QString, propValue, PropValue, "propvalue", QString())

public:
    explicit WzConfigCustomPropValue(const QDomNode &node);
};

// The custom property values of the user data or of one hotspot, the element "customprops".
class WzConfigCustomPropsValues : public WzConfigNode
{
    Q_OBJECT

public:
    explicit WzConfigCustomPropsValues(const QDomNode &node);
    ~WzConfigCustomPropsValues() override;

    QList<WzConfigCustomPropValue *> values() const { return m_values; }

    // An empty value at the end; the caller names its variable and sets its text.
    WzConfigCustomPropValue *addValue();
    WzConfigCustomPropValue *findValue(const QString &variableName) const;
    // The wrapper is not deleted: undo commands may still hold it.
    void removeValue(WzConfigCustomPropValue *value);

private:
    QList<WzConfigCustomPropValue *> m_values;
};
