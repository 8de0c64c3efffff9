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

private:
    // The parts of the element's creation, in order: the content div, scrolling by a
    // distance and to a place, then for each bar its divs and handlers, and the corner.
    QStringList contentDivCode() const;
    QStringList scrollByCode() const;
    QStringList scrollIntoViewCode() const;
    QStringList scrollbarCode(bool horizontal) const;
    QStringList scrollbarDivsCode(bool horizontal) const;
    // The bar's handlers, written for the horizontal bar.
    QStringList thumbMouseDragCode() const;
    QStringList thumbTouchDragCode() const;
    QStringList trackPressCode() const;
    QStringList cornerCode() const;

    // The parts of the update function, in order: the content's bounds and size, its
    // place in the box, which bars show, and each shown bar's track and thumb.
    QStringList contentBoundsCode() const;
    QStringList contentSizeCode(int unit, float value, const QString &cssText, bool horizontal) const;
    QStringList horizontalPlacementCode() const;
    QStringList verticalPlacementCode() const;
    QStringList barVisibilityCode() const;
    QStringList horizontalBarUpdateCode() const;
    QStringList verticalBarUpdateCode() const;

    // The line with the script identifier for %1 (and the bar width for %2), or with
    // the bar width for %1.
    QString withId(const char *line) const;
    QString withIdAndBar(const char *line) const;
    QString withBar(const char *line) const;
    QString barWidth() const;
};
