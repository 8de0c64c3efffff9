#include "skineditor/controller/skininsertplacement.h"

QPoint SkinInsertPlacement::nextCentre(const QRect &visible)
{
    if (visible != m_view) {
        m_view = visible;
        m_placed = 0;
    }
    const int offset = Step * m_placed;
    if (offset > visible.width() / 4 || offset > visible.height() / 4) {
        m_placed = 0;
        return nextCentre(visible);
    }
    ++m_placed;
    return visible.center() + QPoint(offset, offset);
}
