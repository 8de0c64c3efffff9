// Pixel access and conversions of WzImage; everything goes through the virtual pixel
// operation so that the same code serves tiled images.
#include "image/wzimage.h"
#include "image/wzpixelformat.h"
#include "image/wzrowbandlock.h"
#include "image/wztiledimage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

using namespace WzPixelFormat;

namespace {

// Copies count pixels in pieces that never cross a tile boundary of either image.
void copyRun(WzImage *target, int x, int y, WzImage *source, int sourceX, int sourceY, int count)
{
    // The size comes from the target alone and bytes are copied unconverted, so both images must
    // have the same depth.
    const int bytesPerPixel = 4 * target->depth();
    while (count > 0) {
        // With x 500, sourceX 10 and count 600 the pieces are 12 (the target's tile ends), 490
        // (the source's tile ends), 22 and 76.
        const int piece = std::min({count, 512 - (x & 511), 512 - (sourceX & 511)});
        std::memcpy(target->pixel(x, y, true), source->pixel(sourceX, sourceY, false), size_t(piece) * bytesPerPixel);
        x += piece;
        sourceX += piece;
        count -= piece;
    }
}

// Copies count pixels with the column order reversed: source column sourceX + i goes to
// column x + count - 1 - i.
void copyRunReversed(WzImage *target, int x, int y, WzImage *source, int sourceX, int sourceY, int count)
{
    const int bytesPerPixel = 4 * target->depth();
    // Each pixel's address is asked for anew, so the run may cross tiles of either image without
    // being cut into pieces.
    for (int i = 0; i < count; ++i)
        std::memcpy(target->pixel(x + count - 1 - i, y, true), source->pixel(sourceX + i, sourceY, false),
                    size_t(bytesPerPixel));
}

} // namespace

uchar *WzImage::scanLine(int y)
{
    // The address is taken for reading, so a tiled image does not mark the tile as changed.
    return pixel(0, y, false);
}

WzRgbaF WzImage::pixelF(int x, int y)
{
    // A position outside the image gives transparent black, because pixel() itself checks no
    // bounds.
    if (x < 0 || x >= width() || y < 0 || y >= height())
        return {};
    return readDirect(pixel(x, y, false), m_depth);
}

WzRgbaF WzImage::pixelLinear(int x, int y)
{
    if (x < 0 || x >= width() || y < 0 || y >= height())
        return {};
    return readLinear(pixel(x, y, false), m_depth, m_linearTable);
}

QRgb WzImage::pixelRgb(int x, int y)
{
    // Unlike pixelF this has no bounds check: x and y must lie inside the image.
    return toRgb(pixel(x, y, false), m_depth);
}

void WzImage::setPixel(int x, int y, float r, float g, float b, float a)
{
    // Write access marks a tile as changed. No bounds are checked here, which also holds for
    // setPixelF and setPixelRgba, as both end up in this method.
    writeDirect(pixel(x, y, true), m_depth, {r, g, b, a});
}

void WzImage::setPixelF(int x, int y, float r, float g, float b, float a)
{
    setPixel(x, y, r, g, b, a);
}

void WzImage::setPixelRgba(int x, int y, WzRgbaF colour)
{
    setPixel(x, y, colour.r, colour.g, colour.b, colour.a);
}

void WzImage::setPixelLinear(int x, int y, float r, float g, float b, float a)
{
    writeLinear(pixel(x, y, true), m_depth, {r, g, b, a});
}

void WzImage::blendPixel(int x, int y, float r, float g, float b, float opacity)
{
    // The old alpha is kept; opacity only weighs the colours. With opacity 0.25, an old red of 0.8
    // and a new one of 0.4 give 0.75 * 0.8 + 0.25 * 0.4 = 0.7.
    const WzRgbaF old = pixelF(x, y);
    const float keep = 1.0f - opacity;
    setPixel(x, y, keep * old.r + opacity * r, keep * old.g + opacity * g, keep * old.b + opacity * b, old.a);
}

void WzImage::blendPixelF(int x, int y, float r, float g, float b, float opacity)
{
    const WzRgbaF old = pixelF(x, y);
    const float keep = 1.0f - opacity;
    setPixelF(x, y, keep * old.r + opacity * r, keep * old.g + opacity * g, keep * old.b + opacity * b, old.a);
}

void WzImage::fill(WzRgbaF colour)
{
    // This writes straight into the pixel block instead of going through pixel(), so there must be
    // a block with data. Other images that share the block see the new colour too.
    if (!m_pixels || !m_pixels->data)
        return;
    const int bytesPerPixel = 4 * int(m_depth);
    // Room for the largest pixel: four float components of 4 bytes.
    uchar pattern[16];
    fillPattern(pattern, m_depth, colour);
    uchar *data = m_pixels->data;
    // Counted in 64 bits, since 50000 x 50000 pixels already exceed an int.
    const qint64 pixels = qint64(m_width) * m_height;
    for (qint64 i = 0; i < pixels; ++i)
        std::memcpy(data + i * bytesPerPixel, pattern, size_t(bytesPerPixel));
}

QImage WzImage::toQImage()
{
    QImage image(width(), height(), QImage::Format_ARGB32);
    // QImage is null for an empty size or when its memory could not be had; the caller gets that
    // null image.
    if (image.isNull())
        return image;
    WzRowBandLock band(this);
    for (int y = 0; y < height(); ++y) {
        // The row has to be locked before its pixels are touched, or a tiled image need not have
        // its tiles in memory.
        band.moveTo(y);
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width(); ++x)
            line[x] = toDisplayRgb(pixel(x, y, false), m_depth);
    }
    return image;
}

void WzImage::setQImage(const QImage &image, int depth)
{
    // ARGB32 is not premultiplied and stores one QRgb per pixel, which the loop below relies on
    // when it reads the rows.
    const QImage picture =
        image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    // An image that already has this size and depth keeps its pixel memory and is simply
    // overwritten.
    if (picture.width() != width() || picture.height() != height() || uint(depth) != m_depth)
        create(picture.width(), picture.height(), depth, WzRgbaF{});
    // Taken after create(), which may have changed the depth.
    const int bytesPerPixel = 4 * int(m_depth);
    WzRowBandLock band(this);
    for (int y = 0; y < height(); ++y) {
        band.moveTo(y);
        auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        uchar *p = nullptr;
        for (int x = 0; x < width(); ++x, p += bytesPerPixel) {
            // Column 0 meets this condition, so p is set before its first use. Within a tile the
            // pointer just advances; at 512, 1024 and so on it is fetched again because the next
            // tile lies elsewhere.
            if ((x & 511) == 0) // a new tile of a tiled image
                p = pixel(x, y, true);
            fromArgb(p, m_depth, line[x]);
        }
    }
}

void WzImage::histogram(int counts[4][256])
{
    // The size is spelled out because an array parameter is a pointer, whose sizeof would not
    // cover the table.
    std::memset(counts, 0, sizeof(int) * 4 * 256);
    WzRowBandLock band(this);
    for (int y = 0; y < height(); ++y) {
        band.moveTo(y);
        for (int x = 0; x < width(); ++x) {
            int c[4];
            // The four values serve as indexes into the 256 counters, so each must be within 0 to
            // 255.
            toBytes(pixel(x, y, false), m_depth, c, floatToDisplayByte);
            for (int i = 0; i < 4; ++i)
                ++counts[i][c[i]];
        }
    }
}

WzImageSPtr WzImage::copyRect(const QRect &rect)
{
    // Parts of the rectangle outside the image come out as transparent black.
    return copy(rect.x(), rect.y(), rect.width(), rect.height(), WzRgbaF{});
}

WzImageSPtr WzImage::copy(int x, int y, int width, int height, WzRgbaF fill)
{
    // The rectangle may reach past any edge. For an image 100 wide, x -10 and width 50 give
    // targetX 10, sourceX 0 and an overlap of 40; x 80 gives targetX 0, sourceX 80 and an overlap
    // of 20. With no overlap the value is zero or negative and nothing is copied.
    const int targetX = std::max(-x, 0);
    const int targetY = std::max(-y, 0);
    const int sourceX = std::max(x, 0);
    const int sourceY = std::max(y, 0);
    const int overlapWidth = std::min(width, this->width() - x) - targetX;
    const int overlapHeight = std::min(height, this->height() - y) - targetY;
    // A copy from inside the image overwrites every pixel: filling it first would only be undone.
    if (overlapWidth == width && overlapHeight == height)
        fill = WzRgbaF{0, 0, 0, -1.0f};
    WzImageSPtr result;
    // The copy is of the same kind as this image, so a copy of a tiled image is tiled as well.
    if (qobject_cast<WzTiledImage *>(this)) {
        result = WzImageSPtr(new WzTiledImage);
        result->create(width, height, int(m_depth), fill);
    } else {
        result = WzImageSPtr(new WzImage(width, height, int(m_depth), fill));
    }
    // Without an overlap only the fill remains. A result of width 0 has no pixels to write to.
    if (overlapWidth > 0 && overlapHeight > 0 && result->width() > 0) {
        WzRowBandLock targetBand(result.data());
        WzRowBandLock sourceBand(this);
        for (int row = 0; row < overlapHeight; ++row) {
            targetBand.moveTo(targetY + row);
            sourceBand.moveTo(sourceY + row);
            copyRun(result.data(), targetX, targetY + row, this, sourceX, sourceY + row, overlapWidth);
        }
    }
    // Of the descriptive data only the colour profile goes along, as the copied values depend on
    // it.
    result->m_iccProfile = m_iccProfile;
    return result;
}

void WzImage::paste(int x, int y, const WzImageSPtr &source, bool rotate180, bool mirror)
{
    if (!source)
        return;
    // Columns beyond the left or right edge are cut off. In a target 100 wide, a source 60 wide
    // pasted unmirrored at x -20 gives end 60, firstColumn 20 and count 40, written from column 0.
    // The source must have this image's depth.
    const int end = std::min(source->width(), width() - x);
    const int firstColumn = std::max(0, -x);
    const int targetColumn = std::max(0, x);
    const int rows = std::min(source->height(), height() - y);
    const int count = end - firstColumn;
    WzRowBandLock targetBand(this);
    WzRowBandLock sourceBand(source.data());
    for (int i = 0; i < rows; ++i) {
        const int targetRow = rotate180 ? y + rows - 1 - i : y + i;
        // Rows above the top edge are passed over; those below the bottom edge are already
        // excluded from rows.
        if (targetRow < 0 || count <= 0)
            continue;
        targetBand.moveTo(targetRow);
        sourceBand.moveTo(i);
        // A half turn reverses rows and columns, mirroring reverses columns. Together the column
        // reversals cancel out and only the row order changes, so the columns are reversed when
        // exactly one of the two is asked for.
        if (rotate180 == mirror)
            copyRun(this, targetColumn, targetRow, source.data(), firstColumn, i, count);
        else
            copyRunReversed(this, targetColumn, targetRow, source.data(), firstColumn, i, count);
        // One row in each 512 gives both images a chance to drop tiles, so that a large paste does
        // not gather all of them in memory.
        if ((targetRow & 511) == 0) {
            source->trimMemory();
            trimMemory();
        }
    }
}

void WzImage::copyFrom(const WzImageSPtr &source, int sourceX, int sourceY, int width, int height, bool rotate180,
                       bool mirror)
{
    if (!source)
        return;
    // A negative width or height stands for the source's full size, not for what is left after
    // sourceX or sourceY. The area is not clipped here, so it must lie inside the source.
    if (width < 0)
        width = source->width();
    if (height < 0)
        height = source->height();
    // Afterwards both images have the same depth, which the plain byte copies below need.
    if (width != this->width() || height != this->height() || source->m_depth != m_depth)
        create(width, height, int(source->m_depth), WzRgbaF{});
    {
        WzRowBandLock targetBand(this);
        WzRowBandLock sourceBand(source.data());
        for (int i = 0; i < height; ++i) {
            // With height 100 and sourceY 50, a half turn reads row 149 first and row 50 last.
            const int sourceRow = rotate180 ? sourceY + height - 1 - i : sourceY + i;
            targetBand.moveTo(i);
            sourceBand.moveTo(sourceRow);
            if (rotate180 == mirror)
                copyRun(this, 0, i, source.data(), sourceX, sourceRow, width);
            else
                copyRunReversed(this, 0, i, source.data(), sourceX, sourceRow, width);
            if ((sourceRow & 511) == 0) {
                source->trimMemory();
                trimMemory();
            }
        }
    }
    // The pixel values were taken over unconverted, so the source's profile now describes them.
    m_iccProfile = source->m_iccProfile;
    m_state = 3;
}

void WzImage::copyRows(const WzImageSPtr &source, int sourceX, int sourceY, int width, int height, int x, int y)
{
    if (!source)
        return;
    if (width < 0)
        width = source->width();
    if (height < 0)
        height = source->height();
    {
        // This image is neither resized nor clipped to: the target rows and columns must exist and
        // the depths must match.
        WzRowBandLock targetBand(this);
        WzRowBandLock sourceBand(source.data());
        for (int i = y; i < y + height; ++i) {
            // With y 20 and sourceY 5, row 20 takes source row 5 and row 21 takes row 6.
            const int sourceRow = sourceY + (i - y);
            targetBand.moveTo(i);
            sourceBand.moveTo(sourceRow);
            copyRun(this, x, i, source.data(), sourceX, sourceRow, width);
            if ((sourceRow & 511) == 0) {
                source->trimMemory();
                trimMemory();
            }
        }
    }
    // The profile is replaced for the whole image, even when only some rows were copied.
    m_iccProfile = source->m_iccProfile;
}

WzImage WzImage::rotated180()
{
    // The result is a plain image even when this one is tiled, so it has to fit in one block. It
    // does not receive the profile.
    WzImage result(width(), height(), int(m_depth), WzRgbaF{});
    if (result.width() == 0)
        return result;
    const int bytesPerPixel = 4 * int(m_depth);
    // Only this image needs a band, as locking does nothing for the plain result.
    WzRowBandLock band(this);
    for (int y = 0; y < height(); ++y) {
        band.moveTo(y);
        const int targetRow = height() - 1 - y;
        // In an image of 4 x 3 pixels, (0, 0) goes to (3, 2).
        for (int x = 0; x < width(); ++x)
            std::memcpy(result.pixel(width() - 1 - x, targetRow, true), pixel(x, y, false), size_t(bytesPerPixel));
    }
    return result;
}

// --- row converters ---

namespace {

template <typename T>
void swapComponentBytes(T *c, qint64 n)
{
    // n counts components, not pixels. For one-byte components the reversal changes nothing.
    for (qint64 i = 0; i < n; ++i) {
        auto *b = reinterpret_cast<uchar *>(c + i);
        std::reverse(b, b + sizeof(T));
    }
}

template <typename T>
constexpr T fullAlpha()
{
    // Opaque is 1.0 for float, 255 for 8 bits and 65535 for 16 bits.
    if constexpr (std::is_floating_point_v<T>)
        return T(1);
    else
        return std::numeric_limits<T>::max();
}

template <typename T>
void invertAlpha(T *p, int count)
{
    for (int i = 0; i < count; ++i)
        p[4 * i + 3] = fullAlpha<T>() - p[4 * i + 3];
}

template <typename T>
void unpremultiply(T *p, int count)
{
    for (int i = 0; i < count; ++i, p += 4) {
        const T a = p[3];
        // Opaque pixels hold their final colours already.
        if (a == fullAlpha<T>())
            continue;
        for (int k = 0; k < 3; ++k) {
            // Alpha 0 leaves no colour to recover and would divide by zero, so the colour becomes
            // black. Otherwise, in 8 bits, a stored 50 with alpha 100 gives 50 * 255 / 100 = 127,
            // rounded down.
            if (a == T(0))
                p[k] = T(0);
            else if constexpr (std::is_floating_point_v<T>)
                p[k] = p[k] / a;
            else
                p[k] = T(quint64(p[k]) * fullAlpha<T>() / a); // wraps as stored, like the file had it
        }
    }
}

template <typename T>
T premultiplied(T c, T a)
{
    // Integers round down: 200 with alpha 100 gives 78 in 8 bits, and unpremultiply turns that
    // into 198, so a round trip can lose a little.
    if constexpr (std::is_floating_point_v<T>)
        return c * a;
    else
        return a == fullAlpha<T>() ? c : T(quint64(c) * a / fullAlpha<T>());
}

// Premultiplies and writes 4 (or, packed, 3) components per pixel to out; out may be in.
template <typename T>
void premultiply(const T *in, int count, T *out, int outComponents)
{
    for (int i = 0; i < count; ++i, in += 4, out += outComponents) {
        // Alpha and all three results are read before anything is written, because out may be the
        // same pixel. In packed form out falls behind in, so unread pixels stay intact.
        const T a = in[3];
        const T c[3] = {premultiplied(in[0], a), premultiplied(in[1], a), premultiplied(in[2], a)};
        out[0] = c[0], out[1] = c[1], out[2] = c[2];
        if (outComponents == 4)
            out[3] = a;
    }
}

template <typename T>
void packRgb(T *p, int count)
{
    // Going forward is safe in place: pixel 1 moves from components 4..6 to 3..5, never onto a
    // pixel still to be read.
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            p[3 * i + k] = p[4 * i + k];
}

template <typename T>
void expandRgb(T *p, int count)
{
    // Goes backward because pixels grow: pixel 1 moves from components 3..5 to 4..7, which would
    // destroy pixel 2 at 6..8 if that had not moved already. The row needs room for 4 * count
    // components.
    for (int i = count - 1; i >= 0; --i) {
        // Copied first, since a pixel's old and new places can overlap.
        const T c[3] = {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
        p[4 * i] = c[0], p[4 * i + 1] = c[1], p[4 * i + 2] = c[2];
        p[4 * i + 3] = fullAlpha<T>();
    }
}

// Calls f with the row typed by the image depth.
template <typename F>
void byDepth(uint depth, void *row, F f)
{
    switch (depth) {
    case 1:
        f(static_cast<quint8 *>(row));
        break;
    case 2:
        f(static_cast<quint16 *>(row));
        break;
    // Any depth other than 1 or 2 is treated as float.
    default:
        f(static_cast<float *>(row));
        break;
    }
}

} // namespace

void WzImage::swapRowBytes(void *row, int count) const
{
    // Counts four components per pixel, so the row must be RGBA, not packed RGB.
    byDepth(m_depth, row, [count](auto *p) { swapComponentBytes(p, qint64(count) * 4); });
}

void WzImage::invertRowAlpha(void *row, int count) const
{
    byDepth(m_depth, row, [count](auto *p) { invertAlpha(p, count); });
}

void WzImage::unpremultiplyRow(void *row, int count) const
{
    byDepth(m_depth, row, [count](auto *p) { unpremultiply(p, count); });
}

void WzImage::rgbaRowToRgb(void *row, int count) const
{
    byDepth(m_depth, row, [count](auto *p) { packRgb(p, count); });
}

void WzImage::premultiplyRow(void *row, int count, void *out) const
{
    // A given out must have the row's component type and room for four components per pixel;
    // without it the row itself is overwritten.
    byDepth(m_depth, row, [count, out](auto *p) { premultiply(p, count, out ? static_cast<decltype(p)>(out) : p, 4); });
}

void WzImage::premultiplyRowToRgb(void *row, int count, void *out) const
{
    byDepth(m_depth, row, [count, out](auto *p) { premultiply(p, count, out ? static_cast<decltype(p)>(out) : p, 3); });
}

void WzImage::rgbRowToRgba(void *row, int count) const
{
    byDepth(m_depth, row, [count](auto *p) { expandRgb(p, count); });
}

namespace {

QByteArray bigEndian(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    // Filled from the last byte to the first: 0x1234 in two bytes puts 0x34 at index 1, then 0x12
    // at index 0. Higher bits are dropped.
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[i] = char(value & 0xff);
    return out;
}

} // namespace

QByteArray WzImage::bigEndian16(int value)
{
    // A negative value is sign-extended by the cast, so its low bytes keep the two's complement
    // form: -2 gives FF FE.
    return bigEndian(quint64(value), 2);
}
QByteArray WzImage::bigEndian32(int value)
{
    return bigEndian(quint64(value), 4);
}
QByteArray WzImage::bigEndian64(qint64 value)
{
    return bigEndian(quint64(value), 8);
}
