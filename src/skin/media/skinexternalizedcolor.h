#pragma once

#include <QColor>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class HlxConfigSkinExternalizedColor;

// One concrete colour of an exposed colour: which colour property (category) of
// which elements it stands for.
class SkinExternalizedSubColor
{
public:
    QColor color{255, 255, 255};
    int category = 0; // 0 "master"
    QStringList skinElements;
};

// A colour of the skin exposed to its user as one named setting.
class SkinExternalizedColor
{
public:
    SkinExternalizedColor() = default;
    // Sub-colours are copied, never shared.
    SkinExternalizedColor(const SkinExternalizedColor &other);
    SkinExternalizedColor &operator=(const SkinExternalizedColor &) = delete;

    void readConfig(HlxConfigSkinExternalizedColor *node);
    void writeConfig(HlxConfigSkinExternalizedColor *node) const;

    QString title;
    bool withAlpha = false;
    QList<QSharedPointer<SkinExternalizedSubColor>> subColors;
};

using SkinExposedColorList = QList<QSharedPointer<SkinExternalizedColor>>;

// Deep copies: each exposed colour with sub-colours of its own.
SkinExposedColorList copyOfExposedColors(const SkinExposedColorList &colors);
// Same titles, alpha flags and sub-colours (colour, category, element ids), in order.
bool sameExposedColors(const SkinExposedColorList &a, const SkinExposedColorList &b);
