#pragma once

#include "config/wzconfigcustomproperty.h"

// The project's object element as far as custom property definitions go: its
// "customproperty" children. The project tree derives from it for everything else.
class WzConfigProject : public WzConfigNode
{
    Q_OBJECT

public:
    explicit WzConfigProject(const QDomNode &node);
    ~WzConfigProject() override;

    QList<WzConfigCustomProperty *> customProperties() const { return m_customProperties; }

    // Appends a definition; empty texts and values without keyword write no element.
    WzConfigCustomProperty *addCustomProperty(const QString &varName, SkinVariableType varType,
                                              const QString &description, SkinVariablePropertyType propType,
                                              const QString &defaultValue);
    // The first definition of that variable (case-sensitive), null when there is none.
    WzConfigCustomProperty *customProperty(const QString &variableName) const;
    // Removes only the definition: values naming its variable stay, and the wrapper is
    // left alive for undo commands that still hold it.
    void removeCustomProperty(WzConfigCustomProperty *property);

private:
    QList<WzConfigCustomProperty *> m_customProperties;
};
