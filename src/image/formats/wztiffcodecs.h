#pragma once

#include <QtGlobal>

// Decoders for the compressed strips and tiles that the TIFF reader decodes on its own worker
// threads. Each writes at most outputSize bytes and returns how many it produced, or -1 when
// the data is not what the decoder understands (the caller then asks libtiff instead).
namespace WzTiffCodecs {

// TIFF 6.0 LZW: codes most significant bit first, 9 to 12 bits, the width growing one code early.
qint64 lzwDecode(const uchar *source, qint64 sourceLength, uchar *destination, qint64 outputSize);
// zlib/deflate data as TIFF stores it (Compression 8 and 32946).
qint64 inflateData(const uchar *source, qint64 sourceLength, uchar *destination, qint64 outputSize);

// Reverses the byte order of count samples of the given size (2 or 4 bytes).
void swapSamples(uchar *data, qint64 count, int sampleBytes);
// Undoes horizontal differencing (Predictor 2) on rows of samplesPerRow samples, native order.
void undoHorizontalPredictor(uchar *data, int rows, int samplesPerRow, int samplesPerPixel, int sampleBytes);

} // namespace WzTiffCodecs
