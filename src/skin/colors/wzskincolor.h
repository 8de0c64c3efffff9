#pragma once

#include "skin/colors/skincolorkind.h"

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One use of a colour in a skin: the property kind that holds it, the colour as found and
// the colour to be written, and how an exposed colour of the skin names it.
class WzSkinColor
{
public:
    WzSkinColor(int kind, const QColor &color)
        : kind(kind)
        , originalColor(color)
        , newColor(color)
    {
    }
    WzSkinColor(const WzSkinColor &other) = default;
    WzSkinColor &operator=(const WzSkinColor &other) = default;

    int kind = ColorMaster;
    QColor originalColor;
    QColor newColor;

    bool exposed = false;
    QString exposedTitle;
    bool exposedWithAlpha = false;
    // Ids of the elements the exposure covers, or the single entry "*" for all.
    QStringList exposedElementIds;
    // Marks of the colours dialog: some element of its scope is not covered / is covered.
    bool exposedPartly = false;
    bool exposedHere = false;
};

Q_DECLARE_METATYPE(WzSkinColor *)

// Colours compared by their 8-bit RGBA value, whatever colour model they were made in;
// an invalid colour equals only another invalid one.
inline bool sameSkinColor(const QColor &a, const QColor &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.rgba() == b.rgba();
}

// The key of a colour's group: #aarrggbb in lower-case hexadecimal.
inline QString skinColorKey(const QColor &color)
{
    return color.name(QColor::HexArgb);
}
