#pragma once

#include <QString>
#include <QStringList>

// One named screen size of the skin editor's live preview.
struct PreviewSize
{
    QString description;
    int width = 1;
    int height = 1;

    // "310x352"
    QString sizeText() const { return QStringLiteral("%1x%2").arg(width).arg(height); }

    // The sizes of the setting "skineditor/skinpreviewsizes"; the built-in ones while it holds none.
    static QList<PreviewSize> stored();
};

// The four built-in sizes, used while none are stored: descriptions and size texts, entry i of
// one list belonging to entry i of the other.
QStringList defaultPreviewSizeNames();
QStringList defaultPreviewSizes();
