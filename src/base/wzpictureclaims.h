#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <QString>

// A stranger's picture of a format whose handler in Qt takes the file whole (GIF, WebP, BMP, JPEG),
// as such a handler may be given it: every size the file claims and the handler would allocate or
// walk for (a screen, a canvas, each frame, the rows, the scans) read from its bytes first, each
// within the pixels given. A handler spends what the bytes claim, not what they hold.
struct WzPictureClaims
{
    // The bytes the handler may be given (of a GIF file, its first frame alone); empty when refused.
    QByteArray handed;
    // The size of the picture the handler makes of them.
    QSize size;
    // Why the bytes are refused, as a clause of its own about the file ("it claims …", "its frame 2
    // claims …"), to follow a sentence that names it.
    QString refusal;

    bool isRefused() const { return handed.isEmpty(); }
};

// A GIF file's first frame, as a file of its own: its screen, colours and the frame with its
// transparency; refused when its screen or any frame claims more than maxPixels, when a frame lies
// beyond its screen, or when the bytes end inside the first frame.
WzPictureClaims gifFirstFrame(QByteArrayView gif, qint64 maxPixels);

// A WebP file whose chunks lie within it and whose canvas, every frame of an animation and every
// bitstream inside claim no more than maxPixels, each frame within the canvas.
WzPictureClaims webpClaims(QByteArrayView webp, qint64 maxPixels);

// A BMP file of a header Qt's handler reads (12, 40, 52, 56, 108 or 124 bytes), of one plane, a depth
// of 1, 4, 8, 16, 24 or 32 bits and its rows uncompressed, in fields or run-length encoded; of no
// more than maxPixels, and when uncompressed of as many rows as its bytes hold.
WzPictureClaims bmpClaims(QByteArrayView bmp, qint64 maxPixels);

// A JPEG file whose frame claims no more than maxPixels of at most four components, in at most
// MaxJpegScans scans: a progressive decode walks every block of a component again for each scan.
WzPictureClaims jpegClaims(QByteArrayView jpeg, qint64 maxPixels);
inline constexpr int MaxJpegScans = 100;

// The claims of a picture of any of those formats, told by its bytes; refused for other bytes.
WzPictureClaims pictureClaims(QByteArrayView bytes, qint64 maxPixels);

// The number of size bytes at at, the least significant first, as the formats above write them.
quint32 littleEndianAt(QByteArrayView bytes, qsizetype at, int size);
