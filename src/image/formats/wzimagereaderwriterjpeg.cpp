#include "image/formats/wzimagereaderwriterjpeg.h"

#include "base/wzjobbudget.h"
#include "image/wzexception.h"
#include "image/wzimage.h"
#include "image/wzimagelog.h"
#include "image/wzrowbandlock.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QScopeGuard>
#include <QStringDecoder>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

// Error handling with libjpeg: the library reports a fatal error by calling error_exit, which
// must not return. libjpeg is C, built without unwind tables we could rely on, so a C++
// exception must never travel through it. Instead error_exit longjmps back to runJpegStep,
// which holds only plain C state; every step it runs touches only plain data and pointers, so
// the jump skips no destructor. The C++ objects (buffers, metadata, the library structs'
// owners) live in the frames above runJpegStep and are released normally afterwards.

namespace {

// Save files are unbuffered: the encoder's output goes to the system in pieces of this size.
constexpr int BufferSize = 65536;
constexpr int MaxChunk = 65519;
constexpr int MaxMetadataMarker = 64000;
constexpr int BandMask = 511;
constexpr int RowBatch = 16; // rows per library call; divides the 512 rows of a band

const char ExifIdentifier[] = "Exif\0";                      // with the NUL: 6 bytes
const char XmpIdentifier[] = "http://ns.adobe.com/xap/1.0/"; // with the NUL: 29 bytes
const char IccIdentifier[] = "ICC_PROFILE";                  // with the NUL: 12 bytes
const char PropertiesIdentifier[] = "WZImage";               // with the NUL: 8 bytes
constexpr int IccHeaderSize = sizeof(IccIdentifier) + 2;     // sequence number, chunk count

struct JpegErrorManager
{
    jpeg_error_mgr pub;
    WzImage *image = nullptr;
    // The decode's budget, what the library took from it, and the library's own allocators.
    WzJobBudget *budget = nullptr;
    qint64 charged = 0;
    jpeg_memory_mgr library{};
    std::jmp_buf recovery;
    char message[JMSG_LENGTH_MAX] = {};
    // The first of the library's warnings about damaged data; the library decodes on after them.
    char warning[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    qCWarning(lcImage, "LibJPEG Message:%s", err->message);
    if (err->image)
        err->image->setAborted(true);
    std::longjmp(err->recovery, 1);
}

// Runs one step of library calls; false when the library's error exit jumped back here.
// The step must hold nothing with a destructor while it calls the library.
template <typename Step>
[[gnu::noinline]] bool runJpegStep(JpegErrorManager &err, const Step &step)
{
    if (setjmp(err.recovery))
        return false;
    step();
    return true;
}

// Warnings (negative levels) are kept for the read's result instead of going to stderr, where
// nobody learns which file they are about; trace messages are dropped.
void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    if (err->pub.num_warnings++ == 0)
        (*cinfo->err->format_message)(cinfo, err->warning);
}

void installErrorManager(JpegErrorManager &err, jpeg_common_struct *cinfo, WzImage *image)
{
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.emit_message = jpegEmitMessage;
    err.image = image;
}

// Ends the decode through the library's error exit when its budget is spent. A cancel ends the
// decode where its rows are read, once the image is sized.
void stopWhenSpent(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    if (err->budget && err->budget->isOver()) {
        err->pub.msg_code = JERR_OUT_OF_MEMORY;
        (*err->pub.error_exit)(cinfo);
    }
}

// Counts what the library is about to allocate against the decode's budget, and stops the decode
// when the budget does not hold it. Pools are freed only as the decode ends, where the count goes.
void charge(j_common_ptr cinfo, double bytes)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    if (!err->budget)
        return;
    if (bytes > double(std::numeric_limits<qint64>::max() / 2) || !err->budget->take(qint64(bytes))) {
        err->pub.msg_code = JERR_OUT_OF_MEMORY;
        (*err->pub.error_exit)(cinfo);
    }
    err->charged += qint64(bytes);
}

const jpeg_memory_mgr &libraryOf(j_common_ptr cinfo)
{
    return reinterpret_cast<JpegErrorManager *>(cinfo->err)->library;
}

void *chargedSmall(j_common_ptr cinfo, int pool, size_t bytes)
{
    charge(cinfo, double(bytes));
    return libraryOf(cinfo).alloc_small(cinfo, pool, bytes);
}

void *chargedLarge(j_common_ptr cinfo, int pool, size_t bytes)
{
    charge(cinfo, double(bytes));
    return libraryOf(cinfo).alloc_large(cinfo, pool, bytes);
}

JSAMPARRAY chargedSampleArray(j_common_ptr cinfo, int pool, JDIMENSION samples, JDIMENSION rows)
{
    charge(cinfo, double(rows) * (double(samples) * sizeof(JSAMPLE) + sizeof(JSAMPROW)));
    return libraryOf(cinfo).alloc_sarray(cinfo, pool, samples, rows);
}

JBLOCKARRAY chargedBlockArray(j_common_ptr cinfo, int pool, JDIMENSION blocks, JDIMENSION rows)
{
    charge(cinfo, double(rows) * (double(blocks) * sizeof(JBLOCK) + sizeof(JBLOCKROW)));
    return libraryOf(cinfo).alloc_barray(cinfo, pool, blocks, rows);
}

jvirt_sarray_ptr chargedVirtualSamples(j_common_ptr cinfo, int pool, boolean zero, JDIMENSION samples, JDIMENSION rows,
                                       JDIMENSION access)
{
    charge(cinfo, double(rows) * (double(samples) * sizeof(JSAMPLE) + sizeof(JSAMPROW)));
    return libraryOf(cinfo).request_virt_sarray(cinfo, pool, zero, samples, rows, access);
}

jvirt_barray_ptr chargedVirtualBlocks(j_common_ptr cinfo, int pool, boolean zero, JDIMENSION blocks, JDIMENSION rows,
                                      JDIMENSION access)
{
    charge(cinfo, double(rows) * (double(blocks) * sizeof(JBLOCK) + sizeof(JBLOCKROW)));
    return libraryOf(cinfo).request_virt_barray(cinfo, pool, zero, blocks, rows, access);
}

// The library's allocations from here on come from the budget.
void chargeAllocations(j_common_ptr cinfo, WzJobBudget *budget)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    err->budget = budget;
    err->library = *cinfo->mem;
    cinfo->mem->alloc_small = chargedSmall;
    cinfo->mem->alloc_large = chargedLarge;
    cinfo->mem->alloc_sarray = chargedSampleArray;
    cinfo->mem->alloc_barray = chargedBlockArray;
    cinfo->mem->request_virt_sarray = chargedVirtualSamples;
    cinfo->mem->request_virt_barray = chargedVirtualBlocks;
}

struct JpegDeviceSource
{
    jpeg_source_mgr pub;
    QIODevice *device;
    qint64 bytesRead;
    // The library asked for more than the file holds: the file ends before its end marker.
    bool ranDry;
    JOCTET buffer[BufferSize];
};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    // The time and the cancel are looked at before every piece of the file.
    stopWhenSpent(reinterpret_cast<j_common_ptr>(cinfo));
    auto *src = reinterpret_cast<JpegDeviceSource *>(cinfo->src);
    const qint64 n = src->device->read(reinterpret_cast<char *>(src->buffer), BufferSize);
    if (n <= 0) {
        // A file cut short ends as if its end marker had been there; the read says it was not.
        src->ranDry = true;
        src->buffer[0] = JOCTET(0xFF);
        src->buffer[1] = JOCTET(JPEG_EOI);
        src->pub.bytes_in_buffer = 2;
    } else {
        src->bytesRead += n;
        src->pub.bytes_in_buffer = size_t(n);
    }
    src->pub.next_input_byte = src->buffer;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr *src = cinfo->src;
    size_t n = size_t(count);
    while (n > src->bytes_in_buffer) {
        n -= src->bytes_in_buffer;
        fillInputBuffer(cinfo);
    }
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
}

void termSource(j_decompress_ptr cinfo)
{
    // Leave the device just behind the data the library used.
    auto *src = reinterpret_cast<JpegDeviceSource *>(cinfo->src);
    if (!src->device->isSequential())
        src->device->seek(src->device->pos() - qint64(src->pub.bytes_in_buffer));
}

struct JpegDeviceDestination
{
    jpeg_destination_mgr pub;
    QIODevice *device;
    JOCTET buffer[BufferSize];
};

void initDestination(j_compress_ptr) {}

boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<JpegDeviceDestination *>(cinfo->dest);
    // A short write loses data just as a failed one does.
    if (dest->device->write(reinterpret_cast<const char *>(dest->buffer), BufferSize) != BufferSize)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = BufferSize;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<JpegDeviceDestination *>(cinfo->dest);
    const qint64 used = BufferSize - qint64(dest->pub.free_in_buffer);
    if (used > 0 && dest->device->write(reinterpret_cast<const char *>(dest->buffer), used) != used)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Owns a library object for the whole of a read or write; destroying also aborts.
struct DecompressorOwner
{
    jpeg_decompress_struct *cinfo;
    bool created = false;
    ~DecompressorOwner()
    {
        if (created)
            jpeg_destroy_decompress(cinfo);
    }
};

struct CompressorOwner
{
    jpeg_compress_struct *cinfo;
    bool created = false;
    ~CompressorOwner()
    {
        if (created)
            jpeg_destroy_compress(cinfo);
    }
};

bool startsWith(const jpeg_saved_marker_ptr marker, const char *identifier, size_t length)
{
    return marker->data_length >= length && std::memcmp(marker->data, identifier, length) == 0;
}

QByteArray markerPayload(const jpeg_saved_marker_ptr marker, size_t headerLength)
{
    return QByteArray(reinterpret_cast<const char *>(marker->data) + headerLength,
                      qsizetype(marker->data_length - headerLength));
}

// Writes data as one or more markers, each opening with the identifier. Called inside a
// library step: plain pointers only.
void writeMarker(j_compress_ptr cinfo, int marker, const char *identifier, size_t identifierLength, const char *data,
                 size_t length)
{
    for (size_t offset = 0; offset < length;) {
        const size_t chunk = std::min<size_t>(length - offset, MaxChunk);
        jpeg_write_m_header(cinfo, marker, unsigned(identifierLength + chunk));
        for (size_t i = 0; i < identifierLength; ++i)
            jpeg_write_m_byte(cinfo, identifier[i]);
        for (size_t i = 0; i < chunk; ++i)
            jpeg_write_m_byte(cinfo, data[offset + i]);
        offset += chunk;
    }
}

void writeIccProfile(j_compress_ptr cinfo, const char *profile, size_t length)
{
    const size_t chunks = (length + MaxChunk - 1) / MaxChunk;
    for (size_t i = 0; i < chunks; ++i) {
        const size_t offset = i * MaxChunk;
        const size_t chunk = std::min<size_t>(length - offset, MaxChunk);
        jpeg_write_m_header(cinfo, JPEG_APP0 + 2, unsigned(chunk + IccHeaderSize));
        for (char c : IccIdentifier)
            jpeg_write_m_byte(cinfo, c);
        jpeg_write_m_byte(cinfo, int(i + 1));
        jpeg_write_m_byte(cinfo, int(chunks));
        for (size_t j = 0; j < chunk; ++j)
            jpeg_write_m_byte(cinfo, profile[offset + j]);
    }
}

// The row of a plain 8-bit image as the library's RGBX input when it is opaque, without a copy;
// null when it must be converted first.
const JSAMPLE *opaqueRow(WzImage *image, bool plain, int y)
{
    if (!plain || image->depth() != 1)
        return nullptr;
    const uchar *p = image->pixel(0, y, false);
    const int width = image->width();
    uchar all = 255;
    for (int x = 0; x < width; ++x)
        all &= p[4 * x + 3];
    return all == 255 ? p : nullptr;
}

// Converts one row of RGBA components of any depth to 8-bit RGBX, with alpha multiplied in so
// that transparent areas turn black.
void convertRowToRgbx(WzImage *image, int y, JSAMPLE *out)
{
    const int width = image->width();
    const int depth = image->depth();
    for (int x0 = 0; x0 < width; x0 += WzImageTile::Size) {
        const uchar *p = image->pixel(x0, y, false);
        if (!p)
            return;
        const int end = std::min(width, x0 + WzImageTile::Size);
        JSAMPLE *o = out + x0 * 4;
        for (int x = x0; x < end; ++x, o += 4) {
            if (depth == 1) {
                const uint a = p[3];
                for (int c = 0; c < 3; ++c)
                    o[c] = JSAMPLE(p[c] * a / 255);
                p += 4;
            } else if (depth == 2) {
                const auto *s = reinterpret_cast<const quint16 *>(p);
                const quint64 a = s[3];
                for (int c = 0; c < 3; ++c)
                    o[c] = JSAMPLE((s[c] * a / 65535) >> 8);
                p += 8;
            } else if (depth == 4) {
                const auto *f = reinterpret_cast<const float *>(p);
                for (int c = 0; c < 3; ++c) {
                    const float v = 255.0f * std::pow(f[3] * f[c], 0.45454544f);
                    o[c] = v >= 255.0f ? 255 : v <= 0.0f ? 0 : JSAMPLE(std::floor(v + 0.5f));
                }
                p += 16;
            }
            o[3] = 255;
        }
    }
}

// One decoded row into the image: RGBA rows as they are, grey and RGB rows expanded.
void copyScanline(WzImage *image, int y, const JSAMPLE *row, int components)
{
    const int width = image->width();
    for (int x0 = 0; x0 < width; x0 += WzImageTile::Size) {
        uchar *p = image->pixel(x0, y, true);
        if (!p)
            return;
        const int end = std::min(width, x0 + WzImageTile::Size);
        const JSAMPLE *s = row + x0 * components;
        if (components == 4) {
            std::memcpy(p, s, size_t(end - x0) * 4);
            continue;
        }
        for (int x = x0; x < end; ++x, p += 4, s += components) {
            p[0] = s[0];
            p[1] = components == 3 ? s[1] : s[0];
            p[2] = components == 3 ? s[2] : s[0];
            p[3] = 255;
        }
    }
}

QString percentEscaped(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('%'), QLatin1String("%25"));
    result.replace(QLatin1Char(','), QLatin1String("%2C"));
    result.replace(QLatin1Char('='), QLatin1String("%3D"));
    return result;
}

QString percentUnescaped(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView code = QStringView(text).mid(i, 3);
        if (code.compare(QLatin1String("%2C"), Qt::CaseInsensitive) == 0) {
            result += QLatin1Char(',');
        } else if (code.compare(QLatin1String("%3D"), Qt::CaseInsensitive) == 0) {
            result += QLatin1Char('=');
        } else if (code.compare(QLatin1String("%25"), Qt::CaseInsensitive) == 0) {
            result += QLatin1Char('%');
        } else {
            result += text.at(i);
            continue;
        }
        i += 2;
    }
    return result;
}

QString libraryError(const JpegErrorManager &err)
{
    const QString spent = err.budget ? err.budget->reason() : QString();
    if (!spent.isEmpty())
        return imageReaderText("The picture is not read: %1.").arg(spent);
    return imageReaderText("JPEG error: %1").arg(QString::fromLocal8Bit(err.message));
}

// Why a read that failed before its pixels failed: an empty or cut-short file says so in plain
// words, anything else in the library's.
QString headerError(const JpegErrorManager &err, const JpegDeviceSource &source)
{
    if (source.bytesRead == 0)
        return imageReaderText("The file is empty");
    if (source.ranDry)
        return imageReaderText("The file ends before its image data");
    return libraryError(err);
}

// What is wrong with a file whose pixels were read: empty when nothing.
QString damage(const JpegErrorManager &err, const JpegDeviceSource &source)
{
    if (source.ranDry)
        return imageReaderText("The file is incomplete: it ends before its image data does");
    if (err.pub.num_warnings > 0)
        return imageReaderText("The image data is damaged: %1").arg(QString::fromLocal8Bit(err.warning));
    return QString();
}

} // namespace

WzImageReaderWriterJpeg::WzImageReaderWriterJpeg(WzImage *image, int quality, bool subsampling)
    : WzImageReaderWriter(image)
    , m_quality(quality)
    , m_subsampling(subsampling)
{
}

QString WzImageReaderWriterJpeg::formatName() const
{
    return QStringLiteral("JPEG");
}

QStringList WzImageReaderWriterJpeg::extensions()
{
    return {QStringLiteral("jpg"), QStringLiteral("jpeg")};
}

QByteArray WzImageReaderWriterJpeg::encodeProperties(const QMap<QString, QString> &properties)
{
    QStringList entries;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        entries += percentEscaped(it.key()) + QLatin1Char('=') + percentEscaped(it.value());
    return entries.join(QLatin1Char(',')).toUtf8();
}

QMap<QString, QString> WzImageReaderWriterJpeg::decodeProperties(const QByteArray &bytes)
{
    // Older files wrote Latin-1; take their bytes as such when they are not valid UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    QMap<QString, QString> properties;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals > 0)
            properties.insert(percentUnescaped(part.left(equals)), percentUnescaped(part.mid(equals + 1)));
    }
    return properties;
}

bool WzImageReaderWriterJpeg::readImage(QIODevice *device, const WzProgressSPtr &progress, bool headerOnly)
{
    WzImage *image = target();
    JpegDeviceSource source{};
    source.device = device;
    source.pub.init_source = initSource;
    source.pub.fill_input_buffer = fillInputBuffer;
    source.pub.skip_input_data = skipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = termSource;

    jpeg_decompress_struct cinfo{};
    JpegErrorManager err;
    installErrorManager(err, reinterpret_cast<j_common_ptr>(&cinfo), image);
    DecompressorOwner owner{&cinfo};
    // Half the machine for the library, the other half for the decoded pixels.
    const qint64 maxLibraryMemory = std::min<qint64>(physicalMemory() / 2, std::numeric_limits<long>::max());

    WzJobBudget &decodeBudget = budget();
    const auto uncharge = qScopeGuard([&] { decodeBudget.give(err.charged); });
    const bool headerRead = runJpegStep(err, [&] {
        jpeg_create_decompress(&cinfo);
        owner.created = true;
        chargeAllocations(reinterpret_cast<j_common_ptr>(&cinfo), &decodeBudget);
        cinfo.src = &source.pub;
        for (int marker : {JPEG_APP0 + 1, JPEG_APP0 + 2, JPEG_APP0 + 13, JPEG_APP0 + 10})
            jpeg_save_markers(&cinfo, marker, 0xFFFF);
        jpeg_read_header(&cinfo, TRUE);
    });
    // A reduced load takes the largest of the decoder's reductions that is still large enough.
    const JDIMENSION fileWidth = cinfo.image_width;
    const JDIMENSION fileHeight = cinfo.image_height;
    unsigned reduction = 1;
    if (headerRead && !headerOnly && image->loadSizeRule()) {
        const QSize minimum = (*image->loadSizeRule())(QSize(int(fileWidth), int(fileHeight)));
        for (unsigned d : {8u, 4u, 2u}) {
            if (qint64((fileWidth + d - 1) / d) >= minimum.width()
                && qint64((fileHeight + d - 1) / d) >= minimum.height()) {
                reduction = d;
                break;
            }
        }
    }
    const bool started = headerRead && runJpegStep(err, [&] {
                             cinfo.scale_num = 1;
                             cinfo.scale_denom = reduction;
                             // Grey, YCbCr and RGB files decode straight to the image's RGBA layout, alpha 255.
                             if (cinfo.jpeg_color_space == JCS_GRAYSCALE || cinfo.jpeg_color_space == JCS_YCbCr
                                 || cinfo.jpeg_color_space == JCS_RGB)
                                 cinfo.out_color_space = JCS_EXT_RGBA;
                             // Progressive files need buffers for the whole image; a damaged size must end in an
                             // error, not in gigabytes allocated and cleared.
                             cinfo.mem->max_memory_to_use = long(maxLibraryMemory);
                             jpeg_start_decompress(&cinfo);
                         });
    if (!started) {
        setErrorString(headerError(err, source));
        return false;
    }
    const bool rgba = cinfo.out_color_space == JCS_EXT_RGBA;
    const int components = cinfo.output_components;
    if (!rgba && components != 1 && components != 3) {
        setErrorString(imageReaderText("JPEG files with %1 colour components are not supported.").arg(components));
        return false;
    }
    if (!prepareImage(int(cinfo.output_width), int(cinfo.output_height), 1))
        return false;
    if (reduction > 1)
        image->setLoadReduction(int(reduction), QSize(int(fileWidth), int(fileHeight)));

    bool failed = false;
    try {
        if (!headerOnly) {
            startPyramid();
            image->setState(2);
            // A plain image takes the decoded rows in place; a tiled one through a buffer of
            // whole rows copied into its tiles.
            const bool inPlace = rgba && !qobject_cast<WzTiledImage *>(image);
            const int width = int(cinfo.output_width);
            const int height = int(cinfo.output_height);
            std::vector<JSAMPLE> buffer(inPlace ? 0 : size_t(width) * (rgba ? 4 : components) * RowBatch);
            JSAMPROW rows[RowBatch];
            if (progress)
                progress->setMaximum(height);
            while (int(cinfo.output_scanline) < height && image->isComplete()) {
                const int y = int(cinfo.output_scanline);
                if (progress) {
                    progress->setValue(y);
                    if (progress->isCanceled()) {
                        image->setAborted(true);
                        break;
                    }
                }
                // Batches start at multiples of their size, so they never cross a band of tiles.
                const int count = std::min(RowBatch - (y % RowBatch), height - y);
                beginRow(y);
                for (int i = 0; i < count; ++i)
                    rows[i] =
                        inPlace ? image->pixel(0, y + i, true) : buffer.data() + size_t(i) * (buffer.size() / RowBatch);
                JDIMENSION read = 0;
                if (!runJpegStep(err, [&] { read = jpeg_read_scanlines(&cinfo, rows, JDIMENSION(count)); })) {
                    failed = true;
                    break;
                }
                for (int i = 0; i < int(read); ++i) {
                    if (!inPlace)
                        copyScanline(image, y + i, rows[i], rgba ? 4 : components);
                    endRow(y + i);
                }
            }
            endRows();
        }
    } catch (const WzException &e) {
        // Tile memory ran out: what was read stays, the read counts as failed.
        endRows();
        image->setAborted(true);
        setErrorString(e.message());
        failed = true;
    }
    if (failed && errorString().isEmpty())
        setErrorString(libraryError(err));

    QByteArray iccProfile;
    bool hasIccProfile = false;
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && startsWith(marker, ExifIdentifier, sizeof(ExifIdentifier))) {
            image->setExifData(markerPayload(marker, sizeof(ExifIdentifier)));
        } else if (marker->marker == JPEG_APP0 + 1 && startsWith(marker, XmpIdentifier, sizeof(XmpIdentifier))) {
            image->setXmpData(markerPayload(marker, sizeof(XmpIdentifier)));
        } else if (marker->marker == JPEG_APP0 + 2 && startsWith(marker, IccIdentifier, sizeof(IccIdentifier))
                   && marker->data_length >= size_t(IccHeaderSize)) {
            iccProfile += markerPayload(marker, IccHeaderSize);
            hasIccProfile = true;
        } else if (marker->marker == JPEG_APP0 + 10
                   && startsWith(marker, PropertiesIdentifier, sizeof(PropertiesIdentifier))) {
            image->properties() = decodeProperties(markerPayload(marker, sizeof(PropertiesIdentifier)));
        }
    }
    if (hasIccProfile)
        image->setIccProfile(iccProfile);
    if (image->iccProfile().isEmpty())
        image->assignAdobeRgbProfile();

    if (headerOnly || !image->isComplete()) {
        jpeg_abort_decompress(&cinfo);
    } else if (!runJpegStep(err, [&] { jpeg_finish_decompress(&cinfo); })) {
        setErrorString(libraryError(err));
    } else {
        // Read to its end marker: a damaged or cut-short file has its missing part filled in.
        setWarningString(damage(err, source));
    }
    finishPyramid(progress);
    return image->isComplete();
}

bool WzImageReaderWriterJpeg::write(QIODevice *device, const WzProgressSPtr &progress)
{
    WzImage *image = target();
    const int width = image->width();
    const int height = image->height();
    if (progress)
        progress->setMaximum(height);

    // Everything with a destructor is prepared here, outside the library steps.
    m_quality = image->option("quality", m_quality).toInt();
    m_subsampling = image->option("subsampling", m_subsampling).toBool();
    if (m_quality >= 90)
        m_subsampling = false;
    const int quality = m_quality < 0 ? 75 : std::min(m_quality, 100);
    const int dpi = image->option("dpi", 96).toInt();
    const bool progressive = image->option("progressive", false).toBool();
    const bool withMetadata = !image->option("nometadata", false).toBool();

    const QByteArray iccProfile = image->iccProfile();
    if (iccProfile.size() > qsizetype(MaxChunk) * 255) {
        // The chunk count is one byte: such a profile cannot be stored in a JPEG file.
        setErrorString(imageReaderText("The colour profile is too large for a JPEG file."));
        return false;
    }
    const QByteArray properties = image->properties().isEmpty() ? QByteArray() : encodeProperties(image->properties());
    QByteArray exif;
    QByteArray xmp;
    if (withMetadata) {
        exif = image->exifDataForWrite();
        if (exif.size() >= MaxMetadataMarker)
            exif.clear();
        xmp = image->xmpData(true);
        if (xmp.size() >= MaxMetadataMarker)
            xmp = image->xmpData(false);
        if (xmp.size() >= MaxMetadataMarker)
            xmp.clear();
    }

    JpegDeviceDestination destination{};
    destination.device = device;
    destination.pub.init_destination = initDestination;
    destination.pub.empty_output_buffer = emptyOutputBuffer;
    destination.pub.term_destination = termDestination;
    destination.pub.next_output_byte = destination.buffer;
    destination.pub.free_in_buffer = BufferSize;

    jpeg_compress_struct cinfo{};
    JpegErrorManager err;
    // A failed write says nothing about the pixels: the image is not marked aborted.
    installErrorManager(err, reinterpret_cast<j_common_ptr>(&cinfo), nullptr);
    CompressorOwner owner{&cinfo};

    const bool started = runJpegStep(err, [&] {
        jpeg_create_compress(&cinfo);
        owner.created = true;
        cinfo.dest = &destination.pub;
        cinfo.image_width = JDIMENSION(width);
        cinfo.image_height = JDIMENSION(height);
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_RGBX;
        jpeg_set_defaults(&cinfo);
        cinfo.smoothing_factor = 0;
        if (!m_subsampling) {
            for (int c = 0; c < 3; ++c)
                cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
        }
        cinfo.density_unit = 1;
        cinfo.X_density = cinfo.Y_density = UINT16(dpi);
        if (progressive)
            jpeg_simple_progression(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        if (!iccProfile.isEmpty())
            writeIccProfile(&cinfo, iccProfile.constData(), size_t(iccProfile.size()));
        writeMarker(&cinfo, JPEG_APP0 + 10, PropertiesIdentifier, sizeof(PropertiesIdentifier), properties.constData(),
                    size_t(properties.size()));
        writeMarker(&cinfo, JPEG_APP0 + 1, ExifIdentifier, sizeof(ExifIdentifier), exif.constData(),
                    size_t(exif.size()));
        writeMarker(&cinfo, JPEG_APP0 + 1, XmpIdentifier, sizeof(XmpIdentifier), xmp.constData(), size_t(xmp.size()));
    });
    if (!started) {
        setErrorString(libraryError(err));
        return false;
    }

    bool canceled = false;
    try {
        // Opaque rows of a plain 8-bit image go to the library as they are; the others are
        // converted into a buffer first.
        const bool plain = !qobject_cast<WzTiledImage *>(image);
        std::vector<JSAMPLE> buffer(size_t(width) * 4 * RowBatch);
        JSAMPROW rows[RowBatch];
        WzRowBandLock band(image);
        while (int(cinfo.next_scanline) < height && !canceled) {
            const int y = int(cinfo.next_scanline);
            if (progress) {
                progress->setValue(y);
                canceled = progress->isCanceled();
            }
            // Batches start at multiples of their size, so they never cross a band of tiles.
            const int count = std::min(RowBatch - (y % RowBatch), height - y);
            band.moveTo(y);
            for (int i = 0; i < count; ++i) {
                const JSAMPLE *direct = opaqueRow(image, plain, y + i);
                JSAMPLE *converted = buffer.data() + size_t(i) * width * 4;
                if (!direct)
                    convertRowToRgbx(image, y + i, converted);
                // The library only reads its input rows.
                rows[i] = direct ? const_cast<JSAMPLE *>(direct) : converted;
            }
            if (!runJpegStep(err, [&] { jpeg_write_scanlines(&cinfo, rows, JDIMENSION(count)); })) {
                setErrorString(libraryError(err));
                return false;
            }
            if (((y + count - 1) & BandMask) == BandMask) {
                band.release();
                image->trimMemory();
            }
        }
        band.release();
        image->trimMemory();
    } catch (const WzException &e) {
        setErrorString(e.message());
        return false;
    }
    // After a cancel the library finds rows missing and takes the error path.
    if (!runJpegStep(err, [&] { jpeg_finish_compress(&cinfo); })) {
        setErrorString(canceled ? QString() : libraryError(err));
        return false;
    }
    return !canceled;
}
