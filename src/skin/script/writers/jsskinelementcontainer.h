#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer of containers: groups of elements, optionally filling the safe area.
class JsSkinElementContainer : public JsSkinElementResizable
{
public:
    using JsSkinElementResizable::JsSkinElementResizable;

    QStringList createElementCode() const override;
    QMap<QString, QString> cssProperties() const override;
};
