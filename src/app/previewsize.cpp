/*
 * Gives the default preview sizes as two parallel lists: a name belongs to the size at the same
 * index, so change both together.
 */
#include "app/previewsize.h"

QStringList defaultPreviewSizeNames()
{
    return {QStringLiteral("iPhone Portrait (320px)"), QStringLiteral("iPhone Landscape (480px)"),
            QStringLiteral("iPad Portrait (768px)"), QStringLiteral("iPad Landscape (1024px)")};
}

QStringList defaultPreviewSizes()
{
    return {QStringLiteral("310x352"), QStringLiteral("468x202"), QStringLiteral("750x920"),
            QStringLiteral("1010x660")};
}
