/*
 * Reads the flattened composite of Photoshop documents, skipping their layers, and writes images
 * as uncompressed RGB composites. readImage parses the sections in file order and records where
 * the pixel rows lie; readChunk then fetches those rows plane by plane and merges them into RGBA
 * tiles. A full read spreads 64-row chunks over several threads, which share the device under a
 * mutex and take their buffers from pools. After readImage alone the reader is left in its lazy
 * state, and readRows can fetch single bands as long as the device stays open.
 */
#include "image/formats/wzimagereaderwriterpsb.h"

#include "image/formats/wzconcurrentmap.h"
#include "image/formats/wzformatrows.h"
#include "image/wzbuildpyramidtask.h"
#include "image/wzimage.h"
#include "image/wzimagelog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Must divide 512: read counts chunks per 512-row band and locks a band by the chunk's first row,
// so a chunk may not straddle two bands.
constexpr int ChunkRows = 64;
constexpr int HeaderSize = 26;

QString psdText(const char *text)
{
    return QCoreApplication::translate("PSD", text);
}

// Big-endian fields read one after the other; any read past the end marks the reader bad.
class BigEndianReader
{
public:
    explicit BigEndianReader(QIODevice *device)
        : m_device(device)
    {
    }
    // Takes at most 8 bytes; the bytes 01 02 give 258. A failed read yields 0 and clears ok(), so
    // a caller can read several fields in a row and check once before trusting them.
    quint64 number(int bytes)
    {
        uchar data[8] = {};
        if (!WzFormatRows::readFully(m_device, reinterpret_cast<char *>(data), bytes)) {
            m_ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | data[i];
        return value;
    }
    // The result has count bytes even when the read fails, so its size proves nothing; ok() does.
    QByteArray bytes(qint64 count)
    {
        QByteArray data(count, '\0');
        if (!WzFormatRows::readFully(m_device, data.data(), count))
            m_ok = false;
        return data;
    }
    // Skips count bytes that must lie within the file.
    void skip(quint64 count)
    {
        const qint64 target = m_device->pos() + qint64(count);
        if (count > quint64(m_device->size()) || target > m_device->size() || !m_device->seek(target))
            m_ok = false;
    }
    bool ok() const { return m_ok; }

private:
    QIODevice *m_device;
    bool m_ok = true;
};

bool writeBigEndian(QIODevice *device, quint64 value, int bytes)
{
    char data[8];
    // Fills from the last byte backwards: 258 in two bytes becomes 01 02. Higher bytes that do not
    // fit the field are dropped.
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        data[i] = char(value & 0xff);
    return device->write(data, bytes) == bytes;
}

} // namespace

// Expands one PackBits row and returns the number of bytes produced. Damaged input ends the
// expansion early instead of failing, so the caller has to compare the result with the row length
// it expects.
int unpackBits(const uchar *source, int sourceLength, uchar *destination, int destinationSize)
{
    int in = 0;
    int out = 0;
    while (in < sourceLength && out < destinationSize) {
        // The control byte is signed. 2 means copy the next 3 bytes, -3 means repeat the next byte
        // 1 + 3 = 4 times, and -128 does nothing.
        const int n = qint8(source[in++]);
        if (n >= 0) {
            // Limited by what is left on both sides, since a damaged count may point beyond the
            // source or the destination.
            const int count = std::min({n + 1, sourceLength - in, destinationSize - out});
            std::memcpy(destination + out, source + in, size_t(count));
            in += n + 1;
            out += count;
        } else if (n != -128) {
            // A repeat code at the very end has no byte to repeat.
            if (in >= sourceLength)
                break;
            const int count = std::min(1 - n, destinationSize - out);
            std::memset(destination + out, source[in++], size_t(count));
            out += count;
        }
    }
    return out;
}

// Version 1 writes PSD and version 2 PSB, which differ here in the width of the layer length. A
// read replaces the value with the version of the file.
WzImageReaderWriterPsb::WzImageReaderWriterPsb(WzImage *image, int version)
    : WzImageReaderWriter(image)
    , m_version(std::clamp(version, 1, 2))
{
}

WzImageReaderWriterPsb::~WzImageReaderWriterPsb()
{
    close();
}

QString WzImageReaderWriterPsb::formatName() const
{
    return QStringLiteral("Photoshop PSD/PSB");
}

int WzImageReaderWriterPsb::bytesPerComponent() const
{
    // Any depth other than 16 or 32 counts as one byte; readImage lets only 8, 16 and 32 through.
    return m_depthBits == 16 ? 2 : (m_depthBits == 32 ? 4 : 1);
}

bool WzImageReaderWriterPsb::fail(const WzProgressSPtr &, const QString &text)
{
    // Only kept here: the load reports it once, in WzImageReaderWriter::load.
    qCDebug(lcImage) << "PSD:" << text;
    setErrorString(text);
    return false;
}

bool WzImageReaderWriterPsb::readImage(QIODevice *device, const WzProgressSPtr &progress, bool)
{
    m_device = device;
    // Stays off until every check below has passed, so a failed open does not leave the reader in
    // its lazy state.
    m_lazy = false;
    m_fileSize = device->size();
    if (!device->seek(0))
        return false;
    BigEndianReader in(device);
    const QByteArray signature = in.bytes(4);
    qCDebug(lcImage) << "File sig" << signature;
    const int version = int(in.number(2));
    in.skip(6);
    m_channelCount = int(in.number(2));
    const quint64 height = in.number(4);
    const quint64 width = in.number(4);
    m_depthBits = int(in.number(2));
    m_colourMode = int(in.number(2));
    qCDebug(lcImage) << "Size: " << width << "x" << height << "," << m_depthBits << " m:" << m_colourMode;
    // The version is judged only if the header could be read completely. A file cut off after a
    // correct signature is thus reported as too short, not as a foreign format.
    if (signature != "8BPS" || (in.ok() && version != 1 && version != 2))
        return fail(progress, psdText("The file is not a Photoshop document."));
    if (!in.ok())
        return fail(progress, psdText("The Photoshop file is too short."));
    m_version = version;

    // Only the layouts decoded below are accepted; anything else would come out as garbage.
    if (m_colourMode != Rgb && m_colourMode != Greyscale)
        return fail(progress, psdText("Photoshop documents in colour mode %1 are not supported; please convert to RGB.")
                                  .arg(m_colourMode));
    if (m_depthBits != 8 && m_depthBits != 16 && m_depthBits != 32)
        return fail(progress,
                    psdText("Photoshop documents with %1 bits per channel are not supported.").arg(m_depthBits));
    // Planes that hold colour. The first plane beyond them, if there is one, is used as alpha by
    // readChunk.
    const int colourPlanes = m_colourMode == Greyscale ? 1 : 3;
    if (m_channelCount < colourPlanes || m_channelCount > 56 || width == 0 || height == 0 || width > 300000
        || height > 300000)
        return fail(progress, psdText("The Photoshop file has an invalid header."));

    // Three sections with a length in front follow the header: colour mode data, image resources
    // and layers. Each must be passed in turn, as only its length tells where the next one starts.
    const quint64 colourModeLength = in.number(4);
    qCDebug(lcImage) << "Color mode size: " << colourModeLength;
    in.skip(colourModeLength);
    const quint64 resourceLength = in.number(4);
    qCDebug(lcImage) << "Img resource size: " << resourceLength;
    // Tested before the resources are read, because that read allocates as many bytes as the
    // length claims.
    if (!in.ok() || resourceLength > quint64(m_fileSize - device->pos()))
        return fail(progress, psdText("The Photoshop file is damaged."));
    readImageResources(in.bytes(qint64(resourceLength)));
    // This length takes 8 bytes in a PSB and 4 in a PSD; the wrong width would shift everything
    // that follows.
    const quint64 layersLength = in.number(m_version == 2 ? 8 : 4);
    qCDebug(lcImage) << "Layers size: " << layersLength << "," << device->pos();
    in.skip(layersLength);
    m_compression = int(in.number(2));
    if (!in.ok())
        return fail(progress, psdText("The Photoshop file is damaged."));
    if (m_compression != 0 && m_compression != 1)
        return fail(progress, psdText("Photoshop compression %1 is not supported.").arg(m_compression));

    // The count table lists the rows of all channels, plane after plane, including those that are
    // not decoded: 4 channels of 1000 rows make 4000 entries.
    const qint64 rowCount = qint64(m_channelCount) * qint64(height);
    const qint64 rowBytes = qint64(width) * bytesPerComponent();
    m_rleCounts.clear();
    m_rleOffsets.clear();
    if (m_compression == 1) {
        const int countBytes = m_version == 2 ? 4 : 2;
        // Checked before space is reserved, so that the table cannot be larger than the rest of
        // the file.
        if (rowCount * countBytes > m_fileSize - device->pos())
            return fail(progress, psdText("The Photoshop file is damaged."));
        m_rleCounts.reserve(rowCount);
        m_rleOffsets.reserve(rowCount);
        const QByteArray table = in.bytes(rowCount * countBytes);
        const auto *p = reinterpret_cast<const uchar *>(table.constData());
        // The packed rows start right after the table, and each offset is the sum of the counts
        // before it. With data at 500 and counts of 10 and 12, the rows start at 500 and 510.
        qint64 offset = device->pos();
        for (qint64 i = 0; i < rowCount; ++i) {
            const quint32 count =
                countBytes == 4 ? qFromBigEndian<quint32>(p + 4 * i) : qFromBigEndian<quint16>(p + 2 * i);
            // PackBits needs at most one header byte per 128 bytes on top of the row, and at
            // least two bytes for every 128 bytes it yields.
            if (count > quint64(rowBytes + rowBytes / 128 + 2) || count < quint64(2 * ((rowBytes + 127) / 128)))
                return fail(progress, psdText("The Photoshop file is damaged."));
            // For a row of 1000 bytes the accepted counts run from 2 * 8 = 16 to 1000 + 7 + 2 =
            // 1009.
            m_rleCounts.append(int(count));
            m_rleOffsets.append(offset);
            offset += count;
        }
        if (offset > m_fileSize)
            return fail(progress, psdText("The Photoshop file is damaged."));
    }
    m_dataOffset = device->pos();
    if (device->atEnd() || m_dataOffset >= m_fileSize)
        return fail(progress, psdText("No composite image. Please save with 'Maximize Compatibility'!"));
    // Uncompressed files are checked just for the planes that are decoded: the colours and at most
    // one alpha plane.
    const int planesRead = std::min(m_channelCount, colourPlanes + 1);
    if (m_compression == 0 && m_dataOffset + planesRead * rowBytes * qint64(height) > m_fileSize)
        return fail(progress, psdText("The Photoshop file is damaged."));
    // Sized only now that the file has shown it holds the pixels it claims.
    if (!prepareImage(int(width), int(height), bytesPerComponent()))
        return false;
    // From here on readRows has everything it needs: offsets, depth, channel count and device.
    m_lazy = true;
    return true;
}

// Fetches count rows of one plane, unpacked but still big-endian. Both buffers belong to the
// caller and are resized here, so a pointer taken into them before the call must be fetched again.
bool WzImageReaderWriterPsb::readPlaneRows(int plane, int start, int count, QByteArray &compressed, QByteArray &decoded)
{
    const qint64 rowBytes = qint64(target()->width()) * bytesPerComponent();
    const int height = target()->height();
    decoded.resize(rowBytes * count);
    if (m_compression == 0) {
        // Seek and read form one unit under the mutex, as other threads move the same device
        // position.
        QMutexLocker locker(&m_deviceMutex);
        // Planes are stored one after the other. With 1000 rows per plane, row 64 of plane 2 is
        // file row 2 * 1000 + 64 = 2064.
        return m_device->seek(m_dataOffset + (qint64(start) + qint64(plane) * height) * rowBytes)
               && WzFormatRows::readFully(m_device, decoded.data(), rowBytes * count);
    }
    const qint64 first = qint64(plane) * height + start;
    qint64 total = 0;
    for (int j = 0; j < count; ++j)
        total += m_rleCounts[first + j];
    compressed.resize(total);
    {
        // The lock covers only the reading; unpacking happens after it is released, so threads can
        // decode in parallel.
        QMutexLocker locker(&m_deviceMutex);
        qint64 p = 0;
        for (int j = 0; j < count; ++j) {
            const int n = m_rleCounts[first + j];
            if (!m_device->seek(m_rleOffsets[first + j])
                || !WzFormatRows::readFully(m_device, compressed.data() + p, n))
                return false;
            p += n;
        }
    }
    const auto *source = reinterpret_cast<const uchar *>(compressed.constData());
    auto *destination = reinterpret_cast<uchar *>(decoded.data());
    for (int j = 0; j < count; ++j) {
        const int n = m_rleCounts[first + j];
        // A row must unpack to its full length; a shorter result means damaged data.
        if (unpackBits(source, n, destination + j * rowBytes, int(rowBytes)) != rowBytes)
            return false;
        source += n;
    }
    return true;
}

namespace {

// Walks the pixels of rows start .. start + count - 1, fetching the pointer again at tile edges.
template <typename Fn>
void forEachPixel(WzImage *image, int start, int count, Fn fn)
{
    const int width = image->width();
    const int pixelBytes = 4 * image->depth();
    for (int j = 0; j < count; ++j) {
        uchar *p = nullptr;
        for (int x = 0; x < width; ++x, p += pixelBytes) {
            // Rows are contiguous only inside a tile. At x = 0, 512, 1024 and so on the running
            // pointer is replaced before it is used.
            if ((x & 511) == 0)
                p = image->pixel(x, start + j, true);
            // The second argument is the index into the packed sample rows, which have no tile
            // gaps.
            fn(p, qint64(j) * width + x);
        }
    }
}

} // namespace

// Writes one plane into component 0 to 2 of the RGBA pixels and turns its big-endian samples into
// machine order. The other components stay untouched, so the planes can be stored one at a time.
void WzImageReaderWriterPsb::storeComponent(int component, int start, int count, const uchar *samples)
{
    switch (bytesPerComponent()) {
    case 1:
        forEachPixel(target(), start, count, [&](uchar *p, qint64 i) { p[component] = samples[i]; });
        break;
    case 2:
        forEachPixel(target(), start, count, [&](uchar *p, qint64 i) {
            reinterpret_cast<quint16 *>(p)[component] = qFromBigEndian<quint16>(samples + 2 * i);
        });
        break;
    default:
        forEachPixel(target(), start, count, [&](uchar *p, qint64 i) {
            reinterpret_cast<float *>(p)[component] = qFromBigEndian<float>(samples + 4 * i);
        });
    }
}

// Makes a component fully on: 255, 65535 or 1.0, according to the depth. readChunk uses it for the
// alpha of files that have none.
void WzImageReaderWriterPsb::fillComponent(int component, int start, int count)
{
    switch (bytesPerComponent()) {
    case 1:
        forEachPixel(target(), start, count, [&](uchar *p, qint64) { p[component] = 255; });
        break;
    case 2:
        forEachPixel(target(), start, count,
                     [&](uchar *p, qint64) { reinterpret_cast<quint16 *>(p)[component] = 65535; });
        break;
    default:
        forEachPixel(target(), start, count, [&](uchar *p, qint64) { reinterpret_cast<float *>(p)[component] = 1.0f; });
    }
}

// The composite is matted with white; take the white back out of the colours.
void WzImageReaderWriterPsb::unmatte(int start, int count, const uchar *alphaSamples)
{
    // Solves stored = colour * a / full + full - a for the colour. With a = 128 and a stored 191
    // in 8 bits this gives (191 + 128 - 255) * 255 / 128 = 127. At a = 0 there is nothing to
    // divide by, and the colours stay as stored. The 64-bit arithmetic is needed because 16-bit
    // products exceed 32 signed bits.
    auto integer = [&](auto *c, qint64 a, qint64 full) {
        if (a > 0) {
            for (int k = 0; k < 3; ++k)
                c[k] = std::clamp<qint64>((qint64(c[k]) + a - full) * full / a, 0, full);
        }
        c[3] = a;
    };
    switch (bytesPerComponent()) {
    case 1:
        forEachPixel(target(), start, count, [&](uchar *p, qint64 i) { integer(p, alphaSamples[i], 255); });
        break;
    case 2:
        forEachPixel(target(), start, count, [&](uchar *p, qint64 i) {
            integer(reinterpret_cast<quint16 *>(p), qFromBigEndian<quint16>(alphaSamples + 2 * i), 65535);
        });
        break;
    default:
        forEachPixel(target(), start, count, [&](uchar *p, qint64 i) {
            auto *c = reinterpret_cast<float *>(p);
            const float a = qFromBigEndian<float>(alphaSamples + 4 * i);
            // Float colours are scaled by alpha to the power 2.2 instead: an alpha of 0.5 gives a
            // factor of about 0.218. Negative alpha is raised to 0 first, since pow would return
            // NaN for it.
            const float factor = std::pow(std::max(a, 0.0f), 2.2f);
            for (int k = 0; k < 3; ++k)
                c[k] *= factor;
            c[3] = a;
        });
    }
}

bool WzImageReaderWriterPsb::readChunk(int start, int count)
{
    // Cuts the last chunk at the bottom edge: with 1000 rows, a chunk starting at 960 has 40. A
    // start beyond the image counts as success with nothing to do.
    count = std::min(count, target()->height() - start);
    if (count <= 0)
        return true;
    // Each call takes its own pair of buffers, because read runs several chunks at the same time.
    WzPooled<QByteArray> decoded(m_decodedPool);
    WzPooled<QByteArray> compressed(m_compressedPool);
    const auto *samples = reinterpret_cast<const uchar *>(decoded->constData());
    const int colourPlanes = m_colourMode == Greyscale ? 1 : 3;
    for (int plane = 0; plane < colourPlanes; ++plane) {
        if (!readPlaneRows(plane, start, count, *compressed, *decoded))
            return false;
        // Fetched again after each plane, since readPlaneRows may have moved the buffer when
        // resizing it.
        samples = reinterpret_cast<const uchar *>(decoded->constData());
        // A greyscale plane gives all three colours.
        for (int component = plane; component < (colourPlanes == 1 ? 3 : plane + 1); ++component)
            storeComponent(component, start, count, samples);
    }
    // Alpha comes last: unmatte changes the colours in place, so all three must already be stored.
    // Further channels are ignored.
    if (m_channelCount > colourPlanes) {
        if (!readPlaneRows(colourPlanes, start, count, *compressed, *decoded))
            return false;
        unmatte(start, count, reinterpret_cast<const uchar *>(decoded->constData()));
    } else {
        fillComponent(3, start, count);
    }
    return true;
}

bool WzImageReaderWriterPsb::readRows(int firstRow)
{
    return readChunk(firstRow, 512);
}

bool WzImageReaderWriterPsb::read(QIODevice *device, const WzProgressSPtr &progress)
{
    if (!readImage(device, progress, false))
        return false;
    WzImage *image = target();
    const int height = image->height();
    if (progress)
        progress->setMaximum(height);
    startPyramid();
    image->setState(2);
    // The full read below fills every tile itself, so the lazy state is ended first.
    m_lazy = false;

    QList<int> starts;
    // Each band counts its outstanding chunks. With 700 rows there are 2 bands, the first with 8
    // chunks and the second with 3, starting at 512, 576 and 640.
    const int bandCount = (height + 511) / 512;
    std::unique_ptr<std::atomic<int>[]> pending(new std::atomic<int>[size_t(bandCount)]);
    for (int b = 0; b < bandCount; ++b)
        pending[b] = 0;
    for (int s = 0; s < height; s += ChunkRows) {
        starts.append(s);
        ++pending[s / 512];
    }
    std::atomic<bool> canceled = false;
    std::atomic<bool> failed = false;
    auto readOne = [&](int s) {
        // After a cancel or a failure the remaining chunks return at once. They do not count down
        // either, so a band with skipped chunks is never marked as finished.
        if (canceled || failed)
            return;
        image->lockRow(s);
        image->setRowTileStates(s, WzImageTile::Filling);
        if (!readChunk(s, ChunkRows))
            failed = true;
        // The decrement is atomic, so exactly one thread sees zero: the one that completes the
        // band. Only then are its tiles marked Modified and passed to the pyramid, which must not
        // work on half-filled tiles.
        if (--pending[s / 512] == 0) {
            image->setRowTileStates(s, WzImageTile::Modified);
            if (pyramidQueue())
                pyramidQueue()->rowFinished(s);
        }
        image->unlockRow(s);
        image->trimMemory();
    };
    runConcurrentMap(starts, readOne, progress, canceled);
    // Set before the pyramid is finished, so that an incomplete image is already known as such at
    // that point.
    if (canceled || failed)
        image->setAborted(true);
    finishPyramid(progress);
    // Releases the pooled buffers, which is possible now that no chunk is running any more.
    close();
    if (failed)
        return fail(progress, psdText("The Photoshop file is damaged."));
    return !canceled && image->isComplete();
}

void WzImageReaderWriterPsb::close()
{
    // Closed, it reads no tiles later.
    m_lazy = false;
    m_compressedPool.clear();
    m_decodedPool.clear();
}

bool WzImageReaderWriterPsb::write(QIODevice *device, const WzProgressSPtr &progress)
{
    WzImage *image = target();
    const int width = image->width();
    const int height = image->height();
    const int bytes = image->depth();
    if (width <= 0 || height <= 0)
        return false;
    if (progress)
        progress->setMaximum(height);
    const QByteArray resources = imageResources(false);
    // The fixed fields say 3 channels, no colour mode data, no layers and compression 0. The chain
    // stops at the first failed write, and ok then keeps the rows from being written.
    bool ok = device->write("8BPS", 4) == 4 && writeBigEndian(device, m_version, 2) && writeBigEndian(device, 0, 6)
              && writeBigEndian(device, 3, 2) && writeBigEndian(device, height, 4) && writeBigEndian(device, width, 4)
              && writeBigEndian(device, 8 * bytes, 2) && writeBigEndian(device, Rgb, 2) && writeBigEndian(device, 0, 4)
              && writeBigEndian(device, quint64(resources.size()), 4) && device->write(resources) == resources.size()
              && writeBigEndian(device, 0, m_version == 2 ? 8 : 4) && writeBigEndian(device, 0, 2);
    // Start of the pixel data, from which the row positions below are computed.
    const qint64 dataOffset = device->pos();
    const qint64 rowBytes = qint64(width) * bytes;
    std::vector<uchar> plane(static_cast<size_t>(rowBytes));
    ok = ok && WzFormatRows::writeEachRow(image, progress, [&](int y, uchar *row) {
             // The file gets no alpha channel, so the row is premultiplied before its alpha is
             // left out.
             image->premultiplyRow(row, width);
             // The image delivers pixels row by row, but the file wants whole planes. Each row is
             // therefore split and written to three places: with 1000 rows, row 0 goes to file
             // rows 0, 1000 and 2000. This needs a device that can seek.
             for (int c = 0; c < 3; ++c) {
                 for (int x = 0; x < width; ++x) {
                     // Picks component c of pixel x from the interleaved row: for 16 bits, x = 10
                     // and c = 1 give byte (40 + 1) * 2 = 82.
                     const uchar *sample = row + (qint64(x) * 4 + c) * bytes;
                     uchar *out = plane.data() + qint64(x) * bytes;
                     if (bytes == 1)
                         *out = *sample;
                     else if (bytes == 2)
                         qToBigEndian(*reinterpret_cast<const quint16 *>(sample), out);
                     else
                         qToBigEndian(*reinterpret_cast<const float *>(sample), out);
                 }
                 if (!device->seek(dataOffset + (qint64(y) + qint64(c) * height) * rowBytes)
                     || device->write(reinterpret_cast<const char *>(plane.data()), rowBytes) != rowBytes)
                     return false;
             }
             return true;
         });
    if (!ok && !(progress && progress->isCanceled()))
        setErrorString(device->errorString());
    return ok;
}
