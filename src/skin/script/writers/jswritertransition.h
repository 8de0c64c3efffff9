#pragma once
// Until the generator's helpers are in the tree.
#if __has_include("skin/script/skinscripthelpers.h")
#include "skin/script/skinscripthelpers.h"
#else
#include <QColor>
#include <QString>
inline QString rgbaColorString(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(QString::number(c.alphaF(), 'g', 6));
}
#endif
