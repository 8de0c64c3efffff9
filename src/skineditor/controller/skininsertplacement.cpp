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

} // namespace

QList<QRect> SkinInsertPlacement::takenAreas(const SkinModel2 &model)
{
    QList<QRect> areas;
    QList<QWeakPointer<SkinElement>> present;
    for (const QWeakPointer<SkinElement> &weak : std::as_const(m_placed)) {
        const SkinElementSPtr element = weak.toStrongRef();
        if (!element || !model.sharedElement(element.data()))
            continue;
        present.append(weak);
        areas.append(element->rectWithChildren(true));
    }
    m_placed = present;
    return areas;
}

QPoint SkinInsertPlacement::nextCentre(const QRect &visible, const QSize &size, const SkinModel2 &model)
{
    const QList<QRect> taken = takenAreas(model);
    const QPoint centre = visible.center();
    // The centre, and each side of every item placed before.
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

void SkinInsertPlacement::placed(const QList<SkinElementSPtr> &elements)
{
    for (const SkinElementSPtr &element : elements)
        m_placed.append(element);
}
