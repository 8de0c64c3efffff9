#pragma once

#include "skin/skinelement.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWeakPointer>

class SkinModel2;

// Where an item inserted without a place of its own goes (a component, icon or animation
// added from the components toolbox): the centre of the part of the skin in view when that is
// free, else the free place beside an item placed so before that is nearest to the centre, so
// that items added one after another do not cover each other. Those items count where they are
// now, and only while they are in the skin. An item wider or higher than the view stands with
// its middle in view. When the view has no free place left, each next item goes a step further
// down and right of the centre.
class SkinInsertPlacement
{
public:
    // Between an item and the one placed beside it.
    static constexpr int Gap = 10;
    static constexpr int Step = 20;

    // The centre for the next item of that size; visible is the part of the skin in view, in
    // skin pixels.
    QPoint nextCentre(const QRect &visible, const QSize &size, const SkinModel2 &model);
    // Notes the elements just placed at the centre given last.
    void placed(const QList<SkinElementSPtr> &elements);

private:
    // Where the items placed before are, now; forgets those no longer in the skin.
    QList<QRect> takenAreas(const SkinModel2 &model);

    QList<QWeakPointer<SkinElement>> m_placed;
};
