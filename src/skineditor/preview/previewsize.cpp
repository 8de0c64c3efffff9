/*
 * Supplies the preview's named sizes from the settings array or, while that is empty, from two
 * built-in lists.
 */
#include "skineditor/preview/previewsize.h"

#include <QSettings>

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

QList<PreviewSize> PreviewSize::stored()
{
    QSettings settings;
    QList<PreviewSize> sizes;
    const int count = settings.beginReadArray(QStringLiteral("skineditor/skinpreviewsizes"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        sizes.append({settings.value(QStringLiteral("description")).toString(),
                      settings.value(QStringLiteral("width")).toInt(),
                      settings.value(QStringLiteral("height")).toInt()});
    }
    settings.endArray();
    // One stored entry is enough to replace the whole built-in list; the two are not merged.
    if (count > 0)
        return sizes;
    const QStringList names = defaultPreviewSizeNames();
    // "310x352" splits at the x into width 310 and height 352. The loop counts by names, so this
    // list must be at least as long.
    const QStringList texts = defaultPreviewSizes();
    for (int i = 0; i < names.size(); ++i)
        sizes.append({names.at(i), texts.at(i).section(QLatin1Char('x'), 0, 0).toInt(),
                      texts.at(i).section(QLatin1Char('x'), 1).toInt()});
    return sizes;
}
