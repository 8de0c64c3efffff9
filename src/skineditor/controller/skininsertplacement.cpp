#include "skineditor/controller/skininsertplacement.h"

#include "skineditor/model/skinmodel2.h"

#include <algorithm>
#include <optional>

namespace {

QRect centredOn(QPoint centre, const QSize &size)
{
    return QRect(centre - QPoint(size.width() / 2, size.height() / 2), size);
}

// Whether the interval [start, end] stands in view along one axis: whole, or, when it is longer
// than the view, with its middle.
bool standsInView(int start, int end, int viewStart, int viewEnd)
{
    if (end - start <= viewEnd - viewStart)
        return start >= viewStart && end <= viewEnd;
    const int middle = (start + end) / 2;
    return middle >= viewStart && middle <= viewEnd;
}

bool standsInView(const QRect &area, const QRect &visible)
{
    return standsInView(area.left(), area.right(), visible.left(), visible.right())
           && standsInView(area.top(), area.bottom(), visible.top(), visible.bottom());
}

// The canvas boxes of the elements that an item of that size standing in view could cover.
QList<QRect> takenAreas(const QRect &visible, const QSize &size, const SkinModel2 &model,
                        const QList<SkinElementSPtr> &placing)
{
    // An item longer than the view reaches beyond it by up to half its length.
    const QRect reach = visible.adjusted(-size.width() / 2, -size.height() / 2, size.width() / 2, size.height() / 2);
    QList<QRect> areas;
    QList<SkinElementSPtr> pending = model.root() ? model.root()->children : QList<SkinElementSPtr>();
    while (!pending.isEmpty()) {
        const SkinElementSPtr element = pending.takeFirst();
        if (placing.contains(element))
            continue;
        const QRect box = element->rectWithChildren(true);
        if (!box.intersects(reach))
            continue;
        if (box.contains(visible))
            pending.append(element->children);
        else
            areas.append(box);
    }
    return areas;
}

// The free centre nearest to centre for an item of that size standing in area: centre itself,
// or a place beside an element there; none when the area has no room left.
std::optional<QPoint> freeCentre(const QRect &area, QPoint centre, const QSize &size, const QList<QRect> &taken)
{
    QList<QPoint> candidates{centre};
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    for (const QRect &box : taken) {
        candidates << QPoint(box.center().x(), box.bottom() + 1 + SkinInsertPlacement::Gap + halfHeight)
                   << QPoint(box.right() + 1 + SkinInsertPlacement::Gap + halfWidth, box.center().y())
                   << QPoint(box.center().x(), box.top() - SkinInsertPlacement::Gap - (size.height() - halfHeight))
                   << QPoint(box.left() - SkinInsertPlacement::Gap - (size.width() - halfWidth), box.center().y());
    }
    std::stable_sort(candidates.begin(), candidates.end(), [centre](QPoint a, QPoint b) {
        return (a - centre).manhattanLength() < (b - centre).manhattanLength();
    });
    for (const QPoint candidate : std::as_const(candidates)) {
        const QRect placed = centredOn(candidate, size);
        if (standsInView(placed, area)
            && std::none_of(taken.begin(), taken.end(), [&placed](const QRect &box) { return box.intersects(placed); }))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

QPoint SkinInsertPlacement::nextCentre(const QRect &visible, const QSize &size, const SkinModel2 &model,
                                       const QList<SkinElementSPtr> &placing)
{
    const QPoint centre = visible.center();
    if (const std::optional<QPoint> inView =
            freeCentre(visible, centre, size, takenAreas(visible, size, model, placing)))
        return *inView;
    // The view is full: the free place on the skin nearest to it, else below everything.
    const QRect skin(0, 0, model.width, model.height);
    const QList<QRect> taken = takenAreas(skin, size, model, placing);
    if (const std::optional<QPoint> onSkin = freeCentre(skin, centre, size, taken))
        return *onSkin;
    int bottom = skin.bottom();
    for (const QRect &box : taken)
        bottom = std::max(bottom, box.bottom());
    return QPoint(centre.x(), bottom + 1 + Gap + size.height() / 2);
}
