#pragma once

#include "skin/media/wzskinimage.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <utility>

class ZipArchive;

// Most pixels the pictures of one skin document decode into together, each counted once however
// many elements show it: raster pictures and the raster pictures inside SVG pictures. Four
// pictures of the largest size.
inline constexpr qint64 MaxSkinDocumentPixels = 4 * MaxSkinPicturePixels;

// The pictures of one skin document. Every element that names the same picture (an entry of the
// skin's archive, or without an archive the same Base64 text) shares one decoded copy, and the
// pictures the document holds stay within MaxSkinDocumentPixels: one that would take them beyond
// is left out, and the archive lists it as too large. Pictures no element holds any more leave the
// budget. An SVG document rendered at a size is kept for every element that shows it at that size.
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
    // The document rendered as renderSvgToImage() renders it.
    QImage renderedSvg(const QByteArray &svg, QSize size, int maxSide = SvgRenderMaxSide);

private:
    // From an archive or not, and the reference.
    using Key = std::pair<bool, QString>;
    struct Held
    {
        Picture picture;
        qint64 pixels = 0;
    };
    // The bytes of a document by where they lie, which a copy kept with its rendering reserves for
    // them, and the rendering's size.
    struct RenderKey
    {
        const char *bytes;
        qsizetype length;
        QSize size;
        int maxSide;
        friend bool operator==(const RenderKey &, const RenderKey &) = default;
        friend size_t qHash(const RenderKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.bytes, key.length, key.size.width(), key.size.height(), key.maxSide);
        }
    };
    struct Rendered
    {
        QByteArray svg;
        QImage image;
        quint64 lastUse = 0;
    };
    // Renderings of at most this many pixels are kept, the least recently used given up first.
    static constexpr qint64 MaxRenderedPixels = qint64(4096) * 4096;

    // Whether pictures of that many pixels still fit the budget, once the pictures no element holds
    // any more are given up; they are then counted.
    bool admit(qint64 pixels);
    // Gives up the renderings of documents no element holds any more, then the least recently
    // used beyond MaxRenderedPixels.
    void trimRenderings();

    QHash<Key, Held> m_held;
    qint64 m_pixels = 0;
    QHash<RenderKey, Rendered> m_rendered;
    qint64 m_renderedPixels = 0;
    quint64 m_renderings = 0;
};
