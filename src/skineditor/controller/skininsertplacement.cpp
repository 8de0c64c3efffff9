#include "skineditor/controller/skininsertplacement.h"

#include "skineditor/model/skinmodel2.h"

#include <algorithm>

namespace {

// Steps from the centre before the crowded view starts again at the centre.
constexpr int StepsBeforeRestart = 5;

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

} // namespace

QPoint SkinInsertPlacement::nextCentre(const QRect &visible, const QSize &size, const SkinModel2 &model,
                                       const QList<SkinElementSPtr> &placing)
{
    const QList<QRect> taken = takenAreas(visible, size, model, placing);
    const QPoint centre = visible.center();
    // The centre, and each side of every element in reach.
    QList<QPoint> candidates{centre};
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    for (const QRect &area : taken) {
        candidates << QPoint(area.center().x(), area.bottom() + 1 + Gap + halfHeight)
                   << QPoint(area.right() + 1 + Gap + halfWidth, area.center().y())
                   << QPoint(area.center().x(), area.top() - Gap - (size.height() - halfHeight))
                   << QPoint(area.left() - Gap - (size.width() - halfWidth), area.center().y());
    }
    std::stable_sort(candidates.begin(), candidates.end(), [centre](QPoint a, QPoint b) {
        return (a - centre).manhattanLength() < (b - centre).manhattanLength();
    });
    for (const QPoint candidate : std::as_const(candidates)) {
        const QRect area = centredOn(candidate, size);
        if (standsInView(area, visible)
            && std::none_of(taken.begin(), taken.end(), [&area](const QRect &other) { return other.intersects(area); }))
            return candidate;
    }
    const int steps = int(taken.size() % StepsBeforeRestart);
    return centre + QPoint(Step * steps, Step * steps);
}
