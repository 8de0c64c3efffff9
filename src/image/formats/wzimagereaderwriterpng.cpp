/*
 * Moves images between PNG files and the tiled RGBA image through libpng. A read collects the
 * metadata, decodes the whole picture into a temporary buffer and only then copies it row by row
 * into the tiles while the pyramid is built. A write converts one row at a time and hands it to
 * the library. One PngContext per operation ties the callbacks together: it carries the device,
 * the budget, the collected texts and the last error message. Failures inside the library come
 * back as a false result of runPngStep, after which the error text is taken from that context.
 */
#include "image/formats/wzimagereaderwriterpng.h"

#include "base/wzjobbudget.h"
#include "base/wzreaderkinds.h"
#include "image/formats/wzpngtexts.h"
#include "image/wzexception.h"
#include "image/wzimage.h"
#include "image/wzimagelog.h"
#include "image/wzrowbandlock.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QScopeGuard>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <png.h>

// libpng reports errors by longjmp to the jump buffer of the read or write structure. As with
// JPEG, runPngStep is the only place that sets it, and the steps it runs hold only plain data
// while they call the library, so the jump skips no C++ destructor.

namespace {

// Floor for the limit on a single allocation, since a small file can still need working buffers
// larger than itself. A 2 KB file gets 64 MiB, a 200 MiB file gets its own size.
constexpr png_alloc_size_t MinAllocationLimit = 64 * 1024 * 1024;
// The text chunks are the reader's to take: only the keywords it uses are inflated.
constexpr png_byte TextChunks[] = {'t', 'E', 'X', 't', '\0', 'z', 'T', 'X', 't', '\0', 'i', 'T', 'X', 't', '\0'};

// Passed to libpng as the I/O, error and memory pointer.
struct PngContext
{
    // Borrowed, like the budget; both must outlive the libpng structure that points to this
    // context.
    QIODevice *device = nullptr;
    // Set for reads only. It stays null during a write, which is why failure() tests it before
    // use.
    WzJobBudget *budget = nullptr;
    // Stays unlimited for sequential devices, whose size is not known in advance.
    png_alloc_size_t allocationLimit = std::numeric_limits<png_alloc_size_t>::max();
    WzPngTexts texts{qsizetype(PhotographBounds.maxMetadataTextBytes), qsizetype(XmpXmlLimits.maxBytes)};
    // Zero-filled, and pngError copies at most 255 characters into it, so the text is always
    // terminated.
    char message[256] = {};
};

// Every allocation of libpng comes from the decode's budget, which bounds them in total (the
// inflated text, profile and image data included). No one chunk may also claim more than the file
// holds: libpng allocates (and clears) a buffer as large as a chunk claims before reading it.
png_voidp limitedMalloc(png_structp png, png_alloc_size_t size)
{
    // Refusing with null lets libpng treat the request as an ordinary out-of-memory case.
    const auto *context = static_cast<const PngContext *>(png_get_mem_ptr(png));
    return size <= context->allocationLimit ? context->budget->allocate(size) : nullptr;
}

void limitedFree(png_structp, png_voidp data)
{
    WzJobBudget::release(data);
}

[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    // The text is copied because libpng may have built it in a stack frame that the jump discards.
    // This function must not return: libpng relies on the error handler to leave.
    auto *context = static_cast<PngContext *>(png_get_error_ptr(png));
    std::strncpy(context->message, message, sizeof(context->message) - 1);
    qCDebug(lcImage, "PNG Error %s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp message)
{
    qCDebug(lcImage, "PNG Warning %s", message);
}

void readFromDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto *context = static_cast<PngContext *>(png_get_io_ptr(png));
    // Every chunk is read through here: the time and the cancel are looked at between any two.
    if (context->budget->isSpent())
        png_error(png, "Read stopped");
    // A device may deliver fewer bytes than asked, while libpng expects exactly length bytes, so
    // the loop continues until they are all there. End of data and a device error are treated
    // alike.
    for (png_size_t done = 0; done < length;) {
        const qint64 n = context->device->read(reinterpret_cast<char *>(data) + done, qint64(length - done));
        if (n <= 0)
            png_error(png, "Read Error");
        done += png_size_t(n);
    }
}

void writeToDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto *context = static_cast<PngContext *>(png_get_io_ptr(png));
    if (context->device->write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length))
        png_error(png, "Write Error");
}

// Does nothing, but has to be passed: given no flush function, libpng may use its default, which
// takes the I/O pointer for a stdio FILE.
void flushDevice(png_structp) {}

// Runs one group of library calls and returns false if libpng jumped out of it. The jump buffer is
// valid only while this function is running, so a call that raises an error has to be made inside
// a step. Keeping it out of line separates the setjmp frame from the callers' local variables.
template <typename Step>
[[gnu::noinline]] bool runPngStep(png_structp png, const Step &step)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    step();
    return true;
}

// Owns the library structures of one read or write.
struct PngReadOwner
{
    // Starts null so that the destructor also works when creation failed halfway; the info
    // structure is passed on only if it exists.
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadOwner() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct PngWriteOwner
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteOwner() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

QString libraryError(const PngContext &context)
{
    return QCoreApplication::translate("WzImageReader", "PNG error: %1").arg(QString::fromLatin1(context.message));
}

// Why a read failed: the budget of the decode when it was spent, libpng's words otherwise.
QString failure(const PngContext &context)
{
    // A spent budget reaches libpng merely as a failed read or allocation, so its own reason is
    // asked for first and the generic library text is the fallback.
    const QString spent = context.budget ? context.budget->reason() : QString();
    return spent.isEmpty() ? libraryError(context)
                           : QCoreApplication::translate("WzImageReader", "The picture is not read: %1.").arg(spent);
}

int takeTextChunk(png_structp png, png_unknown_chunkp chunk)
{
    // The chunk arrives as raw, still compressed data. Returning 1 tells libpng that it has been
    // dealt with, 0 that it remains an unknown chunk.
    auto *context = static_cast<PngContext *>(png_get_user_chunk_ptr(png));
    const QByteArrayView type(reinterpret_cast<const char *>(chunk->name), 4);
    const QByteArrayView data(reinterpret_cast<const char *>(chunk->data), qsizetype(chunk->size));
    return context->texts.take(type, data, *context->budget) ? 1 : 0;
}

void readTexts(const WzPngTexts &texts, WzImage *image)
{
    WzImageMetadata &metadata = *image->metadata();
    // Indexed by WzPngTexts::Field, so the order of these pointers must match the order of that
    // enum.
    QString *const fields[WzPngTexts::FieldCount] = {&metadata.title,     &metadata.description,  &metadata.author,
                                                     &metadata.copyright, &metadata.creationTime, &metadata.source};
    // A field without a text in the file keeps the value that the metadata already had.
    for (int field = 0; field < WzPngTexts::FieldCount; ++field) {
        if (const std::optional<QString> text = texts.text(WzPngTexts::Field(field)))
            *fields[field] = trimMetadataText(*text);
    }
    // iTXt is the usual home of XMP; a plain text chunk is taken as it stands.
    if (const std::optional<QByteArray> packet = texts.xmpPacket())
        image->setXmpData(*packet);
}

void readExifAndProfile(png_structp png, png_infop info, WzImage *image)
{
#ifdef PNG_eXIf_SUPPORTED
    // libpng keeps ownership of the returned memory. The QByteArray made from it is a deep copy,
    // so the image does not depend on the library structures, which go away at the end of the
    // read.
    png_bytep exif = nullptr;
    png_uint_32 exifLength = 0;
    if (png_get_eXIf_1(png, info, &exifLength, &exif) && exifLength >= 1 && exif)
        image->setExifData(QByteArray(reinterpret_cast<const char *>(exif), qsizetype(exifLength)));
#endif
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_valid(png, info, PNG_INFO_iCCP)
        && png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) && profileLength >= 1)
        image->setIccProfile(QByteArray(reinterpret_cast<const char *>(profile), qsizetype(profileLength)));
}

// Copies one decoded row (grey or RGB, with or without alpha, 8 or 16 bits) into RGBA.
template <typename Sample, int BytesPerSample>
void copyRow(WzImage *image, int y, const png_byte *row, bool grey, bool alpha, Sample opaque)
{
    // PNG stores 16-bit samples with the high byte first. The bytes 0x12 0x34 become 0x1234
    // whatever the byte order of the machine.
    const auto sample = [](const png_byte *s) -> Sample {
        if constexpr (BytesPerSample == 2)
            return Sample((s[0] << 8) | s[1]);
        else
            return s[0];
    };
    // Samples per pixel in the decoded row: 1 for grey, 2 for grey with alpha, 3 for RGB, 4 for
    // RGBA.
    const int channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
    const int width = image->width();
    for (int x0 = 0; x0 < width; x0 += WzImageTile::Size) {
        // Pixels are contiguous only within a tile, so the pointer is fetched again for each one.
        // If no pixels are available, the rest of the row is left as it is.
        auto *p = reinterpret_cast<Sample *>(image->pixel(x0, y, true));
        if (!p)
            return;
        const int end = std::min(width, x0 + WzImageTile::Size);
        // The source row has no tiles, so its position is computed: x0 = 512 in 16-bit RGB starts
        // at byte 512 * 3 * 2 = 3072.
        const png_byte *s = row + size_t(x0) * channels * BytesPerSample;
        for (int x = x0; x < end; ++x, p += 4) {
            p[0] = sample(s);
            s += BytesPerSample;
            if (grey) {
                // Grey is repeated in all three colours, as the image always holds RGBA.
                p[1] = p[2] = p[0];
            } else {
                p[1] = sample(s);
                p[2] = sample(s + BytesPerSample);
                s += 2 * BytesPerSample;
            }
            if (alpha) {
                p[3] = sample(s);
                s += BytesPerSample;
            } else {
                // Files without transparency get full opacity, 255 or 65535 depending on the
                // sample type.
                p[3] = opaque;
            }
        }
    }
}

void putBigEndian16(png_byte *out, quint16 value)
{
    out[0] = png_byte(value >> 8);
    out[1] = png_byte(value);
}

// Converts one image row to 8-bit (depth 1) or big-endian 16-bit RGBA samples.
void convertRowToPng(WzImage *image, int y, png_byte *out)
{
    const int width = image->width();
    const int depth = image->depth();
    for (int x0 = 0; x0 < width; x0 += WzImageTile::Size) {
        const uchar *p = image->pixel(x0, y, false);
        if (!p)
            return;
        // Counts components, not pixels, and is cut at the right edge: the last tile of a row may
        // be narrower.
        const int count = std::min(width - x0, int(WzImageTile::Size)) * 4;
        if (depth == 1) {
            std::memcpy(out + size_t(x0) * 4, p, size_t(count));
        } else if (depth == 2) {
            const auto *s = reinterpret_cast<const quint16 *>(p);
            for (int i = 0; i < count; ++i)
                putBigEndian16(out + (size_t(x0) * 4 + i) * 2, s[i]);
        } else if (depth == 4) {
            // Float images hold linear light: gamma-encode every component, alpha included.
            const auto *f = reinterpret_cast<const float *>(p);
            for (int i = 0; i < count; ++i) {
                // A linear 0.5 becomes about 0.7297 and is stored as about 47824. A linear 1.0
                // gives 65536, one too many for 16 bits, so the value is clamped before the
                // conversion, not after it.
                const double v = std::floor(std::pow(f[i], 0.45454547f) * 65536.0);
                putBigEndian16(out + (size_t(x0) * 4 + i) * 2, quint16(std::clamp(v, 0.0, 65535.0)));
            }
        }
    }
}

} // namespace

WzImageReaderWriterPng::WzImageReaderWriterPng(WzImage *image)
    : WzImageReaderWriter(image)
{
}

QString WzImageReaderWriterPng::formatName() const
{
    return QStringLiteral("PNG");
}

bool WzImageReaderWriterPng::readImage(QIODevice *device, const WzProgressSPtr &progress, bool headerOnly)
{
    WzImage *image = target();
    PngContext context;
    context.device = device;
    context.budget = &budget();
    // The device size bounds what a single chunk can honestly need, because its data has to come
    // from this file.
    if (!device->isSequential())
        context.allocationLimit = std::max<png_alloc_size_t>(MinAllocationLimit, png_alloc_size_t(device->size()));
    // Declared after the context so that it is destroyed first, while the context its callbacks
    // point to still exists.
    PngReadOwner owner;
    // The allocation functions are given at creation, so that even libpng's own structures are
    // charged to the budget.
    owner.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &context, pngError, pngWarning, &context, limitedMalloc,
                                         limitedFree);
    if (!owner.png)
        return false;
    owner.info = png_create_info_struct(owner.png);
    if (!owner.info)
        return false;
    png_set_read_fn(owner.png, &context, readFromDevice);
    // Each entry in the list is a four-letter name plus a zero byte, so 15 bytes make 3 chunk
    // types. Listing them as unknown is what routes them to takeTextChunk.
    png_set_keep_unknown_chunks(owner.png, PNG_HANDLE_CHUNK_ALWAYS, TextChunks, int(sizeof(TextChunks) / 5));
    png_set_read_user_chunk_fn(owner.png, &context, takeTextChunk);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    // Reads up to the first image data. The text chunks found on the way are already in the
    // context when this step returns.
    if (!runPngStep(owner.png, [&] {
            png_read_info(owner.png, owner.info);
            png_get_IHDR(owner.png, owner.info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
        })) {
        setErrorString(failure(context));
        // Canceled or beyond its budget before it was sized: no whole image either.
        if (context.budget->stop() != WzJobBudget::Stop::None)
            image->setAborted(true);
        return false;
    }
    if (colorType != PNG_COLOR_TYPE_GRAY && colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_PALETTE
        && colorType != PNG_COLOR_TYPE_RGB_ALPHA) {
        setErrorString(
            QCoreApplication::translate("WzImageReader", "Grey PNG files with an alpha channel are not supported."));
        return false;
    }
    if (progress)
        progress->setMaximum(int(height));
    // Samples of 1, 2, 4 and 8 bits are stored as 8-bit components; only 16-bit files use two
    // bytes.
    const int depth = bitDepth == 16 ? 2 : 1;
    // The image is marked aborted when it cannot be sized, so nobody takes it for a finished one.
    if (!prepareImage(int(width), int(height), depth)) {
        image->setAborted(true);
        return false;
    }

    // A tRNS chunk can give transparency to palette, grey and RGB files. Rows may therefore arrive
    // as grey with alpha, although files of that colour type are refused above.
    const bool hasTransparency = png_get_valid(owner.png, owner.info, PNG_INFO_tRNS) != 0;
    const bool alpha = hasTransparency || colorType == PNG_COLOR_TYPE_RGB_ALPHA;
    const bool grey = colorType == PNG_COLOR_TYPE_GRAY;
    // Every slot is as large as an RGBA row, even if fewer samples arrive: 100 pixels of 16 bits
    // get 800 bytes, of which RGB fills 600.
    const size_t rowBytes = size_t(width) * depth * 4;
    const bool transformed = runPngStep(owner.png, [&] {
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(owner.png);
        if (grey && bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(owner.png);
        if (hasTransparency)
            png_set_tRNS_to_alpha(owner.png);
        // Has to be requested before the update below, so that png_read_image combines the passes
        // of an interlaced file into full rows.
        png_set_interlace_handling(owner.png);
        // Comes last, because it applies the transforms chosen above to the info structure.
        // Without it png_get_rowbytes would report the layout stored in the file instead of the
        // one that will be decoded.
        png_read_update_info(owner.png, owner.info);
    });
    // Every decoded row must fit the slot we give it: four samples at the image depth.
    if (!transformed || png_get_rowbytes(owner.png, owner.info) > rowBytes) {
        setErrorString(failure(context));
        return false;
    }
    // Done before the headerOnly return, so that a header-only read delivers the metadata as well.
    readTexts(context.texts, image);
    readExifAndProfile(owner.png, owner.info, image);
    if (headerOnly)
        return image->isComplete();

    // The whole image is decoded first (interlaced files need that), so a damaged file
    // leaves the target's pixels as they were sized.
    const qint64 bufferBytes = qint64(rowBytes) * height + qint64(sizeof(png_bytep)) * height;
    // Covers the pixels and the row pointers: 1000 x 1000 pixels of 8 bits count as 4,000,000
    // bytes plus 1000 pointers.
    const bool counted = context.budget->take(bufferBytes);
    // Declared before the two buffers, so on each return they are freed first and their bytes
    // given back afterwards.
    const auto uncount = qScopeGuard([&] {
        if (counted)
            context.budget->give(bufferBytes);
    });
    // Nothing is allocated if the budget refused. The nothrow form turns a failed allocation into
    // null, which gets its own message below.
    std::unique_ptr<png_byte[]> buffer(counted ? new (std::nothrow) png_byte[rowBytes * height] : nullptr);
    std::unique_ptr<png_bytep[]> rows(counted ? new (std::nothrow) png_bytep[height] : nullptr);
    if (!counted) {
        setErrorString(failure(context));
        image->setAborted(true);
        return false;
    }
    if (!buffer || !rows) {
        setErrorString(QCoreApplication::translate("WzImageReader", "Not enough memory for an image of %1 x %2 pixels.")
                           .arg(width)
                           .arg(height));
        image->setAborted(true);
        return false;
    }
    // The slots lie rowBytes apart, whatever the decoded row length is; copyRow reads just the
    // samples that are there.
    for (png_uint_32 r = 0; r < height; ++r)
        rows[r] = buffer.get() + size_t(r) * rowBytes;
    if (!runPngStep(owner.png, [&] { png_read_image(owner.png, rows.get()); })) {
        setErrorString(failure(context));
        return false;
    }

    try {
        startPyramid();
        image->setState(2);
        // Cancelling marks the image aborted, which also ends this loop; the row in progress is
        // still copied.
        for (int y = 0; image->isComplete() && y < int(height); ++y) {
            if (progress) {
                progress->setValue(y);
                if (progress->isCanceled())
                    image->setAborted(true);
            }
            beginRow(y);
            if (depth == 1)
                copyRow<quint8, 1>(image, y, rows[y], grey, alpha, 255);
            else
                copyRow<quint16, 2>(image, y, rows[y], grey, alpha, 65535);
            endRow(y);
        }
        endRows();
    } catch (const WzException &e) {
        // Rows are ended on this path too, so that finishPyramid runs after endRows whether or not
        // an exception came.
        endRows();
        image->setAborted(true);
        setErrorString(e.message());
    }
    finishPyramid(progress);
    qCDebug(lcImage) << "PNG read complete:" << image->isComplete();
    return image->isComplete();
}

bool WzImageReaderWriterPng::write(QIODevice *device, const WzProgressSPtr &progress)
{
    WzImage *image = target();
    const int width = image->width();
    const int height = image->height();
    // PNG has no float samples, so float images are written with 16 bits, just like 16-bit ones.
    const int componentBytes = image->depth() == 1 ? 1 : 2;
    if (progress)
        progress->setMaximum(height);

    // Prepared outside the library steps: these have destructors.
    QByteArray profileName;
    const QByteArray profile = image->iccProfile();
    bool writeSrgb = false;
    if (!profile.isEmpty()) {
        const QString description = image->profileDescription();
        // Three outcomes are possible. Without a profile neither chunk is written; a profile with
        // no description, or one starting with "sRGB", is replaced by the short sRGB chunk; any
        // other profile is embedded under its description.
        writeSrgb = description.isEmpty() || description.startsWith(QLatin1String("sRGB"));
        profileName = description.toLocal8Bit();
    }
    std::vector<png_byte> row(size_t(width) * 4 * componentBytes);
    png_bytep rowPointer = row.data();

    // The budget stays unset here, which works because the write structure is created without the
    // allocation callbacks that use it.
    PngContext context;
    context.device = device;
    PngWriteOwner owner;
    owner.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, pngError, pngWarning);
    if (!owner.png)
        return false;
    owner.info = png_create_info_struct(owner.png);
    if (!owner.info)
        return false;

    const bool started = runPngStep(owner.png, [&] {
        // The output function must be in place before png_write_info, which sends the first bytes
        // to the device.
        png_set_write_fn(owner.png, &context, writeToDevice, flushDevice);
        png_set_IHDR(owner.png, owner.info, png_uint_32(width), png_uint_32(height), 8 * componentBytes,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (writeSrgb)
            png_set_sRGB(owner.png, owner.info, PNG_sRGB_INTENT_PERCEPTUAL);
        else if (!profile.isEmpty())
            png_set_iCCP(owner.png, owner.info, profileName.constData(), PNG_COMPRESSION_TYPE_BASE,
                         reinterpret_cast<png_const_bytep>(profile.constData()), png_uint_32(profile.size()));
        png_write_info(owner.png, owner.info);
    });
    if (!started) {
        setErrorString(libraryError(context));
        return false;
    }

    bool canceled = false;
    try {
        WzRowBandLock band(image);
        for (int y = 0; y < height && !canceled; ++y) {
            if (progress) {
                progress->setValue(y);
                canceled = progress->isCanceled();
            }
            // The band has to cover row y before convertRowToPng touches its pixels.
            band.moveTo(y);
            convertRowToPng(image, y, row.data());
            if (!runPngStep(owner.png, [&] { png_write_row(owner.png, rowPointer); })) {
                setErrorString(libraryError(context));
                return false;
            }
            // True after the last row of each row of tiles. The finished band is released before
            // the image is asked to trim its memory.
            if (((y + 1) & WzImageTile::Mask) == 0) {
                band.release();
                image->trimMemory();
            }
        }
        // Needed for an image whose height is not a multiple of the tile size, where the loop ends
        // with a band still held.
        band.release();
        image->trimMemory();
    } catch (const WzException &e) {
        setErrorString(e.message());
        return false;
    }
    // A canceled write would leave a file with rows missing: report failure so it is discarded.
    if (canceled)
        return false;
    // Writes the closing chunk, without which the file would count as incomplete.
    if (!runPngStep(owner.png, [&] { png_write_end(owner.png, nullptr); })) {
        setErrorString(libraryError(context));
        return false;
    }
    return true;
}
