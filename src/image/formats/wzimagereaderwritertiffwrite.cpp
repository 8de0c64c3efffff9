// The writing half of WzImageReaderWriterTiff: strips for plain images, tiles with every
// pyramid level for tiled ones.

#include "image/formats/wzimagereaderwritertiff.h"

#include "image/formats/wzconcurrentmap.h"
#include "image/formats/wzformatrows.h"
#include "image/wzimage.h"
#include "image/wzimagelog.h"
#include "image/wztiledimage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

#include <memory>
#include <vector>

#include <tiffio.h>
#include <zlib.h>

namespace {

constexpr float Resolution = 150.0f;
constexpr qint64 BigTiffThreshold = 2113929216;

// A name not listed here gives an uncompressed file rather than a failure. The deflate tag must
// stay the zlib one, as writeTilesDeflated stores zlib streams under it.
quint16 compressionTagFor(const QString &name)
{
    if (name == QLatin1String("lzw"))
        return COMPRESSION_LZW;
    if (name == QLatin1String("deflate"))
        return COMPRESSION_ADOBE_DEFLATE;
    if (name == QLatin1String("packbits"))
        return COMPRESSION_PACKBITS;
    return COMPRESSION_NONE;
}

// Frees libtiff's handle on every way out of a write.
struct TiffCloser
{
    void operator()(TIFF *handle) const { TIFFClose(handle); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

} // namespace

// Estimates the raw size from four samples a pixel, whatever the alpha setting or compression.
// Depth is in bytes: 23000 x 23000 at depth 1 gives 2116000000, over the threshold, while 22900 x
// 22900 gives 2097640000 and stays classic. The leading qint64 keeps the whole product in 64 bits.
bool WzImageReaderWriterTiff::needsBigTiff(qint64 width, qint64 height, int depth)
{
    return qint64(depth) * 4 * width * height > BigTiffThreshold;
}

// Describes one directory, so it is called again for each pyramid level. It reads m_writeAlpha and
// m_compression, which have to be settled before the handle is opened.
void WzImageReaderWriterTiff::setImageTags(TIFF *handle, int width, int height)
{
    const int depth = target()->depth();
    TIFFSetField(handle, TIFFTAG_IMAGEWIDTH, quint32(width));
    TIFFSetField(handle, TIFFTAG_IMAGELENGTH, quint32(height));
    TIFFSetField(handle, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(handle, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(handle, TIFFTAG_BITSPERSAMPLE, quint16(depth * 8));
    TIFFSetField(handle, TIFFTAG_SAMPLEFORMAT, depth == 4 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    TIFFSetField(handle, TIFFTAG_SAMPLESPERPIXEL, quint16(m_writeAlpha ? 4 : 3));
    if (m_writeAlpha) {
        // Associated alpha means premultiplied colour, which is what convertForWrite produces; the
        // two must change together.
        const quint16 extra[1] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(handle, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(handle, TIFFTAG_COMPRESSION, compressionTagFor(m_compression));
    TIFFSetField(handle, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(handle, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(handle, TIFFTAG_XRESOLUTION, Resolution);
    TIFFSetField(handle, TIFFTAG_YRESOLUTION, Resolution);
}

// Returns a handle whose first directory has its general tags but no strip or tile layout, which
// the caller adds before writing pixels. The caller owns the handle; null means it could not be
// opened.
TIFF *WzImageReaderWriterTiff::openForWriting(QIODevice *device, const QRect &rect, bool crop)
{
    WzImage *image = target();
    // The full image decides this even for a crop. The mode names no byte order, so libtiff uses
    // the machine's own, and the raw tiles of writeTilesDeflated need no swapping.
    const char *mode = needsBigTiff(image->width(), image->height(), image->depth()) ? "w8" : "w";
    TIFF *handle = openHandle("wziostream", mode, device);
    m_currentDirectory = -1;
    if (!handle)
        return nullptr;
    setImageTags(handle, rect.width(), rect.height());
    if (crop) {
        qCDebug(lcImage) << "TIFF-Crop " << rect;
        TIFFSetField(handle, TIFFTAG_XPOSITION, float(rect.left() / Resolution));
        TIFFSetField(handle, TIFFTAG_YPOSITION, float(rect.top() / Resolution));
        TIFFSetField(handle, TIFFTAG_PIXAR_IMAGEFULLWIDTH, quint32(image->width()));
        TIFFSetField(handle, TIFFTAG_PIXAR_IMAGEFULLLENGTH, quint32(image->height()));
    } else {
        // An image that carries a place within a larger one keeps it. Each pair is written only
        // when both of its halves are present.
        if (image->options().contains("crop_x") && image->options().contains("crop_y")) {
            TIFFSetField(handle, TIFFTAG_XPOSITION, float(image->option("crop_x").toDouble() / Resolution));
            TIFFSetField(handle, TIFFTAG_YPOSITION, float(image->option("crop_y").toDouble() / Resolution));
        }
        if (image->options().contains("fullwidth") && image->options().contains("fullheight")) {
            TIFFSetField(handle, TIFFTAG_PIXAR_IMAGEFULLWIDTH, quint32(image->option("fullwidth").toUInt()));
            TIFFSetField(handle, TIFFTAG_PIXAR_IMAGEFULLLENGTH, quint32(image->option("fullheight").toUInt()));
        }
    }
    // libtiff copies tag values, so these arrays need not outlive this method. They go into the
    // first directory only, as setImageTags leaves them out.
    const QByteArray icc = image->iccProfile();
    if (!icc.isEmpty())
        TIFFSetField(handle, TIFFTAG_ICCPROFILE, quint32(icc.size()), icc.constData());
    const QByteArray xmp = image->xmpData(true);
    if (!xmp.isEmpty())
        TIFFSetField(handle, TIFFTAG_XMLPACKET, quint32(xmp.size()), xmp.constData());
    const QByteArray resources = imageResources(true);
    if (!resources.isEmpty())
        TIFFSetField(handle, TIFFTAG_PHOTOSHOP, quint32(resources.size()), resources.constData());
    const QByteArray software =
        (QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()).toLatin1();
    TIFFSetField(handle, TIFFTAG_SOFTWARE, software.constData());
    return handle;
}

// Turns count pixels of four samples into the file's layout, four or three samples each.
// writeStrips passes the same buffer as row and out, so the conversion has to work in place.
void WzImageReaderWriterTiff::convertForWrite(uchar *row, int count, uchar *out) const
{
    if (m_writeAlpha)
        target()->premultiplyRow(row, count, out);
    else
        target()->premultiplyRowToRgb(row, count, out);
}

bool WzImageReaderWriterTiff::write(QIODevice *device, const WzProgressSPtr &progress)
{
    WzImage *image = target();
    if (image->width() <= 0 || image->height() <= 0)
        return false;
    // Set before either path starts, since the tags, the row conversion and the deflated tile size
    // all depend on it.
    m_writeAlpha = !image->option("noalpha", false).toBool();
    auto *tiled = qobject_cast<WzTiledImage *>(image);
    // A cropped tiled image goes out in strips: its pyramid levels describe the whole image.
    if (tiled && !image->option("saveasstrip", false).toBool() && !image->option("crop", false).toBool())
        return writeTiles(device, progress);
    return writeStrips(device, progress);
}

// Writes the image or its crop row by row, holding one band of 512 image rows locked at a time. A
// cancel ends the loop after the current row and returns false without setting an error.
bool WzImageReaderWriterTiff::writeStrips(QIODevice *device, const WzProgressSPtr &progress)
{
    WzImage *image = target();
    const bool crop = image->option("crop", false).toBool();
    const QRect rect = crop ? image->rect() : QRect(0, 0, image->width(), image->height());
    if (rect.isEmpty())
        return false;
    if (progress)
        progress->setMaximum(image->height());
    TiffHandle handle(openForWriting(device, rect, crop));
    if (!handle)
        return false;
    TIFFSetField(handle.get(), TIFFTAG_ROWSPERSTRIP, quint32(512));
    // Sized for four samples even when three are written, because the fetched row still has its
    // alpha.
    std::vector<uchar> row(size_t(rect.width()) * 4 * image->depth());
    bool canceled = false;
    bool failed = false;
    int lockedTop = -1;
    // Does nothing when no band is held, so it can be called at every place where one might be.
    auto unlockBand = [&] {
        if (lockedTop < 0)
            return;
        image->unlockRegion(rect.left(), lockedTop, rect.right(), lockedTop);
        image->trimMemory();
        lockedTop = -1;
    };
    for (int y = rect.top(); !canceled && !failed && y <= rect.bottom(); ++y) {
        if (progress) {
            progress->setValue(y);
            canceled = progress->isCanceled();
        }
        // Bands follow multiples of 512 in the image, not in the crop. A crop starting at row 700
        // locks there, unlocks after 1023 and locks again at 1024.
        if (lockedTop < 0 || (y & 511) == 0) {
            unlockBand();
            image->lockRegion(rect.left(), y, rect.right(), y);
            lockedTop = y;
        }
        WzFormatRows::fetch(image, y, row.data(), rect.left(), rect.width());
        // The row is already copied into the buffer, so its band can go before the conversion.
        if ((y & 511) == 511)
            unlockBand();
        convertForWrite(row.data(), rect.width(), row.data());
        // File rows count from the top of the crop: image row 700 of a crop starting there is row
        // 0.
        failed = TIFFWriteScanline(handle.get(), row.data(), quint32(y - rect.top()), 0) < 0;
    }
    // Releases the last band when the loop ended inside it, by cancel, failure or a bottom edge
    // off the 512 grid.
    unlockBand();
    failed = failed || !TIFFFlush(handle.get());
    handle.reset();
    if (failed) {
        setErrorString(lastTiffError());
    }
    return !failed && !canceled;
}

// Leaves compression to libtiff, one tile after another through a single buffer. A cancel also
// returns true; the caller tells it apart by the flag.
bool WzImageReaderWriterTiff::writeTilesInOrder(TIFF *handle, WzTiledImage *image, int level,
                                                const WzProgressSPtr &progress, std::atomic<bool> &canceled)
{
    const WzPyramidLevel *record = image->level(level);
    // 512 * 512 pixels of four samples are 1 << 20 samples, times the bytes of each.
    std::vector<uchar> buffer(size_t(image->depth()) << 20);
    for (int row = 0; row < record->tilesDown && !canceled; ++row) {
        for (int column = 0; column < record->tilesAcross && !canceled; ++column) {
            if (progress) {
                progress->increment();
                canceled = progress->isCanceled();
            }
            // Tiles of a level are numbered row by row from firstTile: with firstTile 100 and 8
            // across, row 2, column 3 is tile 119.
            WzImageTile *tile = image->tile(record->firstTile + row * record->tilesAcross + column);
            image->loadTile(tile, true);
            convertForWrite(tile->bytes(), WzImageTile::Pixels, buffer.data());
            tile->unlock();
            if (TIFFWriteTile(handle, buffer.data(), quint32(column * 512), quint32(row * 512), 0, 0) < 0)
                return false;
        }
        image->trimMemory();
    }
    return true;
}

// Compresses tiles in parallel and hands libtiff the finished streams, so that only the file
// writing is serial. Tiles may land in the file in any order, as each is stored under its own
// index.
bool WzImageReaderWriterTiff::writeTilesDeflated(TIFF *handle, WzTiledImage *image, int level,
                                                 const WzProgressSPtr &progress, int progressOffset,
                                                 std::atomic<bool> &canceled)
{
    const WzPyramidLevel *record = image->level(level);
    // The bytes a tile really fills: without alpha only three quarters of the raw buffer, and the
    // rest must not be compressed.
    const qint64 rawBytes = qint64(WzImageTile::Pixels) * (m_writeAlpha ? 4 : 3) * image->depth();
    WzResourceStack<QByteArray> buffers;
    QMutex writeMutex;
    std::atomic<bool> failed = false;
    std::atomic<int> done = 0;
    QList<QPoint> positions;
    for (int row = 0; row < record->tilesDown; ++row)
        for (int column = 0; column < record->tilesAcross; ++column)
            positions.append(QPoint(column, row));
    auto writeOne = [&](const QPoint &position) {
        // Once one tile has failed or the user has canceled, the tiles still waiting are passed
        // over.
        if (canceled || failed)
            return;
        WzPooled<QByteArray> raw(buffers);
        WzPooled<QByteArray> packed(buffers);
        raw->resize(qint64(image->depth()) << 20);
        WzImageTile *tile = image->tile(record->firstTile + position.y() * record->tilesAcross + position.x());
        image->loadTile(tile, true);
        convertForWrite(tile->bytes(), WzImageTile::Pixels, reinterpret_cast<uchar *>(raw->data()));
        tile->unlock();
        // On input this is the room in packed, the worst case for zlib; compress replaces it with
        // the real length, which is what gets written.
        uLongf packedSize = compressBound(uLong(rawBytes));
        packed->resize(qint64(packedSize));
        if (compress(reinterpret_cast<Bytef *>(packed->data()), &packedSize,
                     reinterpret_cast<const Bytef *>(raw->constData()), uLong(rawBytes))
            != Z_OK) {
            failed = true;
            return;
        }
        {
            // A TIFF handle must not be used by two threads at once, so the lock covers both
            // libtiff calls, while loading and compressing stay outside it.
            QMutexLocker locker(&writeMutex);
            const quint32 index =
                TIFFComputeTile(handle, quint32(position.x() * 512), quint32(position.y() * 512), 0, 0);
            if (TIFFWriteRawTile(handle, index, packed->data(), tmsize_t(packedSize)) < 0)
                failed = true;
        }
        if (++done % 100 == 0)
            image->trimMemory();
    };
    // The tasks hold references to the locals above, so none may still run when this method
    // returns.
    runConcurrentMap(positions, writeOne, progress, canceled, progressOffset);
    image->trimMemory();
    return !failed;
}

// Writes each level as its own directory, the full image first and the reduced ones after it.
bool WzImageReaderWriterTiff::writeTiles(QIODevice *device, const WzProgressSPtr &progress)
{
    auto *image = qobject_cast<WzTiledImage *>(target());
    // The reader takes the levels as the image's pyramid, so they must hold the image.
    if (!image->hasPyramid() && image->levelCount() > 1 && !image->buildPyramid(progress))
        return false;
    if (progress)
        progress->setMaximum(image->totalTileCount());
    TiffHandle handle(openForWriting(device, QRect(0, 0, image->width(), image->height()), false));
    if (!handle)
        return false;
    TIFFSetField(handle.get(), TIFFTAG_TILEWIDTH, quint32(512));
    TIFFSetField(handle.get(), TIFFTAG_TILELENGTH, quint32(512));
    std::atomic<bool> canceled = false;
    bool ok = true;
    int tilesBefore = 0;
    for (int level = 0; ok && !canceled && level < image->levelCount(); ++level) {
        const WzPyramidLevel *record = image->level(level);
        // TIFFWriteDirectory has left an empty directory behind the previous level, so every tag
        // the tiles need is set anew. Level 0 got its tags from openForWriting.
        if (level > 0) {
            setImageTags(handle.get(), record->width, record->height);
            TIFFSetField(handle.get(), TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
            TIFFSetField(handle.get(), TIFFTAG_TILEWIDTH, quint32(512));
            TIFFSetField(handle.get(), TIFFTAG_TILELENGTH, quint32(512));
        }
        ok = m_compression == QLatin1String("deflate")
                 ? writeTilesDeflated(handle.get(), image, level, progress, tilesBefore, canceled)
                 : writeTilesInOrder(handle.get(), image, level, progress, canceled);
        // Closes this level's directory, and only after its tiles went out without failure.
        ok = ok && TIFFWriteDirectory(handle.get()) && TIFFFlush(handle.get());
        // Where the next level's progress starts: levels of 10 x 8 and 5 x 4 tiles give offsets 0,
        // 80 and 100.
        tilesBefore += record->tilesAcross * record->tilesDown;
    }
    handle.reset();
    if (!ok) {
        setErrorString(lastTiffError());
    }
    // A canceled level leaves ok true, so the flag is needed to report the unfinished file as
    // false.
    return ok && !canceled;
}
