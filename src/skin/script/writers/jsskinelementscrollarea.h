#pragma once

#include "skin/script/writers/jsskinelementabstractrectangle.h"

// Writer of scroll areas: a clipping box whose content div holds the children and
// scrolls by bars, wheel and dragging; the update function measures the content and
// shows the bars when it is larger than the box.
class JsSkinElementScrollarea : public JsSkinElementAbstractRectangle
{
public:
    using JsSkinElementAbstractRectangle::JsSkinElementAbstractRectangle;

    QStringList createElementCode() const override;
    QMap<QString, QString> cssProperties() const override;
    QStringList resetCode() const override;
    // Files the content update under "sizechanged", so it runs in wzUpdatePosition.
    void eventCode() override;

    // The content div's CSS.
    QMap<QString, QString> contentCssProperties() const;
    void contentDragCode(QStringList &lines) const;
    void horizontalInertiaCode(QStringList &lines) const;

    // The body of the update function, from "{" to "}".
    QStringList contentUpdateCode() const;
};
