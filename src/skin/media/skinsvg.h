#pragma once

#include "base/wzfilegate.h"
#include "base/wzreaderkinds.h"

#include <QByteArray>
#include <QString>

// Restores gzip-compressed data (".svgz"); other data is returned unchanged. Corrupt or
// oversized data gives an empty result and, when error is given, the reason.
QByteArray gunzipBytes(const QByteArray &data, QString *error = nullptr);
// Largest picture a skin takes, uncompressed: an SVG document (what gunzipBytes inflates, an SVG
// file read) or a picture inside a skin's archive.
inline constexpr qsizetype MaxSkinPictureBytes = SkinPictureBounds.maxBytes;

// How deep the elements of a skin's SVG document may nest: the renderer and the colour walk go
// down the tree by calling themselves. Far beyond what drawings need; deeper elements are left out.
inline constexpr int MaxSvgDepth = 256;

// The SVG document of a skin, uncompressed, as it may be drawn: the SVG renderer loads the
// picture an <image> names and the style sheet an "xml-stylesheet" instruction names from
// anywhere on disk, so pictures other than raster pictures in data: addresses are left out, and
// so are processing instructions and the document type with its entities. The renderer decodes
// the raster pictures it keeps, each whole: those beyond MaxSkinPicturePixels together are left
// out as well, and so are elements nested deeper than MaxSvgDepth. A document that cannot be read
// gives an empty result. rasterPixels, when given,
// receives the pixels of all raster pictures inside, as their headers announce them.
QByteArray svgWithoutExternalReferences(const QByteArray &svg, qint64 *rasterPixels = nullptr);
// Whether the data (plain or gzip) open with an "svg" element: a picture of another format, or a
// document of another kind, is none, whatever its file is called.
bool isSvgDocument(const QByteArray &svg);
// What reading an SVG document (plain or gzip) as the renderer reads it finds.
struct SvgContents
{
    // The pixels of all raster pictures inside, as their headers announce them.
    qint64 rasterPixels = 0;
    // Whether svgWithoutExternalReferences() leaves nothing out: the uncompressed document is
    // what the renderer may draw.
    bool drawableAsWritten = false;
};
SvgContents svgContents(const QByteArray &svg);
// Whether gzip data (an ".svgz" picture) would inflate to more than a picture may hold whenever
// it is drawn.
bool svgInflatesBeyondPictureBytes(const QByteArray &svg);
// The same for an SVG file the gate opens: empty unless it is a plain file of at most
// MaxSkinPictureBytes bytes.
QByteArray readSvgWithoutExternalReferences(const QString &fileName, const WzFileGate &gate);
