/*
 * Reads and writes uncompressed rasters whose big-endian components follow a fixed header.
 * readImage checks the header, sizes the image and sets the channel count, row length and row
 * buffer that readRows depends on; read then fills the image in bands of 512 rows and closes the
 * reader. Writing reverses the row steps: alpha is dropped if it is not wanted, then the bytes are
 * swapped. The device is only borrowed, so it has to stay open for as long as readRows may be
 * called.
 */
#include "image/formats/wzimagereaderwriterkro.h"

#include "image/formats/wzformatrows.h"
#include "image/formats/wztiffcodecs.h"
#include "image/wzimage.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QtEndian>

#include <new>

namespace {

const char Magic[4] = {'K', 'R', 'O', '\x01'};

QString kroText(const char *text)
{
    return QCoreApplication::translate("WzImageReader", text);
}

// Big-endian components to machine order and back: the same byte reversal both ways.
void swapComponents(uchar *row, qint64 count, int depth)
{
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        WzTiffCodecs::swapSamples(row, count, depth);
}

} // namespace

WzImageReaderWriterKro::WzImageReaderWriterKro(WzImage *image)
    : WzImageReaderWriter(image)
{
}

WzImageReaderWriterKro::~WzImageReaderWriterKro()
{
    close();
}

QString WzImageReaderWriterKro::formatName() const
{
    return QStringLiteral("Kolor Raw");
}

bool WzImageReaderWriterKro::readImage(QIODevice *device, const WzProgressSPtr &progress, bool)
{
    m_device = device;
    uchar header[HeaderSize] = {};
    // A failed seek counts as -1 and an empty device as 0, which lets the check below give the
    // empty file its own message.
    const qint64 got = device->seek(0) ? device->read(reinterpret_cast<char *>(header), HeaderSize) : -1;
    if (got < 4 || std::memcmp(header, Magic, 4) != 0) {
        setErrorString(got == 0 ? kroText("The KRO file is empty.") : kroText("The file is not a KRO file."));
        return false;
    }
    if (got < HeaderSize) {
        setErrorString(kroText("The KRO file is truncated."));
        return false;
    }
    const quint32 width = qFromBigEndian<quint32>(header + 4);
    const quint32 height = qFromBigEndian<quint32>(header + 8);
    const quint32 bits = qFromBigEndian<quint32>(header + 12);
    const quint32 channels = qFromBigEndian<quint32>(header + 16);
    // Only the layouts the writer makes are understood; anything else would be misread.
    if (width == 0 || height == 0 || width > 1000000 || height > 1000000 || (channels != 3 && channels != 4)
        || (bits != 8 && bits != 16 && bits != 32)) {
        setErrorString(kroText("The KRO file has an unsupported header."));
        return false;
    }
    const int depth = int(bits / 8);
    m_channels = int(channels);
    // Length of a row in the file, not in memory: 1000 RGB pixels of 16 bits take 1000 * 2 * 3 =
    // 6000 bytes.
    m_rowBytes = qint64(width) * depth * m_channels;
    // Compared before the image is sized, so a short file with a huge claimed size costs no pixel
    // memory.
    if (HeaderSize + m_rowBytes * height > device->size()) {
        setErrorString(kroText("The KRO file is truncated."));
        return false;
    }
    if (progress)
        progress->setMaximum(int(height));
    if (!prepareImage(int(width), int(height), depth))
        return false;
    try {
        // Room for four components even when the file has three, because rgbRowToRgba widens the
        // row in place.
        m_row.assign(size_t(width) * depth * 4, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool WzImageReaderWriterKro::readRows(int firstRow)
{
    WzImage *image = target();
    const int depth = image->depth();
    // Last row of the band, inclusive: with 1000 rows, firstRow 512 gives min(1023, 999) = 999.
    const int last = std::min(firstRow + 511, image->height() - 1);
    // An empty buffer means that readImage has not succeeded yet or that close() has released it.
    if (m_row.empty() || !m_device->seek(HeaderSize + qint64(firstRow) * m_rowBytes))
        return false;
    for (int y = firstRow; y <= last; ++y) {
        if (!WzFormatRows::readFully(m_device, reinterpret_cast<char *>(m_row.data()), m_rowBytes))
            return false;
        // Swapped before widening, while the row still holds just the m_channels components per
        // pixel that came from the file.
        swapComponents(m_row.data(), qint64(image->width()) * m_channels, depth);
        if (m_channels == 3)
            image->rgbRowToRgba(m_row.data(), image->width());
        WzFormatRows::store(image, y, m_row.data());
    }
    return true;
}

bool WzImageReaderWriterKro::read(QIODevice *device, const WzProgressSPtr &progress)
{
    if (!readImage(device, progress, false))
        return false;
    WzImage *image = target();
    startPyramid();
    image->setState(2);
    bool ok = true;
    bool canceled = false;
    for (int y = 0; ok && !canceled && y < image->height(); y += 512) {
        if (progress) {
            progress->setValue(y);
            canceled = progress->isCanceled();
        }
        beginRow(y);
        ok = readRows(y);
        endRows();
    }
    if (!ok)
        setErrorString(kroText("The KRO file could not be read."));
    // Marked before finishPyramid, which runs after a failed or canceled read as well.
    if (!ok || canceled)
        image->setAborted(true);
    finishPyramid(progress);
    close();
    return ok && !canceled;
}

bool WzImageReaderWriterKro::write(QIODevice *device, const WzProgressSPtr &progress)
{
    WzImage *image = target();
    const int width = image->width();
    const int height = image->height();
    const int depth = image->depth();
    if (width <= 0 || height <= 0)
        return false;
    if (progress)
        progress->setMaximum(height);
    // Without the "alpha" option the file gets three channels; readRows later tells the two
    // layouts apart by the header's channel count.
    m_channels = image->option("alpha", false).toBool() ? 4 : 3;
    m_rowBytes = qint64(width) * depth * m_channels;
    QByteArray header(Magic, 4);
    header += WzImage::bigEndian32(width) + WzImage::bigEndian32(height) + WzImage::bigEndian32(depth * 8)
              + WzImage::bigEndian32(m_channels);
    const bool ok =
        device->write(header) == HeaderSize && WzFormatRows::writeEachRow(image, progress, [&](int, uchar *row) {
            // Packed to RGB first, so that the swap and the write below both cover exactly
            // m_rowBytes.
            if (m_channels == 3)
                image->rgbaRowToRgb(row, width);
            swapComponents(row, qint64(width) * m_channels, depth);
            return device->write(reinterpret_cast<const char *>(row), m_rowBytes) == m_rowBytes;
        });
    // A canceled write also returns false, but leaves no device error behind as if the disk had
    // failed.
    if (!ok && !(progress && progress->isCanceled()))
        setErrorString(device->errorString());
    return ok;
}

void WzImageReaderWriterKro::close()
{
    m_row.clear();
    m_row.shrink_to_fit();
}
