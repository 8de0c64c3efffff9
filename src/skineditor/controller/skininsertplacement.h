#pragma once

#include <QPoint>
#include <QRect>

// Where an item inserted without a place of its own goes (a component, icon or animation
// added from the components toolbox): the centre of the part of the skin in view, and each
// next one a step down and right of the last while the view stays, so that items added one
// after another do not cover each other. Past a quarter of the view the steps start again
// at the centre.
class SkinInsertPlacement
{
public:
    static constexpr int Step = 20;

    // The centre for the next item; visible is the part of the skin in view, in skin pixels.
    QPoint nextCentre(const QRect &visible);

private:
    QRect m_view;
    int m_placed = 0;
};
