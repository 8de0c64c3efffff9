#include "image/formats/wztiffcodecs.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include <libdeflate.h>
#include <zlib.h>

namespace WzTiffCodecs {

namespace {

constexpr int ClearCode = 256;
constexpr int EndOfInformation = 257;
constexpr int FirstFreeCode = 258;
constexpr int MaxCodes = 4096;

struct LzwEntry
{
    quint16 prefix;
    quint16 length;
    uchar suffix;
    uchar first;
};

} // namespace

qint64 lzwDecode(const uchar *source, qint64 sourceLength, uchar *destination, qint64 outputSize)
{
    // Files of the early, bit-reversed LZW variant start this way; libtiff knows them.
    if (sourceLength >= 2 && source[0] == 0 && (source[1] & 1))
        return -1;
    LzwEntry table[MaxCodes];
    for (int i = 0; i < 256; ++i)
        table[i] = {0, 1, uchar(i), uchar(i)};
    int nextCode = FirstFreeCode;
    int bits = 9;
    int oldCode = -1;
    quint32 bitBuffer = 0;
    int bitCount = 0;
    qint64 in = 0;
    qint64 out = 0;

    // Writes the string of a code; false when it would pass the output's end.
    auto writeString = [&](int code) {
        const int length = table[code].length;
        const qint64 fits = std::min<qint64>(length, outputSize - out);
        int c = code;
        for (int i = length - 1; i >= 0; --i) {
            if (i < fits)
                destination[out + i] = table[c].suffix;
            c = table[c].prefix;
        }
        out += fits;
        return fits == length;
    };

    while (true) {
        while (bitCount < bits && in < sourceLength) {
            bitBuffer = (bitBuffer << 8) | source[in++];
            bitCount += 8;
        }
        if (bitCount < bits)
            break; // end of the input
        const int code = int((bitBuffer >> (bitCount - bits)) & ((1u << bits) - 1));
        bitCount -= bits;
        if (code == EndOfInformation)
            break;
        if (code == ClearCode) {
            nextCode = FirstFreeCode;
            bits = 9;
            oldCode = -1;
            continue;
        }
        if (oldCode < 0) {
            if (code > 255 || !writeString(code))
                break;
            oldCode = code;
            continue;
        }
        if (code > nextCode || (code >= 256 && code < FirstFreeCode))
            break; // corrupt data: stop with what was decoded
        const bool known = code < nextCode;
        if (nextCode < MaxCodes) {
            const uchar first = known ? table[code].first : table[oldCode].first;
            table[nextCode] = {quint16(oldCode), quint16(table[oldCode].length + 1), first, table[oldCode].first};
            ++nextCode;
            if (nextCode + 1 >= (1 << bits) && bits < 12)
                ++bits;
        } else if (!known) {
            break;
        }
        if (!writeString(code))
            break;
        oldCode = code;
    }
    return out;
}

namespace {

struct DecompressorDeleter
{
    void operator()(libdeflate_decompressor *decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// libdeflate inflates a whole stream into a buffer of known size in one call, several times
// faster than zlib; -1 when the stream does not fit the buffer or is not one it takes whole.
qint64 inflateWhole(const uchar *source, qint64 sourceLength, uchar *destination, qint64 outputSize)
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor)
        return -1;
    size_t consumed = 0;
    size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        decompressor.get(), source, size_t(sourceLength), destination, size_t(outputSize), &consumed, &produced);
    return result == LIBDEFLATE_SUCCESS ? qint64(produced) : -1;
}

} // namespace

qint64 inflateData(const uchar *source, qint64 sourceLength, uchar *destination, qint64 outputSize)
{
    // A stream longer than the buffer, or one libdeflate refuses, goes to zlib, which fills
    // what it can.
    const qint64 whole = inflateWhole(source, sourceLength, destination, outputSize);
    if (whole >= 0)
        return whole;
    if (sourceLength > std::numeric_limits<uInt>::max() || outputSize > std::numeric_limits<uInt>::max())
        return -1;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return -1;
    stream.next_in = const_cast<Bytef *>(source);
    stream.avail_in = uInt(sourceLength);
    stream.next_out = destination;
    stream.avail_out = uInt(outputSize);
    const int result = inflate(&stream, Z_FINISH);
    const qint64 produced = qint64(outputSize) - stream.avail_out;
    inflateEnd(&stream);
    // A full output buffer is what we asked for, even when the stream has more.
    if (result == Z_STREAM_END || (result == Z_BUF_ERROR && stream.avail_out == 0) || result == Z_OK)
        return produced;
    return -1;
}

void swapSamples(uchar *data, qint64 count, int sampleBytes)
{
    if (sampleBytes == 2) {
        auto *p = reinterpret_cast<quint16 *>(data);
        for (qint64 i = 0; i < count; ++i)
            p[i] = qbswap(p[i]);
    } else if (sampleBytes == 4) {
        auto *p = reinterpret_cast<quint32 *>(data);
        for (qint64 i = 0; i < count; ++i)
            p[i] = qbswap(p[i]);
    }
}

void undoHorizontalPredictor(uchar *data, int rows, int samplesPerRow, int samplesPerPixel, int sampleBytes)
{
    for (int y = 0; y < rows; ++y) {
        if (sampleBytes == 1) {
            uchar *row = data + qint64(y) * samplesPerRow;
            for (int i = samplesPerPixel; i < samplesPerRow; ++i)
                row[i] = uchar(row[i] + row[i - samplesPerPixel]);
        } else if (sampleBytes == 2) {
            auto *row = reinterpret_cast<quint16 *>(data) + qint64(y) * samplesPerRow;
            for (int i = samplesPerPixel; i < samplesPerRow; ++i)
                row[i] = quint16(row[i] + row[i - samplesPerPixel]);
        }
    }
}

} // namespace WzTiffCodecs
