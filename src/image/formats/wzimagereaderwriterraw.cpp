/*
 * Reads and writes bare pixel dumps that carry no header. The caller gives the size through the
 * image options, and the bytes per pixel that the file size leaves decide the layout. readImage
 * settles layout, row length and buffer, and readRows depends on all three, so it has to come
 * first; read then walks the image in bands of 512 rows. Pixels pass through m_row one row at a
 * time, are brought to four components and stored. Writing runs the same conversions backwards,
 * with an optional byte swap at the end.
 */
#include "image/formats/wzimagereaderwriterraw.h"

#include "image/formats/wzformatrows.h"
#include "image/formats/wztiffcodecs.h"
#include "image/wzimage.h"

#include <QCoreApplication>
#include <QIODevice>

#include <new>

namespace {

struct RawLayout
{
    int components;
    int bytesPerComponent;
};

// The layout that the bytes per pixel of a dump give away.
RawLayout layoutFor(qint64 bytesPerPixel, int components)
{
    switch (bytesPerPixel) {
    case 3:
        return {3, 1};
    case 4:
        return {4, 1};
    case 6:
        return {3, 2};
    case 8:
        return {4, 2};
    case 12:
        return {3, 4};
    case 16:
        return {4, 4};
    default:
        // Other ratios keep the component count passed in, at one byte each; readImage then checks
        // that this guess fits the file.
        return {components, 1};
    }
}

} // namespace

WzImageReaderWriterRaw::WzImageReaderWriterRaw(WzImage *image)
    : WzImageReaderWriter(image)
{
}

WzImageReaderWriterRaw::~WzImageReaderWriterRaw()
{
    close();
}

QString WzImageReaderWriterRaw::formatName() const
{
    return QStringLiteral("RAW");
}

bool WzImageReaderWriterRaw::readImage(QIODevice *device, const WzProgressSPtr &, bool)
{
    m_device = device;
    const qint64 width = target()->option("width").toLongLong();
    const qint64 height = target()->option("height").toLongLong();
    if (width <= 0 || height <= 0 || width > 1000000 || height > 1000000) {
        setErrorString(QCoreApplication::translate("WzImageReader", "A raw image of %L1 x %L2 pixels cannot be read.")
                           .arg(width)
                           .arg(height));
        return false;
    }
    // The bounds above keep the divisor above zero and the product within 64 bits. A file of 30000
    // bytes for 100 x 50 pixels gives 6, so three components of two bytes. The division rounds
    // down, so a few trailing bytes do not change the result.
    const RawLayout layout = layoutFor(device->size() / (width * height), m_components);
    m_components = layout.components;
    m_fileRowBytes = qint64(m_components) * layout.bytesPerComponent * width;
    if (m_fileRowBytes * height > device->size()) {
        setErrorString(QCoreApplication::translate("WzImageReader", "The raw file is smaller than %1 x %2 pixels.")
                           .arg(width)
                           .arg(height));
        return false;
    }
    if (!prepareImage(int(width), int(height), layout.bytesPerComponent))
        return false;
    try {
        // Room for four components even when the file has three, because readRows widens the row
        // in place.
        m_row.assign(size_t(width) * 4 * layout.bytesPerComponent, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool WzImageReaderWriterRaw::readRows(int firstRow)
{
    WzImage *image = target();
    const int last = std::min(firstRow + 511, image->height() - 1);
    // An empty m_row means that readImage has not succeeded or close has run; it is tested first,
    // before the device is touched.
    if (m_row.empty() || !m_device->seek(qint64(firstRow) * m_fileRowBytes))
        return false;
    for (int y = firstRow; y <= last; ++y) {
        if (!WzFormatRows::readFully(m_device, reinterpret_cast<char *>(m_row.data()), m_fileRowBytes))
            return false;
        if (m_components == 3)
            image->rgbRowToRgba(m_row.data(), image->width());
        else
            image->invertRowAlpha(m_row.data(), image->width());
        WzFormatRows::store(image, y, m_row.data());
    }
    return true;
}

bool WzImageReaderWriterRaw::read(QIODevice *device, const WzProgressSPtr &progress)
{
    if (!readImage(device, progress, false))
        return false;
    WzImage *image = target();
    if (progress)
        progress->setMaximum(image->height());
    bool ok = true;
    bool canceled = false;
    for (int y = 0; ok && !canceled && y < image->height(); y += 512) {
        if (progress) {
            progress->setValue(y);
            canceled = progress->isCanceled();
        }
        image->lockRow(y);
        ok = readRows(y);
        image->unlockRow(y);
        image->trimMemory();
    }
    if (!ok || canceled)
        image->setAborted(true);
    close();
    return ok && !canceled;
}

bool WzImageReaderWriterRaw::write(QIODevice *device, const WzProgressSPtr &progress)
{
    WzImage *image = target();
    const int width = image->width();
    const int height = image->height();
    const int depth = image->depth();
    if (width <= 0 || height <= 0)
        return false;
    if (progress)
        progress->setMaximum(height);
    const bool alpha = image->option("alpha", false).toBool();
    const bool swap = image->option("swap", false).toBool();
    const int components = alpha ? 4 : 3;
    const qint64 rowBytes = qint64(width) * components * depth;
    // The swap comes last because the conversions before it work on components in machine order.
    // After rgbaRowToRgb only the first rowBytes of the row are meaningful, and only those are
    // written.
    const bool ok = WzFormatRows::writeEachRow(image, progress, [&](int, uchar *row) {
        if (alpha)
            image->invertRowAlpha(row, width);
        else
            image->rgbaRowToRgb(row, width);
        if (swap)
            WzTiffCodecs::swapSamples(row, qint64(width) * components, depth);
        return device->write(reinterpret_cast<const char *>(row), rowBytes) == rowBytes;
    });
    // A cancelled write also ends with ok false, but then the device has no error to report.
    if (!ok && !(progress && progress->isCanceled()))
        setErrorString(device->errorString());
    return ok;
}

void WzImageReaderWriterRaw::close()
{
    // clear alone would keep the capacity, so the memory is given back with a separate call.
    m_row.clear();
    m_row.shrink_to_fit();
}
