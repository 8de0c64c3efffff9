#pragma once

#include <QPoint>

// A point on the canvas grid of the given step: each coordinate goes to the nearest
// multiple, halves down; negative coordinates always go toward zero.
inline QPoint roundToGrid(QPoint p, int step)
{
    const auto round = [step](int v) { return step * (v / step) + (v % step > step / 2 ? step : 0); };
    return QPoint(round(p.x()), round(p.y()));
}
