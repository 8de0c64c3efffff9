#pragma once

#include "skin/skinelement.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class SkinModel2;

// Where an item inserted without a place of its own goes (a component, icon or animation added
// from the components toolbox): the centre of the part of the skin in view when that is free,
// else the free place beside an element in view that is nearest to the centre, so that the item
// covers nothing the skin shows there. Elements count by their boxes on the canvas, with what
// they hold, wherever their anchors put them; one that covers the whole view (a background) does
// not count, what lies on it does. An item wider or higher than the view stands with its middle
// in view. When the view has no free place left, the item goes to the free place on the skin
// nearest to the view, and on a skin with none left below everything it holds: an item never
// covers another.
namespace SkinInsertPlacement {

// Between an item and the element it is placed beside.
constexpr int Gap = 10;

// The centre for an item of that size; visible is the part of the skin in view, in skin pixels.
// The elements being placed, already in the skin, do not count.
QPoint nextCentre(const QRect &visible, const QSize &size, const SkinModel2 &model,
                  const QList<SkinElementSPtr> &placing = {});

} // namespace SkinInsertPlacement
