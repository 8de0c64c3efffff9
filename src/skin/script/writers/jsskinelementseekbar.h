#pragma once

#include "skin/script/writers/jsskinelementrectangle.h"

// Writer of seek bars: a bar that follows one media object of the page, draws its
// played and loaded parts as a gradient, moves a round knob and seeks on click and drag.
class JsSkinElementSeekbar : public JsSkinElementRectangle
{
public:
    using JsSkinElementRectangle::JsSkinElementRectangle;

    QStringList createElementCode() const override;
    // The bar's own div has the resizable properties only: its background and border
    // are added to the style after the drawing function.
    QMap<QString, QString> cssProperties() const override { return JsSkinElementResizable::cssProperties(); }
    QStringList propertiesCode() const override;
    QStringList isActiveCode() const override;
    void eventCode() override;

    // The knob's extent: the larger of its size and the bar's height.
    float knobExtent() const;

private:
    QStringList pressHandlerCode() const;
    QStringList connectionCode() const;
    QStringList updatePlaybackCode() const;
    QStringList knobStyleCode() const;
};
