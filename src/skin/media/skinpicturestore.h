#pragma once

#include "skin/media/wzskinimage.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMultiHash>
#include <QSize>
#include <QString>

class ZipArchive;

// Most pixels the pictures of one skin document decode into together, each counted once however
// many elements show it: raster pictures and the raster pictures inside SVG pictures. Four
// pictures of the largest size.
inline constexpr qint64 MaxSkinDocumentPixels = 4 * MaxSkinPicturePixels;

// SVG documents rendered as renderSvgToImage() renders them, kept for every caller that asks for
// the same document at the same size, up to a number of pixels, the least recently used given up
// first. A document is known by where its bytes lie, which the copy kept with its rendering
// reserves for them; a rendering no one else holds the document of any more is given up.
class SkinSvgRenderings
{
public:
    QImage rendered(const QByteArray &svg, QSize size, int maxSide);
    void clear();

private:
    struct Key
    {
        const char *bytes;
        qsizetype length;
        QSize size;
        int maxSide;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.bytes, key.length, key.size.width(), key.size.height(), key.maxSide);
        }
    };
    struct Rendering
    {
        QByteArray svg;
        QImage image;
        quint64 lastUse = 0;
    };
    static constexpr qint64 MaxPixels = qint64(4096) * 4096;

    void trim();

    QHash<Key, Rendering> m_renderings;
    qint64 m_pixels = 0;
    quint64 m_uses = 0;
};

// The pictures of one skin document. Every element that names the same picture (an entry of the
// skin's archive, or without an archive the same Base64 text), or a picture of the same bytes,
// shares one decoded copy, and the pictures the document holds stay within MaxSkinDocumentPixels:
// one that would take them beyond is left out, and the archive lists it as too large. Pictures no
// element holds any more leave the budget. An SVG document rendered at a size is kept for every
// element that shows it at that size.
class SkinPictureStore
{
public:
    // A picture as an element takes it: the bytes the skin stores, and a raster picture decoded.
    struct Picture
    {
        QByteArray bytes;
        QImage image;
    };

    // Forgets every picture: the document is read anew.
    void clear();
    // The raster picture the reference names; empty as readSkinPicture() leaves it, or beyond the
    // budget.
    Picture raster(ZipArchive *archive, const QString &reference);
    // The SVG document the reference names, weighed by the raster pictures inside it; empty as
    // readSkinPicture() leaves it, when those pictures hold more than MaxSkinPicturePixels, or
    // beyond the budget.
    QByteArray svg(ZipArchive *archive, const QString &reference);
    QImage renderedSvg(const QByteArray &svg, QSize size, int maxSide = SvgRenderMaxSide)
    {
        return m_renderings.rendered(svg, size, maxSide);
    }

private:
    enum class Kind { Raster, Svg };
    // What names a picture: its kind, whether an archive's entry, and the entry's name or the text.
    struct Reference
    {
        Kind kind;
        bool archived;
        QString name;
        friend bool operator==(const Reference &, const Reference &) = default;
        friend size_t qHash(const Reference &reference, size_t seed = 0)
        {
            return qHashMulti(seed, int(reference.kind), reference.archived, reference.name);
        }
    };
    struct Held
    {
        Kind kind;
        Picture picture;
        qint64 pixels = 0;
    };

    Picture take(Kind kind, ZipArchive *archive, const QString &name);
    // Whether pictures of that many pixels still fit the budget, once the pictures no element holds
    // any more are given up; they are then counted.
    bool admit(qint64 pixels);

    // By a number of their own, which the references and the hashes of the bytes lead to.
    QHash<int, Held> m_held;
    QHash<Reference, int> m_references;
    QMultiHash<size_t, int> m_contents;
    int m_nextNumber = 0;
    qint64 m_pixels = 0;
    SkinSvgRenderings m_renderings;
};
