#pragma once

#include "base/wzfilegate.h"
#include "base/wzreaderkinds.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QMimeData;
class QSvgRenderer;
class ZipReader;

// Most pixels of a raster picture a skin takes (SkinPictureBounds).
inline constexpr qint64 MaxSkinPicturePixels = SkinPictureBounds.maxPixels;

// One bitmap of an image element: the encoded file as it travels in the skin, its
// format (also the suffix of its asset name) and the decoded image.
class WzSkinImage
{
public:
    WzSkinImage() = default;
    WzSkinImage(const WzSkinImage &other) = default;
    WzSkinImage &operator=(const WzSkinImage &other) = default;
    ~WzSkinImage() = default;

    QString format() const { return m_format; }
    QImage image() const { return m_image; }
    // The stored bytes, or the image encoded as PNG when there are none.
    QByteArray data() const;
    // Whether the record keeps the encoded bytes of a file it was loaded from.
    bool hasFileBytes() const { return !m_bytes.isEmpty(); }
    const QByteArray &fileBytes() const { return m_bytes; }
    QString mimeType() const;
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // Takes encoded bytes. The format comes from the file name's suffix, or from the
    // data when there is no name; formats that a browser may not show are re-encoded
    // as PNG when stored.
    void setData(const QByteArray &bytes, const QString &fileName);
    // The same for bytes decoded already: the image is theirs.
    void setDecodedData(const QByteArray &bytes, const QImage &image, const QString &fileName);
    void setImage(const QImage &image);
    // Takes equal bytes and picture, held elsewhere, in place of its own.
    void shareWith(const QByteArray &bytes, const QImage &image);
    // Lets go of the decoded picture when the bytes are kept to decode it again from.
    void releasePixels();
    // False only when the file cannot be read (or the gate refuses it); an undecodable image still
    // loads, and so do the first bytes of one larger than a picture may be.
    bool load(const QString &fileName, const WzFileGate &gate);

private:
    QByteArray m_bytes;
    QString m_format = QStringLiteral("png");
    QImage m_image;
    QString m_name;
};

// Formats whose bytes a skin keeps as they came.
QStringList skinImageKeptFormats();
// Suffixes offered and accepted for skin images.
QStringList skinImageSuffixes();
// The format the first bytes of an image file announce; "png" when none is known.
QString sniffSkinImageFormat(const QByteArray &bytes);
// The reader's name of the raster format the first bytes announce (PNG, JPEG, GIF, WebP, BMP or
// TIFF); empty for anything else, SVG included.
QString rasterImageFormat(const QByteArray &bytes);
// The pixels the header of raster bytes announces, read without decoding them; 0 for any other
// bytes, and for a header that tells no size.
qint64 announcedRasterPixels(const QByteArray &bytes);
// The picture of raster bytes, read by the reader of the format they announce alone; null for
// any other bytes. Qt's readers, left to guess, would take an SVG document for a picture and
// draw it with whatever files it names.
QImage decodeRasterImage(const QByteArray &bytes);
// The same, made to fit into the box (keeping its aspect ratio) as it is read, when it is larger.
QImage decodeRasterImage(const QByteArray &bytes, QSize box);
// The same for a picture file the gate opens: null unless it is a plain file that holds a raster
// picture. Both decode only pictures whose header announces at most MaxSkinPicturePixels.
QImage readRasterImage(const QString &fileName, const WzFileGate &gate);

// What a drag or the clipboard offers as a picture.
struct WzOfferedPicture
{
    // Whether it offers one at all.
    bool offered = false;
    // Null when the picture offered cannot be read or passes a skin picture's bounds.
    QImage image;
};
// The picture of a drag or the clipboard: the bytes of the first picture format it holds that is
// read as a skin's picture is (its bytes and pixels within a picture's bounds). An image without
// any such bytes is taken only when no picture format is offered at all (an image made in this
// program): the image a platform would make of a stranger's bytes runs them through Qt's handlers.
WzOfferedPicture offeredPicture(const QMimeData &data);

// The bytes of a skin's picture: the archive's entry of that name, or without an archive the
// Base64 text itself. Empty when there is none, or when it is larger than MaxSkinPictureBytes or
// a raster picture of more than MaxSkinPicturePixels; the archive then lists the entry among
// its rejections as too large. An entry whose claims no size would mend (malformedPictureClaim)
// is listed as malformed, and its bytes are returned all the same, to be kept undecoded and
// written back as they came. Skins come from strangers: nothing beyond that is inflated or
// decoded.
QByteArray readSkinPicture(ZipReader *archive, const QString &reference);
// The pixels a skin's raster picture holds once decoded, as its header announces them; none for
// a picture whose claims are malformed, which is kept undecoded.
qint64 heldRasterPixels(const QByteArray &bytes);
// Why a GIF, WebP, BMP or JPEG picture is refused whatever its size (a frame beyond its screen, rows
// it does not hold), as a clause of its own about the file; empty for any other bytes.
QString malformedPictureClaim(const QByteArray &bytes);
// Whether picture bytes stay within MaxSkinPictureBytes and, for a raster picture, the pixels.
bool isWithinPictureBounds(const QByteArray &bytes);

// The longest side of an SVG document rendered as a picture, unless a caller asks for more.
inline constexpr int SvgRenderMaxSide = 1024;
// Renders an SVG document into a transparent ARGB image of the given size (twice
// the document's own size when empty), never larger than maxSide on a side; the drawing
// keeps its aspect ratio and is centred. Null for no data or no size.
QImage renderSvgToImage(const QByteArray &svg, QSize size, int maxSide = SvgRenderMaxSide);
// The same from a document parsed already (of svgWithoutExternalReferences()).
QImage renderSvgDocument(QSvgRenderer &renderer, QSize size, int maxSide = SvgRenderMaxSide);

// Where renderSvgToImage() draws a document of that own size and view box: the image's size,
// and the rectangle inside it that the drawing fills. An empty image for a document without size.
struct SvgPlacement
{
    QSize image;
    QRect target;
};
SvgPlacement placeSvg(QSize documentSize, QRect viewBox, QSize size, int maxSide);

// The suffix of a file name for an asset name derived from it: the text after the
// last dot when it is 1 to 8 ASCII letters or digits, else empty, so that a name
// taken from a received skin can never make an entry name a path.
QString skinAssetSuffix(const QString &fileName);
