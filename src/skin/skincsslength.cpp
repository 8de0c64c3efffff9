/*
 * Cuts the text at its unit and converts what stands before it; whatever follows the unit is
 * ignored, so "12px;" gives 12.
 */
#include "skin/skincsslength.h"

CssLength parseCssLength(const QString &text)
{
    CssLength length;
    length.unit = QStringLiteral("px");
    QString number = text;
    if (const qsizetype percent = text.indexOf(QLatin1Char('%')); percent >= 0) {
        number = text.left(percent);
        length.unit = QStringLiteral("%");
    } else if (const qsizetype pixels = text.indexOf(QLatin1String("px")); pixels >= 0) {
        number = text.left(pixels);
    }
    bool ok = false;
    // Whole numbers only: "12.5%" reads as 0 percent.
    length.value = number.simplified().toInt(&ok, 10);
    if (!ok)
        length.value = 0;
    return length;
}
