/*
 * The marker is tested by its prefix and cut by position, so its kind does not matter here.
 */
#include "widgets/text/wzmarkedtext.h"

bool hasTextMarker(const QString &value)
{
    return value.startsWith(QLatin1String("<!-- /"));
}

QString removeTextMarker(const QString &value)
{
    if (!hasTextMarker(value))
        return value;
    const qsizetype end = value.indexOf(QLatin1String("-->"));
    return end < 0 ? value : value.mid(end + 3);
}
