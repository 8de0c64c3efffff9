#pragma once

#include "skin/script/writers/jsskinelementrectangle.h"

// Writer of external images: a picture named by URL, fitted and aligned at run time.
class JsSkinElementExternal : public JsSkinElementRectangle
{
public:
    using JsSkinElementRectangle::JsSkinElementRectangle;

    QStringList createElementCode() const override;
    QMap<QString, QString> cssProperties() const override;
    void eventCode() override;
    QStringList initCode() const override;
};
