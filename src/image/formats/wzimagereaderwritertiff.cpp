/*
 * Reads TIFF files through libtiff, and with own decoders where the sample format and compression
 * allow it. readImage opens the handle, checks the header against the file and sets the flags by
 * which read picks a path: strips in parallel, bands of scanlines, tiles, or libtiff's RGBA
 * interface for the rest. A lazy tiled image keeps this reader after the load and calls readTile
 * when it needs pixels. The libtiff handle and its current directory are shared state, so worker
 * threads use them under m_handleMutex, while raw bytes are read and decoded outside it where
 * possible.
 */
#include "image/formats/wzimagereaderwritertiff.h"

#include "base/wzjobbudget.h"
#include "image/formats/wzconcurrentmap.h"
#include "image/formats/wzformatrows.h"
#include "image/formats/wzimagereaderwriterpsb.h"
#include "image/formats/wztiffcodecs.h"
#include "image/formats/wztiffifd.h"
#include "image/wzbuildpyramidtask.h"
#include "image/wzimage.h"
#include "image/wzimagelog.h"
#include "image/wzimagemetadata.h"
#include "image/wzpixelformat.h"
#include "image/wzrowbandlock.h"
#include "image/wztiledimage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSettings>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <tiffio.h>

namespace {

QString tiffText(const char *text)
{
    return QCoreApplication::translate("WzImageReader", text);
}

QString formatMessage(const char *format, va_list arguments)
{
    // Longer messages are cut to fit; vsnprintf still ends them with a zero byte.
    char message[512];
    std::vsnprintf(message, sizeof(message), format, arguments);
    return QString::fromLocal8Bit(message);
}

// Messages libtiff gives without a file of ours (none should come): logged only.
void globalErrorHandler(const char *module, const char *format, va_list arguments)
{
    qCDebug(lcImage).noquote() << "TIFF error:" << (module ? module : "") << formatMessage(format, arguments);
}

// Installed in place of libtiff's default handler, which would print the warnings to stderr.
void globalWarningHandler(const char *, const char *, va_list) {}

// The owner is the reader that openHandle registered, so each message ends up with the object
// whose file caused it. Returning 1 tells libtiff that the message is dealt with and keeps it from
// the global handler as well.
int handleErrorHandler(TIFF *, void *owner, const char *, const char *format, va_list arguments)
{
    const QString message = formatMessage(format, arguments);
    qCDebug(lcImage).noquote() << "TIFF error:" << message;
    static_cast<WzImageReaderWriterTiff *>(owner)->recordTiffError(message, false);
    return 1;
}

// Warnings are about files libtiff can still read: not worth a line in the log each.
int handleWarningHandler(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

QIODevice *deviceOf(thandle_t handle)
{
    return static_cast<WzImageReaderWriterTiff::TiffClientData *>(handle)->device;
}

tmsize_t readProc(thandle_t handle, void *data, tmsize_t size)
{
    const auto *client = static_cast<WzImageReaderWriterTiff::TiffClientData *>(handle);
    QIODevice *device = client->device;
    // Refusing the read is how a spent budget stops libtiff: it takes -1 for a read error and
    // gives up the current call.
    if (!device->isReadable() || (client->budget && client->budget->isSpent()))
        return -1;
    tmsize_t done = 0;
    // A device may deliver less than asked without being at its end, so reading goes on until
    // nothing more comes. At the end of the file the short count is returned, and libtiff judges
    // it.
    while (done < size) {
        const qint64 n = device->read(static_cast<char *>(data) + done, size - done);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

tmsize_t writeProc(thandle_t handle, void *data, tmsize_t size)
{
    auto *client = static_cast<WzImageReaderWriterTiff::TiffClientData *>(handle);
    const qint64 written = client->device->write(static_cast<const char *>(data), size);
    if (written < size)
        client->fail(client->device->errorString());
    return tmsize_t(written);
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    QIODevice *device = deviceOf(handle);
    // libtiff passes offsets as unsigned numbers; the signed copy lets a step backwards work. With
    // SEEK_END, an offset of -8 on a device of 100 bytes leads to 92. SEEK_SET takes the offset as
    // it stands.
    qint64 position = qint64(offset);
    if (whence == SEEK_CUR)
        position += device->pos();
    else if (whence == SEEK_END)
        position += device->size();
    if (position < 0 || !device->seek(position))
        return toff_t(-1);
    return toff_t(device->pos());
}

int closeProc(thandle_t)
{
    return 0; // the device belongs to the reader/writer's caller
}

toff_t sizeProc(thandle_t handle)
{
    return toff_t(deviceOf(handle)->size());
}

int mapProc(thandle_t, void **, toff_t *)
{
    // Zero says that the file cannot be mapped into memory, so libtiff fetches everything through
    // readProc, where the budget is checked.
    return 0;
}

void unmapProc(thandle_t, void *, toff_t) {}

// How many times its stored size a compression can make data grow, generously: none keeps the
// size, PackBits at most 64 times; the others stay far below 65536 for real images.
qint64 maximumExpansion(quint16 compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    default:
        return 65536;
    }
}

bool isOwnCompression(quint32 compression)
{
    return compression == COMPRESSION_NONE || compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE
           || compression == COMPRESSION_DEFLATE || compression == COMPRESSION_PACKBITS;
}

// Only the codecs with a predictor know the tag; asking the others is an error in libtiff.
quint16 predictorOf(TIFF *handle, quint16 compression)
{
    quint16 predictor = PREDICTOR_NONE;
    if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE
        || compression == COMPRESSION_DEFLATE)
        TIFFGetFieldDefaulted(handle, TIFFTAG_PREDICTOR, &predictor);
    return predictor;
}

QString tagText(TIFF *handle, ttag_t tag)
{
    const char *text = nullptr;
    // The text belongs to libtiff and lives only as long as the directory is loaded; the QString
    // made below is a copy.
    if (!TIFFGetField(handle, tag, &text) || !text)
        return {};
    return trimMetadataText(QString::fromLatin1(text).trimmed());
}

} // namespace

TIFF *WzImageReaderWriterTiff::openHandle(const char *name, const char *mode, QIODevice *device)
{
    // The global handlers hold for the whole process. A static local is initialised once even when
    // several threads open files at the same time.
    static const bool globalHandlers = [] {
        TIFFSetErrorHandler(globalErrorHandler);
        TIFFSetWarningHandler(globalWarningHandler);
        return true;
    }();
    Q_UNUSED(globalHandlers);
    {
        // Messages of an earlier file must not explain a failure of this one.
        QMutexLocker locker(&m_tiffErrorMutex);
        m_tiffError.clear();
        m_systemError.clear();
    }
    m_client.device = device;
    m_client.owner = this;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, handleErrorHandler, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, handleWarningHandler, this);
    // No one table or buffer of libtiff's beyond what the whole decode may hold.
    if (m_client.budget && m_client.budget->bounds().maxBytes > 0)
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(m_client.budget->bounds().maxBytes));
    // libtiff keeps the address of m_client and hands it to every callback, so m_client has to
    // stay in place as long as the handle is open. The options are only needed during the call and
    // are freed right after it.
    TIFF *handle = TIFFClientOpenExt(name, mode, &m_client, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                     unmapProc, options);
    TIFFOpenOptionsFree(options);
    return handle;
}

QString WzImageReaderWriterTiff::lastTiffError() const
{
    QMutexLocker locker(&m_tiffErrorMutex);
    // A reason recorded as a system error goes before libtiff's own message, which would usually
    // only describe the consequence.
    return m_systemError.isEmpty() ? m_tiffError : m_systemError;
}

void WzImageReaderWriterTiff::recordTiffError(const QString &text, bool systemReason)
{
    QMutexLocker locker(&m_tiffErrorMutex);
    // Of libtiff's messages the latest one is kept, of the system reasons the first, since later
    // ones tend to follow from it. The lock is needed because strips and tiles may fail on several
    // threads.
    if (!systemReason)
        m_tiffError = text;
    else if (m_systemError.isEmpty())
        m_systemError = text;
}

WzImageReaderWriterTiff::WzImageReaderWriterTiff(WzImage *image)
    : WzImageReaderWriter(image)
{
    // The stored setting gives the default, and a "compress" option on the image overrides it, in
    // lower case so that its spelling with capitals does not matter.
    m_compression = QSettings().value(QStringLiteral("General/compresstiff"), false).toBool()
                        ? QStringLiteral("deflate")
                        : QStringLiteral("none");
    const QVariant compress = image->option("compress");
    if (compress.isValid())
        m_compression = compress.toString().toLower();
}

WzImageReaderWriterTiff::~WzImageReaderWriterTiff()
{
    close();
}

QString WzImageReaderWriterTiff::formatName() const
{
    return QStringLiteral("TIFF");
}

bool WzImageReaderWriterTiff::failRead(const WzProgressSPtr &, const QString &text)
{
    // Only kept here: the load reports it once, in WzImageReaderWriter::load.
    qCDebug(lcImage) << "TIFF:" << text;
    setErrorString(text);
    return false;
}

void WzImageReaderWriterTiff::close()
{
    // May be called repeatedly, and readImage does so before each open. Setting the directory to
    // -1 makes the next switchDirectory really move the handle, and clearing the file pool drops
    // the files that readRawBytes opened for the previous picture.
    QMutexLocker locker(&m_handleMutex);
    if (m_handle)
        TIFFClose(m_handle);
    m_handle = nullptr;
    m_currentDirectory = -1;
    m_filePool.clear();
    m_bufferPool.clear();
    // Closed, it reads no tiles later, and spends from no decode's budget.
    m_lazy = false;
    m_client.budget = nullptr;
}

bool WzImageReaderWriterTiff::switchDirectory(int directory)
{
    // Loading a directory means parsing it again, so the current one is remembered. The directory
    // is a property of the shared handle: readRows and readTileSquare hold m_handleMutex from this
    // call until they are done with it, or another thread could move the handle to a different
    // level in between.
    if (m_currentDirectory == directory)
        return true;
    if (!TIFFSetDirectory(m_handle, tdir_t(directory)))
        return false;
    m_currentDirectory = directory;
    return true;
}

bool WzImageReaderWriterTiff::ownDecoding() const
{
    // The own decoders know integer samples of 8 and 16 bits and float samples of 32 bits,
    // with no predictor or horizontal differencing of integers; the rest is libtiff's job.
    const bool samples = (m_bitsPerSample == 8 && m_sampleFormat == SAMPLEFORMAT_UINT)
                         || (m_bitsPerSample == 16 && m_sampleFormat == SAMPLEFORMAT_UINT)
                         || (m_bitsPerSample == 32 && m_sampleFormat == SAMPLEFORMAT_IEEEFP);
    // Here a depth of at most 2 stands for the integer samples; 32-bit floats with horizontal
    // differencing fail this test and go to libtiff, as does every other predictor.
    return samples && (m_predictor == PREDICTOR_NONE || (m_predictor == PREDICTOR_HORIZONTAL && m_depth <= 2));
}

bool WzImageReaderWriterTiff::readImage(QIODevice *device, const WzProgressSPtr &progress, bool)
{
    close();
    followProgress(progress);
    // Set after close, which clears it, and before openHandle, which takes libtiff's allocation
    // limit from it.
    m_client.budget = &budget();
    m_stripImage = m_tiledImage = m_lazy = m_filePyramid = false;
    // The RGBA interface is assumed until the checks further down have shown that the file is
    // plain interleaved RGB. Each early "return true" therefore leaves a file that read sends to
    // readThroughRgba.
    m_fallback = true;
    m_device = device;
    m_fileSize = device->size();
    const auto *file = qobject_cast<QFile *>(device);
    // With a name, readRawBytes can open the file again for each thread. An empty name, as for a
    // memory buffer, makes the threads take turns on the one device.
    m_fileName = file ? file->fileName() : QString();
    m_handle = openHandle("wzimage", "r", device);
    if (!m_handle)
        return failRead(progress, tiffText("Not a readable TIFF file: %1").arg(lastTiffError()));
    // Opening for reading has already loaded the first directory.
    m_currentDirectory = 0;

    quint32 width = 0;
    quint32 length = 0;
    TIFFGetField(m_handle, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(m_handle, TIFFTAG_IMAGELENGTH, &length);
    qCDebug(lcImage) << "TIFF Image " << width << " x " << length;
    if (width == 0 || length == 0 || width > 1000000 || length > 1000000)
        return failRead(progress, tiffText("The TIFF file has an invalid image size."));
    if (progress)
        progress->setMaximum(int(length));
    TIFFGetFieldDefaulted(m_handle, TIFFTAG_BITSPERSAMPLE, &m_bitsPerSample);
    // TIFFGetField leaves its target alone when a tag is missing, so a value from an earlier file
    // has to be cleared first.
    m_photometric = 0;
    TIFFGetField(m_handle, TIFFTAG_PHOTOMETRIC, &m_photometric);
    TIFFGetFieldDefaulted(m_handle, TIFFTAG_PLANARCONFIG, &m_planarConfig);
    TIFFGetFieldDefaulted(m_handle, TIFFTAG_SAMPLEFORMAT, &m_sampleFormat);
    qCDebug(lcImage) << "BPS: " << m_bitsPerSample << ", PM: " << m_photometric << ", PlanarC: " << m_planarConfig;
    // Bytes per channel of the image in memory: 16 bits give 2, 32 bits give 4, and other sizes,
    // such as 1 or 4 bits, give 1.
    m_depth = m_bitsPerSample == 16 ? 2 : (m_bitsPerSample == 32 ? 4 : 1);
    {
        // What the header claims must fit in what the file holds before memory is taken for it.
        quint16 samples = 1;
        quint16 compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(m_handle, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(m_handle, TIFFTAG_COMPRESSION, &compression);
        // For 1000 x 1000 pixels with three samples of 8 bits this is 3000000 bytes. Uncompressed,
        // the file must have at least that size; with PackBits, 3000000 / 64 = 46875 bytes are
        // enough. The addition of 7 rounds up to whole bytes.
        const qint64 claimed =
            (qint64(width) * length * std::max<quint16>(samples, 1) * std::max<quint16>(m_bitsPerSample, 1) + 7) / 8;
        if (claimed / maximumExpansion(compression) > m_fileSize)
            return failRead(progress, tiffText("The TIFF file is too small for the %L1 x %L2 pixels its header claims.")
                                          .arg(width)
                                          .arg(length));
    }
    if (!prepareImage(int(width), int(length), m_depth))
        return failRead(progress, errorString());
    readMetadata(device);

    // Zero after the two queries means that the file has no tiles and is read by strips.
    m_tileWidth = m_tileHeight = 0;
    TIFFGetField(m_handle, TIFFTAG_TILEWIDTH, &m_tileWidth);
    TIFFGetField(m_handle, TIFFTAG_TILELENGTH, &m_tileHeight);
    qCDebug(lcImage) << "TIFF Tiles " << m_tileWidth << " x " << m_tileHeight;
    TIFFGetFieldDefaulted(m_handle, TIFFTAG_SAMPLESPERPIXEL, &m_samplesPerPixel);
    qCDebug(lcImage) << "Format: BitsPerSample " << m_bitsPerSample << ", Samples per Pixel " << m_samplesPerPixel
                     << ", Planar " << m_planarConfig << ", Photometric " << m_photometric;
    quint16 extraCount = 0;
    quint16 *extraValues = nullptr;
    TIFFGetField(m_handle, TIFFTAG_EXTRASAMPLES, &extraCount, &extraValues);
    // Only a single extra sample next to the three colours counts as alpha. When it is marked as
    // associated, the colours are stored multiplied by it and toImageLayout has to divide it out
    // again.
    m_associatedAlpha =
        m_samplesPerPixel == 4 && extraCount == 1 && extraValues && extraValues[0] == EXTRASAMPLE_ASSOCALPHA;
    quint16 compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(m_handle, TIFFTAG_COMPRESSION, &compression);
    m_compressionTag = compression;
    m_predictor = predictorOf(m_handle, compression);
    // Matters for the own decoders only, since libtiff swaps what it decodes itself. Samples of
    // one byte have no order.
    m_byteSwapped = TIFFIsByteSwapped(m_handle) && m_depth > 1;

    // Greyscale, palette and separate-plane files leave here with m_fallback still set.
    if (m_photometric != PHOTOMETRIC_RGB || m_planarConfig != PLANARCONFIG_CONTIG)
        return true;
    if (m_samplesPerPixel > 4)
        return failRead(progress,
                        tiffText("RGB TIFF files with %1 samples per pixel are not supported.").arg(m_samplesPerPixel));
    const bool knownSamples = (m_bitsPerSample == 8 || m_bitsPerSample == 16)
                                  ? m_sampleFormat == SAMPLEFORMAT_UINT
                                  : m_bitsPerSample == 32 && m_sampleFormat == SAMPLEFORMAT_IEEEFP;
    if (m_samplesPerPixel < 3 || !knownSamples)
        return true; // libtiff's RGBA interface decides what it can make of it
    m_fallback = false;
    if (m_tileWidth && m_tileHeight) {
        // Tiles of 128 or 256 pixels divide 512 evenly. Tiles of 384 do not, so one image tile
        // would need parts of several file tiles, and such a file is read eagerly.
        m_tiledImage = true;
        // Tiles on demand only when whole TIFF tiles make up each 512 x 512 image tile.
        m_lazy = 512 % m_tileWidth == 0 && 512 % m_tileHeight == 0;
        surveyDirectories();
    } else {
        m_stripImage = true;
    }
    return true;
}

void WzImageReaderWriterTiff::readMetadata(QIODevice *device)
{
    WzImage *image = target();
    WzImageMetadata &meta = *image->metadata();
    // The data pointers below refer to memory of libtiff's directory; each QByteArray takes a
    // copy, so the profile and the packets outlive the handle.
    quint32 count = 0;
    void *data = nullptr;
    if (TIFFGetField(m_handle, TIFFTAG_ICCPROFILE, &count, &data) && count > 0)
        image->setIccProfile(QByteArray(static_cast<const char *>(data), count));
    if (TIFFGetField(m_handle, TIFFTAG_PHOTOSHOP, &count, &data) && count > 0)
        readImageResources(QByteArray(static_cast<const char *>(data), count));
    if (TIFFGetField(m_handle, TIFFTAG_XMLPACKET, &count, &data) && count > 0)
        image->setXmpData(QByteArray(static_cast<const char *>(data), count));

    toff_t exifOffset = 0;
    toff_t gpsOffset = 0;
    const bool hasExif = TIFFGetField(m_handle, TIFFTAG_EXIFIFD, &exifOffset) && exifOffset > 0;
    const bool hasGps = TIFFGetField(m_handle, TIFFTAG_GPSIFD, &gpsOffset) && gpsOffset > 0;
    if (hasExif || hasGps) {
        // The directories are parsed from the file's own header, which gives their byte order.
        const qint64 position = device->pos();
        // This parser reads through the same device that libtiff uses, so the position is saved
        // before and put back afterwards.
        auto mainIfd = QSharedPointer<WzTiffIFD>::create(device);
        if (device->seek(0) && mainIfd->read()) {
            if (hasExif && (meta.exifIfd = mainIfd->exifIfd())) {
                // The embedded thumbnail is sought in the directory that follows the Exif one. It
                // is decoded as an image of its own and becomes the preview only if that gives a
                // picture with a size, so a broken thumbnail does not disturb the load.
                const auto next = meta.exifIfd->nextIfd();
                const QByteArray thumbnailBytes = next ? next->thumbnailData() : QByteArray();
                WzImage thumbnail;
                if (!thumbnailBytes.isEmpty() && thumbnail.loadFromData(thumbnailBytes, nullptr)
                    && thumbnail.width() > 0 && thumbnail.height() > 0)
                    image->setPreview(thumbnail.toQImage());
            }
            if (hasGps && readsMetadataItem("readgps") && (meta.gpsIfd = mainIfd->gpsIfd())) {
                const double latitude = meta.gpsIfd->gpsLatitude();
                const double longitude = meta.gpsIfd->gpsLongitude();
                if (latitude != 0 && longitude != 0) {
                    meta.latitude = latitude;
                    meta.longitude = longitude;
                }
                if (meta.gpsIfd->hasGpsImgDirection())
                    meta.heading = meta.gpsIfd->gpsImgDirection();
            }
        }
        device->seek(position);
    }

    if (readsMetadataItem("readtitle"))
        meta.title = tagText(m_handle, TIFFTAG_DOCUMENTNAME);
    // Kept whatever the settings say; only the copy into the visible description depends on
    // "readdescription".
    meta.exifDescription = tagText(m_handle, TIFFTAG_IMAGEDESCRIPTION);
    if (readsMetadataItem("readdescription"))
        meta.description = meta.exifDescription;
    if (readsMetadataItem("readartist"))
        meta.author = tagText(m_handle, TIFFTAG_ARTIST);
    if (readsMetadataItem("readcopyright"))
        meta.copyright = tagText(m_handle, TIFFTAG_COPYRIGHT);
    if (readsMetadataItem("readdatetime"))
        meta.creationTime = tagText(m_handle, TIFFTAG_DATETIME);
}

void WzImageReaderWriterTiff::surveyDirectories()
{
    // Walks the remaining directories and decides whether they form a complete pyramid that can
    // stand in for building one. m_filePyramid starts out true, and a single directory that does
    // not fit clears it for good.
    auto *tiled = qobject_cast<WzTiledImage *>(target());
    m_levelSizes = {target()->size()};
    m_filePyramid = true;
    QSize expected = target()->size();
    while (TIFFReadDirectory(m_handle)) {
        // Each level is half the one before, rounded up: 1001 becomes 501, then 251. The chain
        // follows the calculated sizes, not those found in the file.
        expected = QSize((expected.width() + 1) / 2, (expected.height() + 1) / 2);
        // Declared inside the loop so that a tag missing in this directory reads as zero and not
        // as the value of the previous one.
        quint32 subfileType = 0;
        quint32 width = 0;
        quint32 length = 0;
        quint32 tileWidth = 0;
        quint32 tileHeight = 0;
        quint16 bits = 0;
        quint16 samples = 0;
        quint16 compression = COMPRESSION_NONE;
        TIFFGetField(m_handle, TIFFTAG_SUBFILETYPE, &subfileType);
        TIFFGetField(m_handle, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(m_handle, TIFFTAG_IMAGELENGTH, &length);
        TIFFGetField(m_handle, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(m_handle, TIFFTAG_TILELENGTH, &tileHeight);
        TIFFGetFieldDefaulted(m_handle, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(m_handle, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(m_handle, TIFFTAG_COMPRESSION, &compression);
        const quint16 predictor = predictorOf(m_handle, compression);
        if (subfileType & FILETYPE_REDUCEDIMAGE)
            qCDebug(lcImage) << "IS reduced" << expected;
        else
            m_filePyramid = false;
        // Added even when the level does not fit, because the index in this list is also the
        // directory number that readTileSquare passes to switchDirectory.
        m_levelSizes.append(QSize(int(width), int(length)));
        // A level is only usable when it is decoded exactly like the main image.
        const bool sameLayout = tileWidth == m_tileWidth && tileHeight == m_tileHeight && bits == m_bitsPerSample
                                && samples == m_samplesPerPixel && compression == m_compressionTag
                                && predictor == m_predictor;
        // One pixel of difference is let through here, for writers that round down, such as 500
        // for 1001. The comparison with the tiled image's own levels at the end asks for exact
        // sizes.
        if (qAbs(int(width) - expected.width()) <= 1 && qAbs(int(length) - expected.height()) <= 1 && sameLayout) {
            qCDebug(lcImage) << "Size Match! " << expected;
        } else {
            qCDebug(lcImage) << "Size Don't Match! " << expected << width << length;
            m_filePyramid = false;
        }
    }
    // TIFFReadDirectory has moved the handle behind switchDirectory's back. Without the -1, the
    // remembered 0 would make the next call do nothing, and the main image would be read from the
    // last directory.
    m_currentDirectory = -1;
    switchDirectory(0);
    // A pyramid counts as complete only when its smallest level fits into one tile of 512 x 512.
    const QSize last = m_levelSizes.last();
    if (last.width() > 512 || last.height() > 512)
        m_filePyramid = false;
    // The levels must be the very ones the tiled image holds, or tiles would land in the wrong place.
    if (m_filePyramid && (!tiled || tiled->levelCount() != m_levelSizes.size()))
        m_filePyramid = false;
    // Stops at the first mismatch. The test above has already ruled out a null tiled image
    // whenever m_filePyramid is still true.
    for (int i = 0; m_filePyramid && i < m_levelSizes.size(); ++i) {
        const WzPyramidLevel *level = tiled->level(i);
        m_filePyramid = level->width == m_levelSizes[i].width() && level->height == m_levelSizes[i].height();
    }
}

bool WzImageReaderWriterTiff::read(QIODevice *device, const WzProgressSPtr &progress)
{
    const auto ended = qScopeGuard([this] {
        // A spent budget is the reason, whatever libtiff made of the reads it refused.
        if (m_client.budget && !m_client.budget->reason().isEmpty()) {
            setErrorString(tiffText("The picture is not read: %1.").arg(m_client.budget->reason()));
            target()->setAborted(true);
        }
        // A lazy reader lives on after this call, and the tiles it reads later must not draw on
        // the budget of a decode that is over.
        m_client.budget = nullptr;
    });
    if (!readImage(device, progress, false))
        return false;
    bool ok = false;
    if (m_fallback) {
        ok = readThroughRgba(progress);
    } else if (m_stripImage) {
        m_lazy = false;
        // The parallel path needs both a compression and a sample format that the own decoders
        // know. Otherwise libtiff decodes the strips row by row.
        ok = isOwnCompression(m_compressionTag) && ownDecoding() ? readStripsInParallel(progress)
                                                                 : readRowBands(progress);
    } else if (m_tiledImage) {
        ok = readTiled(progress);
    }
    // Only a lazy image still needs the handle. readTiled clears m_lazy when it falls back to
    // reading everything at once, so that path closes here too.
    if (!m_lazy)
        close();
    if (progress && progress->isCanceled())
        target()->setAborted(true);
    return ok && target()->isComplete();
}

// ---------------------------------------------------------------------------------------------
// Sample conversion

void WzImageReaderWriterTiff::toImageLayout(uchar *data, qint64 pixels) const
{
    // Brings decoded pixels to four straight-alpha components in place, so data must have room for
    // pixels * 4 components even when the file supplies three. The two steps do not meet on the
    // same data, as associated alpha is set only for four samples.
    WzImage *image = target();
    if (m_samplesPerPixel == 3)
        image->rgbRowToRgba(data, int(pixels));
    if (m_associatedAlpha)
        image->unpremultiplyRow(data, int(pixels));
}

void WzImageReaderWriterTiff::finishOwnSamples(uchar *data, int rows, int pixelsPerRow) const
{
    const qint64 samples = qint64(rows) * pixelsPerRow * m_samplesPerPixel;
    // The file's byte order first: differences are taken between values, not bytes.
    if (m_byteSwapped)
        WzTiffCodecs::swapSamples(data, samples, m_depth);
    // Each row starts afresh, and each sample is a difference to the same component one pixel to
    // the left: reds stored as 10, 5, 3 become 10, 15, 18. With 16-bit samples in the wrong byte
    // order the carries would go into the wrong byte.
    if (m_predictor == PREDICTOR_HORIZONTAL)
        WzTiffCodecs::undoHorizontalPredictor(data, rows, pixelsPerRow * m_samplesPerPixel, m_samplesPerPixel, m_depth);
    toImageLayout(data, qint64(rows) * pixelsPerRow);
}

qint64 WzImageReaderWriterTiff::decodeOwn(const QByteArray &raw, uchar *out, qint64 outSize) const
{
    // Returns the number of bytes written, and the callers accept only the full expected size. A
    // short or unknown result thus sends the data to libtiff instead, where that is possible.
    const auto *source = reinterpret_cast<const uchar *>(raw.constData());
    switch (m_compressionTag) {
    case COMPRESSION_NONE: {
        // Surplus bytes in the file are ignored; missing ones make the count too small, which the
        // caller rejects.
        const qint64 n = std::min<qint64>(raw.size(), outSize);
        std::memcpy(out, source, size_t(n));
        return n;
    }
    case COMPRESSION_LZW:
        return WzTiffCodecs::lzwDecode(source, raw.size(), out, outSize);
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return WzTiffCodecs::inflateData(source, raw.size(), out, outSize);
    case COMPRESSION_PACKBITS:
        // unpackBits takes its lengths as int, so larger blocks are refused before the casts could
        // cut them.
        if (raw.size() > std::numeric_limits<int>::max() || outSize > std::numeric_limits<int>::max())
            return -1;
        return unpackBits(source, int(raw.size()), out, int(outSize));
    default:
        return -1;
    }
}

bool WzImageReaderWriterTiff::readRawBytes(qint64 offset, qint64 size, QByteArray &out)
{
    // Offsets and sizes come from the file's tables as unsigned 64-bit numbers and can turn
    // negative here. Comparing size with the remainder avoids a sum that could overflow: in a file
    // of 1000 bytes, offset 900 leaves 100, so a size of 200 is refused.
    if (offset < 0 || size < 0 || offset > m_fileSize || size > m_fileSize - offset)
        return false;
    // This path does not pass through readProc, so it needs its own look at the budget.
    if (m_client.budget && m_client.budget->isSpent())
        return false;
    out.resize(size);
    if (m_fileName.isEmpty()) {
        // The device has a single position, so seek and read must not be separated by another
        // thread, nor by a libtiff call that uses the same device.
        QMutexLocker locker(&m_handleMutex);
        return m_device->seek(offset) && WzFormatRows::readFully(m_device, out.data(), size);
    }
    // Each borrower has a file, and so a position, to itself, which lets the reads run side by
    // side without a lock. A file that comes back from the pool still open is used as it is.
    WzPooled<QFile> file(m_filePool);
    if (!file->isOpen()) {
        // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
        // there (named when outside the project's folder)
        file->setFileName(m_fileName);
        if (!file->open(QIODevice::ReadOnly))
            return false;
    }
    return file->seek(offset) && WzFormatRows::readFully(file.operator->(), out.data(), size);
}

// ---------------------------------------------------------------------------------------------
// Strips

bool WzImageReaderWriterTiff::readStripsInParallel(const WzProgressSPtr &progress)
{
    // Decodes the strips as independent jobs that finish in no fixed order. The strip tables are
    // copied out of libtiff first; after that the jobs share only the two flags, the row
    // bookkeeping under finishedMutex and, for strips the own decoders refuse, the handle under
    // m_handleMutex.
    WzImage *image = target();
    const int width = image->width();
    const int length = image->height();
    quint32 strips = TIFFNumberOfStrips(m_handle);
    quint32 rowsPerStrip = 0;
    TIFFGetField(m_handle, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // A missing tag or a very large value, which some writers use to mean "everything", stands for
    // one strip with all rows.
    if (rowsPerStrip == 0 || rowsPerStrip > quint32(length))
        rowsPerStrip = quint32(length);
    // Rows that no strip covers would stay undecoded, so such a file is refused at the start.
    if (qint64(rowsPerStrip) * strips < length)
        return failRead(progress, tiffText("not enough rows for the image!"));
    // With 1000 rows and 64 rows per strip this gives (1000 + 63) / 64 = 16 strips, the last one
    // holding 40 rows.
    strips = std::min(strips, (quint32(length) + rowsPerStrip - 1) / rowsPerStrip); // extra strips hold no rows

    const qint64 fileRowBytes = qint64(width) * m_samplesPerPixel * m_depth;
    // Where each strip's bytes are, taken up front: libtiff's tables are not for several threads.
    std::vector<qint64> offsets;
    std::vector<qint64> byteCounts;
    if (m_compressionTag == COMPRESSION_NONE && strips == 1 && length > 512) {
        // One huge raw strip is read as pieces of 512 rows, so that it too is read in parallel.
        const qint64 start = qint64(TIFFGetStrileOffset(m_handle, 0));
        // An image of 1300 rows becomes three pieces of 512, 512 and 276 rows. This works only
        // without compression, where the place of each row can be calculated.
        strips = quint32((length + 511) / 512);
        rowsPerStrip = 512;
        for (quint32 i = 0; i < strips; ++i) {
            offsets.push_back(start + fileRowBytes * 512 * i);
            byteCounts.push_back(fileRowBytes * std::min<qint64>(512, length - qint64(i) * 512));
        }
    } else {
        for (quint32 i = 0; i < strips; ++i) {
            offsets.push_back(qint64(TIFFGetStrileOffset(m_handle, i)));
            byteCounts.push_back(qint64(TIFFGetStrileByteCount(m_handle, i)));
        }
    }
    // Pieces of a cut-up strip have no number in libtiff, so readStrip must not ask it to decode
    // one that failed.
    const bool virtualStrips = strips != TIFFNumberOfStrips(m_handle);

    startPyramid();
    image->setState(2);
    std::atomic<bool> canceled = false;
    std::atomic<bool> failed = false;
    QMutex finishedMutex;
    // The bits of neighbouring rows share a byte in this vector, so even writes to different rows
    // need finishedMutex.
    std::vector<bool> rowDone(size_t(length), false);
    int nextRow = 0;

    // The rows of a strip are contiguous in a plain image: strips decode straight into them.
    const bool inPlace = !qobject_cast<WzTiledImage *>(image);
    auto readStrip = [&](quint32 index) {
        if (canceled || failed || !image->isComplete())
            return;
        const int firstRow = int(index * rowsPerStrip);
        const int rows = std::min<int>(int(rowsPerStrip), length - firstRow);
        // This is the size as stored in the file, with the file's own sample count. The output
        // needs room for four components, since finishOwnSamples widens the pixels in place.
        const qint64 expected = fileRowBytes * rows;
        WzPooled<QByteArray> raw(m_bufferPool);
        WzPooled<QByteArray> pixels(m_bufferPool);
        // Running out of memory becomes the shared failure flag, which lets the jobs that have not
        // started yet return at once.
        try {
            if (!inPlace)
                pixels->resize(qint64(width) * 4 * m_depth * rows);
        } catch (const std::bad_alloc &) {
            failed = true;
            return;
        }
        auto *out = inPlace ? image->pixel(0, firstRow, true) : reinterpret_cast<uchar *>(pixels->data());
        bool decoded =
            readRawBytes(offsets[index], byteCounts[index], *raw) && decodeOwn(*raw, out, expected) == expected;
        if (decoded) {
            finishOwnSamples(out, rows, width);
        } else if (!virtualStrips) {
            // Data the own decoders do not understand: libtiff decodes it, in native order.
            qCDebug(lcImage) << "TIFF strip" << index << "decoded by libtiff";
            // libtiff's handle serves one thread at a time. Its output already has the predictor
            // undone and the bytes in machine order, so only toImageLayout follows and not
            // finishOwnSamples; the lock is dropped before that conversion.
            QMutexLocker locker(&m_handleMutex);
            decoded = TIFFReadEncodedStrip(m_handle, index, out, expected) == expected;
            locker.unlock();
            if (decoded)
                toImageLayout(out, qint64(rows) * width);
        }
        if (!decoded) {
            failed = true;
            return;
        }
        if (!inPlace) {
            // The band lock is moved to each row before the row is stored, because a strip can
            // reach across the border between two bands of 512 rows.
            WzRowBandLock band(image);
            for (int r = 0; r < rows; ++r) {
                band.moveTo(firstRow + r);
                WzFormatRows::store(image, firstRow + r, out + qint64(r) * width * 4 * m_depth);
            }
        }
        QMutexLocker locker(&finishedMutex);
        std::fill(rowDone.begin() + firstRow, rowDone.begin() + firstRow + rows, true);
        // Bands go to the pyramid in order, each once, as soon as every row above is in.
        while (nextRow < length && rowDone[size_t(nextRow)]) {
            // With strips of 200 rows, strips 1 and 2 may finish first while nextRow waits at 0.
            // Once strip 0 is in, nextRow runs up to 600 and reports band 0 on passing row 511.
            // The mask gives the first row of the band: for a last row of 1299 it is 1024.
            if (((nextRow & 511) == 511 || nextRow == length - 1) && pyramidQueue())
                pyramidQueue()->rowFinished(nextRow & ~511);
            ++nextRow;
        }
        // Released before trimming, so that other strips can report their rows meanwhile.
        locker.unlock();
        image->trimMemory();
    };
    QList<quint32> indices;
    for (quint32 i = 0; i < strips; ++i)
        indices.append(i);
    runConcurrentMap(indices, readStrip, progress, canceled);
    if (canceled || failed)
        image->setAborted(true);
    finishPyramid(progress);
    if (failed)
        return failRead(progress, tiffText("The TIFF file is damaged: %1").arg(lastTiffError()));
    return !canceled;
}

bool WzImageReaderWriterTiff::readRows(int firstRow)
{
    // Held for the whole band, since the scanline calls depend on the directory and on libtiff's
    // decoding position.
    QMutexLocker locker(&m_handleMutex);
    if (!m_handle || !switchDirectory(0))
        return false;
    WzImage *image = target();
    const int width = image->width();
    const int last = std::min(firstRow + 511, image->height() - 1);
    WzPooled<QByteArray> buffer(m_bufferPool);
    // The larger of the file's row and the finished row: 1000 pixels of 8-bit RGB take 3000 bytes
    // in the file but 4000 after widening in place.
    buffer->resize(std::max<qint64>(TIFFScanlineSize64(m_handle), qint64(width) * 4 * m_depth));
    auto *row = reinterpret_cast<uchar *>(buffer->data());
    for (int y = firstRow; y <= last; ++y) {
        // The rows are taken in ascending order, which compressed strips need in order to be
        // decoded in one go. libtiff undoes predictor and byte order here.
        if (TIFFReadScanline(m_handle, row, quint32(y), 0) < 0)
            return false;
        toImageLayout(row, width);
        WzFormatRows::store(image, y, row);
    }
    return true;
}

bool WzImageReaderWriterTiff::readRowBands(const WzProgressSPtr &progress)
{
    // The sequential counterpart to readStripsInParallel, for compressions and sample formats left
    // to libtiff. Each band is enclosed by beginRow and endRows; after a cancel the current band
    // is still finished, and the loop ends through isComplete.
    WzImage *image = target();
    startPyramid();
    image->setState(2);
    bool ok = true;
    for (int y = 0; ok && y < image->height() && image->isComplete(); y += 512) {
        if (progress) {
            progress->setValue(y);
            if (progress->isCanceled())
                image->setAborted(true);
        }
        beginRow(y);
        ok = readRows(y);
        endRows();
    }
    if (!ok)
        image->setAborted(true);
    finishPyramid(progress);
    if (!ok)
        return failRead(progress, tiffText("The TIFF file is damaged: %1").arg(lastTiffError()));
    return image->isComplete();
}

// ---------------------------------------------------------------------------------------------
// Everything libtiff's RGBA interface understands (greyscale, palette, separate planes, ...)

bool WzImageReaderWriterTiff::readThroughRgba(const WzProgressSPtr &progress)
{
    // libtiff turns the file's colour model into 8-bit RGBA here, whatever its sample size, and
    // fromArgb then brings the values to the image's depth. A 16-bit file read this way therefore
    // carries only 8 bits of precision per channel.
    WzImage *image = target();
    const int width = image->width();
    const int length = image->height();
    char message[1024] = {};
    TIFFRGBAImage rgba;
    if (!TIFFRGBAImageOK(m_handle, message) || !TIFFRGBAImageBegin(&rgba, m_handle, 0, message))
        return failRead(progress,
                        tiffText("This kind of TIFF file is not supported: %1").arg(QString::fromLocal8Bit(message)));
    // Set up only after TIFFRGBAImageBegin has succeeded, since there is nothing to end before
    // that. It covers all returns below.
    auto end = qScopeGuard([&] { TIFFRGBAImageEnd(&rgba); });
    // By default libtiff puts the bottom row first; with this the first row in the raster is the
    // top row of the band.
    rgba.req_orientation = ORIENTATION_TOPLEFT;
    // libtiff multiplies unassociated alpha in; the image keeps straight alpha.
    const bool premultiplied = rgba.alpha != 0;
    std::vector<quint32> raster;
    std::vector<uchar> row;
    try {
        // One band of 512 rows, not the whole picture: a width of 2000 needs about 4 MB, however
        // tall the image is.
        raster.resize(size_t(width) * 512);
        row.resize(size_t(width) * 4 * m_depth);
    } catch (const std::bad_alloc &) {
        return failRead(progress, tiffText("Not enough memory to read the TIFF file."));
    }
    startPyramid();
    image->setState(2);
    bool ok = true;
    for (int y = 0; ok && y < length && image->isComplete(); y += 512) {
        if (progress) {
            progress->setValue(y);
            if (progress->isCanceled())
                image->setAborted(true);
        }
        const int rows = std::min(512, length - y);
        // Tells libtiff at which row of the file the band begins; the raster itself is filled from
        // its start each time.
        rgba.row_offset = y;
        rgba.col_offset = 0;
        ok = TIFFRGBAImageGet(&rgba, raster.data(), quint32(width), quint32(rows));
        beginRow(y);
        for (int r = 0; ok && r < rows; ++r) {
            const quint32 *source = raster.data() + size_t(r) * width;
            for (int x = 0; x < width; ++x) {
                int c[4] = {int(TIFFGetR(source[x])), int(TIFFGetG(source[x])), int(TIFFGetB(source[x])),
                            int(TIFFGetA(source[x]))};
                // Divides the alpha out with rounding: colour 64 at alpha 128 gives (64 * 255 +
                // 64) / 128 = 128. The limit of 255 catches colours larger than their alpha, and
                // alpha 0 yields black instead of a division by zero. Full alpha needs no change.
                if (premultiplied && c[3] < 255) {
                    for (int k = 0; k < 3; ++k)
                        c[k] = c[3] ? std::min(255, (c[k] * 255 + c[3] / 2) / c[3]) : 0;
                }
                WzPixelFormat::fromArgb(row.data() + size_t(x) * 4 * m_depth, uint(m_depth),
                                        qRgba(c[0], c[1], c[2], c[3]));
            }
            WzFormatRows::store(image, y + r, row.data());
        }
        endRows();
    }
    if (!ok)
        image->setAborted(true);
    finishPyramid(progress);
    if (!ok)
        return failRead(progress, tiffText("The TIFF file is damaged: %1").arg(lastTiffError()));
    return image->isComplete();
}

// ---------------------------------------------------------------------------------------------
// Tiles

bool WzImageReaderWriterTiff::readTiled(const WzProgressSPtr &progress)
{
    auto *tiled = qobject_cast<WzTiledImage *>(target());
    if (m_lazy && tiled && tiled->option("lazyload").toBool()) {
        // From here on the image owns this reader and asks it for tiles as they are needed.
        tiled->setLazyReader(WzLazyTileReaderSPtr(this));
        // When the file holds all levels, every tile can be fetched later and the load returns
        // without building a pyramid. At most a preview is made from the levels.
        if (m_filePyramid) {
            tiled->setAllTileStates(WzImageTile::Lazy);
            tiled->setPyramidBuilt(true);
            if (tiled->preview().isNull())
                tiled->updatePreviewFromPyramid();
            return true;
        }
        // Without a usable pyramid in the file only the full-size level can be fetched on demand;
        // the smaller levels are built now.
        setLevelTileStates(0, WzImageTile::Lazy);
        return tiled->buildPyramid(progress);
    }
    // Tells read that nobody will ask for tiles later, so it may close the handle.
    m_lazy = false;
    return readTilesEagerly(progress);
}

bool WzImageReaderWriterTiff::readLibTiffTile(int x, int y, QByteArray &buffer)
{
    // Must hold the tile after widening too: 128 x 128 pixels of 8-bit RGB are 49152 bytes in the
    // file and 65536 as RGBA. The caller has to select the directory first and, where threads
    // share the handle, hold its lock.
    buffer.resize(std::max<qint64>(TIFFTileSize64(m_handle), qint64(m_tileWidth) * m_tileHeight * 4 * m_depth));
    auto *data = reinterpret_cast<uchar *>(buffer.data());
    if (TIFFReadTile(m_handle, data, quint32(x), quint32(y), 0, 0) < 0)
        return false;
    toImageLayout(data, qint64(m_tileWidth) * m_tileHeight);
    return true;
}

bool WzImageReaderWriterTiff::readTilesEagerly(const WzProgressSPtr &progress)
{
    WzImage *image = target();
    const int width = image->width();
    const int length = image->height();
    WzPooled<QByteArray> buffer(m_bufferPool);
    bool ok = switchDirectory(0);
    image->setState(2);
    for (int ty = 0; ok && ty < length && image->isComplete(); ty += int(m_tileHeight)) {
        if (progress) {
            progress->setValue(ty);
            if (progress->isCanceled())
                image->setAborted(true);
        }
        // TIFF tiles have their full size even at the border, so the part beyond the image is cut
        // off here. With a width of 1000 and tiles of 256, the fourth tile starts at 768 and
        // supplies 232 columns.
        const int rows = std::min(int(m_tileHeight), length - ty);
        for (int tx = 0; ok && tx < width; tx += int(m_tileWidth)) {
            const int columns = std::min(int(m_tileWidth), width - tx);
            image->lockRegion(tx, ty, tx + columns - 1, ty + rows - 1);
            ok = readLibTiffTile(tx, ty, *buffer);
            // The step between rows is the whole tile width, although only the columns inside the
            // image are stored.
            for (int r = 0; ok && r < rows; ++r)
                WzFormatRows::store(image, ty + r,
                                    reinterpret_cast<const uchar *>(buffer->constData())
                                        + qint64(r) * m_tileWidth * 4 * m_depth,
                                    tx, columns);
            image->unlockRegion(tx, ty, tx + columns - 1, ty + rows - 1);
        }
        image->trimMemory();
    }
    if (!ok) {
        image->setAborted(true);
        return failRead(progress, tiffText("The TIFF file is damaged: %1").arg(lastTiffError()));
    }
    auto *tiled = qobject_cast<WzTiledImage *>(image);
    // Nothing was reported to a pyramid while the tiles came in, so the smaller levels are built
    // from the finished full-size image.
    if (tiled && image->isComplete() && tiled->levelCount() > 1)
        return tiled->buildPyramid(progress);
    return image->isComplete();
}

bool WzImageReaderWriterTiff::readTileSquare(WzImageTile *tile, int level, int originX, int originY)
{
    // Fills one 512 x 512 image tile of the given level. A file tile of the same size is decoded
    // straight into the destination by the own decoders; everything else is assembled from
    // libtiff's tiles. On failure the destination may be partly written, and readTile clears it.
    const QSize levelSize = m_levelSizes[level];
    const int pixelBytes = 4 * m_depth;
    uchar *destination = tile->bytes();
    if (m_tileWidth == 512 && m_tileHeight == 512 && ownDecoding() && isOwnCompression(m_compressionTag)
        && m_compressionTag != COMPRESSION_PACKBITS) {
        qint64 offset = 0;
        qint64 byteCount = 0;
        {
            // The lock covers only the table lookup; reading and decoding, the slow part, run
            // outside it so that several tiles can be loaded at once.
            QMutexLocker locker(&m_handleMutex);
            if (!m_handle || !switchDirectory(level))
                return false;
            const quint32 index = TIFFComputeTile(m_handle, quint32(originX), quint32(originY), 0, 0);
            // An index outside the table leaves byteCount at 0, which skips the own decoding, just
            // as a tile without stored data does.
            if (index < TIFFNumberOfTiles(m_handle)) {
                offset = qint64(TIFFGetStrileOffset(m_handle, index));
                byteCount = qint64(TIFFGetStrileByteCount(m_handle, index));
            }
        }
        const qint64 expected = qint64(WzImageTile::Pixels) * m_samplesPerPixel * m_depth;
        WzPooled<QByteArray> raw(m_bufferPool);
        if (byteCount > 0 && readRawBytes(offset, byteCount, *raw)
            && decodeOwn(*raw, destination, expected) == expected) {
            finishOwnSamples(destination, WzImageTile::Size, WzImageTile::Size);
            return true;
        }
    }
    // Smaller tiles, other compressions and data the own decoders refuse: libtiff decodes.
    if (m_tileWidth == 512)
        qCDebug(lcImage) << "TIFF tile" << originX << originY << "of level" << level << "decoded by libtiff";
    // Another thread may have changed the directory since the lookup above, so the level is
    // selected again under the new lock.
    QMutexLocker locker(&m_handleMutex);
    if (!m_handle || !switchDirectory(level))
        return false;
    WzPooled<QByteArray> buffer(m_bufferPool);
    // Up to four file tiles of 256 pixels fill the square. Those that would start beyond the
    // level's edge do not exist in the file and are left out.
    for (int y = 0; y < 512 && originY + y < levelSize.height(); y += int(m_tileHeight)) {
        for (int x = 0; x < 512 && originX + x < levelSize.width(); x += int(m_tileWidth)) {
            if (!readLibTiffTile(originX + x, originY + y, *buffer))
                return false;
            const auto *source = reinterpret_cast<const uchar *>(buffer->constData());
            // Whole tile rows fit without clipping because readTile has checked that the tile size
            // divides 512. For a tile at x 256, y 0, row 1 goes to pixel 512 + 256 = 768.
            for (quint32 r = 0; r < m_tileHeight; ++r)
                std::memcpy(destination + (qint64(y + r) * 512 + x) * pixelBytes,
                            source + qint64(r) * m_tileWidth * pixelBytes, size_t(m_tileWidth) * pixelBytes);
        }
    }
    return true;
}

bool WzImageReaderWriterTiff::readTile(WzImageTile *tile)
{
    auto *tiled = qobject_cast<WzTiledImage *>(target());
    int column = 0;
    int row = 0;
    int level = 0;
    // The zero tests come before the remainders, which would otherwise divide by zero. The level
    // must also exist in m_levelSizes, since readTileSquare uses it as an index and as a directory
    // number.
    if (!tiled || !m_tileWidth || !m_tileHeight || 512 % m_tileWidth || 512 % m_tileHeight
        || !tiled->levelOfTile(tile->id, &column, &row, &level) || level >= m_levelSizes.size())
        return false;
    if (!tile->hasData())
        tiled->allocateTile(tile);
    if (!readTileSquare(tile, level, column * 512, row * 512)) {
        // Never leave the buffer's old bytes visible: a damaged tile reads as transparent.
        std::memset(tile->bytes(), 0, size_t(tile->byteCount()));
        return false;
    }
    const QSize levelSize = m_levelSizes[level];
    // A level 1300 pixels wide has its right border in column 2, since 3 * 512 is more than 1300.
    // (1300 - 1) & 511 = 275 is the last column in that tile that holds picture data.
    if ((column + 1) * 512 > levelSize.width())
        tile->extendRight((levelSize.width() - 1) & 511);
    if ((row + 1) * 512 > levelSize.height())
        tile->extendDown((levelSize.height() - 1) & 511);
    // Set last, once the pixels and borders are in place; a tile that failed returns earlier and
    // is not marked as Source.
    tile->setState(WzImageTile::Source);
    return true;
}
