#pragma once

#include <QString>

// A CSS length as the Change Margin action stores it: "12%", "12px" or a bare "12".
struct CssLength
{
    int value = 0;
    QString unit; // "%" or "px"
};

// Splits at the first "%" or, failing that, the first "px" (case-sensitive); a bare
// number is in pixels. A number that does not convert reads as 0.
CssLength parseCssLength(const QString &text);
