#include "image/wzimagescaling.h"

#include "image/wzimage.h"
#include "image/wzimagelog.h"
#include "image/wzimagememoryreuse.h"
#include "image/wzimagethread.h"
#include "image/wzpixelformat.h"
#include "image/wzrowbandlock.h"
#include "image/wzrowcursor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace WzPixelFormat;

int scaledWindowRadius(float support, int sourceSize, int targetSize)
{
    if (targetSize < sourceSize)
        return int(std::floor(support * float(sourceSize) / float(targetSize)));
    return int(std::floor(support));
}

int scaleImageFactor(int sourceSize, int targetSize)
{
    return std::max(1, targetSize > 0 ? sourceSize / targetSize : 1);
}

int scaleImageRadius(float support, int sourceSize, int targetSize)
{
    return int(std::floor(support * float(scaleImageFactor(sourceSize, targetSize))));
}

namespace {

// Alpha-weighted sums of linear colour over a window (the colour is the alpha-weighted mean).
struct LinearAccumulator
{
    float r = 0, g = 0, b = 0, a = 0, weightSum = 0;

    template <int Depth>
    void addPixel(const uchar *p, const float *table, float w)
    {
        float alphaWeight;
        float red, green, blue;
        if constexpr (Depth == 1) {
            alphaWeight = p[3] == 255 ? w : p[3] * w / 255.0f;
            red = table[p[0]], green = table[p[1]], blue = table[p[2]];
        } else if constexpr (Depth == 2) {
            auto c = reinterpret_cast<const quint16 *>(p);
            alphaWeight = c[3] * w / 65535.0f;
            red = table[c[0]], green = table[c[1]], blue = table[c[2]];
        } else {
            auto c = reinterpret_cast<const float *>(p);
            alphaWeight = w * c[3];
            red = c[0], green = c[1], blue = c[2];
        }
        r += alphaWeight * red;
        g += alphaWeight * green;
        b += alphaWeight * blue;
        a += alphaWeight;
        weightSum += w;
    }

    void add(const uchar *p, uint depth, const float *table, float w)
    {
        switch (depth) {
        case 1:
            addPixel<1>(p, table, w);
            break;
        case 2:
            addPixel<2>(p, table, w);
            break;
        default:
            addPixel<4>(p, table, w);
            break;
        }
    }

    // A run of pixels of one row inside one tile, weighted by rowWeight x columnWeights[i].
    template <int Depth>
    void addRun(const uchar *p, int count, const float *columnWeights, float rowWeight, const float *table)
    {
        for (int i = 0; i < count; ++i, p += 4 * Depth) {
            const float w = rowWeight * columnWeights[i];
            if (w != 0.0f)
                addPixel<Depth>(p, table, w);
        }
    }

    void addRun(const uchar *p, uint depth, int count, const float *columnWeights, float rowWeight, const float *table)
    {
        switch (depth) {
        case 1:
            addRun<1>(p, count, columnWeights, rowWeight, table);
            break;
        case 2:
            addRun<2>(p, count, columnWeights, rowWeight, table);
            break;
        default:
            addRun<4>(p, count, columnWeights, rowWeight, table);
            break;
        }
    }
};

// The alpha-weighted mean as a colour; f normalises the alpha sum.
WzRgbaF weightedMean(const LinearAccumulator &sum, float f)
{
    const float alpha = sum.a * f;
    if (alpha == 0.0f) // also when the divisor was not above 0
        return {0, 0, 0, alpha};
    return {std::max(sum.r, 0.0f) * f / alpha, std::max(sum.g, 0.0f) * f / alpha, std::max(sum.b, 0.0f) * f / alpha,
            alpha};
}

float inverseOrZero(float divisor)
{
    return divisor > 0.0f ? 1.0f / divisor : 0.0f;
}

// Four components processed as one SIMD value (SSE on x86-64, NEON on ARM); comparisons of
// them give an Int4 of all-ones or all-zero lanes.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = qint32 __attribute__((vector_size(16)));

#if defined(__x86_64__)
// Two pixels in one value, for the processors with AVX (found at run time): the same operations
// on twice the components at a time. Aligned as the pixel rows it is read from.
#define RTV_SCALER_AVX
using Float8 = float __attribute__((vector_size(32), aligned(16)));

bool hasAvx()
{
    static const bool avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return avx;
}
#endif

// The alpha of an 8-bit component as the scaler weighs it: exactly 1 when opaque.
struct AlphaTable8
{
    static const AlphaTable8 &instance()
    {
        static const AlphaTable8 table;
        return table;
    }
    float values[256];

private:
    AlphaTable8()
    {
        for (int i = 0; i < 256; ++i)
            values[i] = i == 255 ? 1.0f : float(i) / 255.0f;
    }
};

// The weights of one axis of a separable scale: for each output index the first source index,
// the number of taps and their weights; `sums` holds the total of each output's weights
// inside the image, the divisor of the alpha-weighted mean.
struct AxisWeights
{
    std::vector<int> first;
    std::vector<int> count;
    std::vector<qsizetype> offset;
    std::vector<float> weights;
    std::vector<float> sums;

    void append(int start, const float *w, int n, int sourceSize)
    {
        // Taps outside the image and zero taps at either end do not count.
        int begin = std::max(0, -start);
        int end = std::min(n, sourceSize - start);
        while (begin < end && w[begin] == 0.0f)
            ++begin;
        while (end > begin && w[end - 1] == 0.0f)
            --end;
        float sum = 0;
        first.push_back(start + begin);
        count.push_back(std::max(0, end - begin));
        offset.push_back(qsizetype(weights.size()));
        for (int k = begin; k < end; ++k) {
            weights.push_back(w[k]);
            sum += w[k];
        }
        sums.push_back(sum);
    }

    int maxCount() const { return count.empty() ? 0 : *std::max_element(count.begin(), count.end()); }
};

// The window of `scaled`: 2 r + 2 taps from ceil(u - r), u = i x source / target, weighted by
// the kernel at the tap's distance from u + 1/2, stretched by the reduction.
AxisWeights windowWeights(WzResampleKernel kernel, float support, int sourceSize, int targetSize)
{
    AxisWeights axis;
    const int radius = scaledWindowRadius(support, sourceSize, targetSize);
    const int taps = 2 * radius + 2;
    const float stretch = std::min(1.0f, float(targetSize) / float(sourceSize));
    std::vector<float> w(taps);
    for (int i = 0; i < targetSize; ++i) {
        const float u = float(i) * float(sourceSize) / float(targetSize);
        const int start = int(std::ceil(u - float(radius)));
        for (int j = 0; j < taps; ++j) {
            const float v = std::ceil(float(j) + u - float(radius));
            w[j] = kernel((v - u - 0.5f) * stretch, support);
        }
        axis.append(start, w.data(), taps, sourceSize);
    }
    return axis;
}

// The weights of `scaleImage`: the kernel widened by the integer reduction factor around the
// output's centre, normalised to a sum of one over the taps inside the image. With an extent
// above 0 the outputs cover only [origin, origin + extent) of the source.
AxisWeights factorWeights(WzResampleKernel kernel, float support, int sourceSize, int targetSize, bool floorStart,
                          double origin = 0.0, double extent = 0.0)
{
    AxisWeights axis;
    const bool part = extent > 0.0;
    const int factor = part ? std::max(1, int(extent / targetSize)) : scaleImageFactor(sourceSize, targetSize);
    const int radius =
        part ? int(std::floor(support * float(factor))) : scaleImageRadius(support, sourceSize, targetSize);
    std::vector<float> w;
    for (int i = 0; i < targetSize; ++i) {
        const float centre = part ? float(origin + (i + 0.5) * extent / targetSize)
                                  : (float(i) + 0.5f) * float(sourceSize) / float(targetSize);
        const float lowEdge = centre - float(radius);
        const int first = std::max(0, int(floorStart ? std::floor(lowEdge) : std::ceil(lowEdge)));
        const int last = std::min(sourceSize - 1, int(std::ceil(centre + float(radius))));
        w.assign(size_t(std::max(0, last - first + 1)), 0.0f);
        float sum = 0;
        for (int j = first; j <= last; ++j) {
            w[j - first] = kernel((float(j) - (centre - 0.5f)) / float(factor), support);
            sum += w[j - first];
        }
        if (sum > 0.0f) {
            const float scale = 1.0f / sum;
            for (float &x : w)
                x *= scale;
        }
        axis.append(first, w.data(), int(w.size()), sourceSize);
    }
    return axis;
}

// Gamma encoding of linear light to 8 bits, the same values as writeLinear without a pow per
// component: the lowest linear value of every level, found once, and a table to start from.
// The table is indexed by the top bits of the value's bit pattern: its buckets are finer where
// the levels lie closer (near black), so that one holds at most one level's start.
class GammaEncoder8
{
public:
    static const GammaEncoder8 &instance()
    {
        static const GammaEncoder8 encoder;
        return encoder;
    }

    uchar encode(float v) const
    {
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return 255;
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        // The level at the start of the bucket is never above the value's, and a bucket holds
        // the start of one level at most: one comparison settles it.
        const int level = m_start[bits >> kBucketShift];
        return uchar(level + (v >= m_lowest[level + 1]));
    }

    // The levels of four values from +0 to 1, the same as encode gives, without a branch (the
    // branches of encode would be mispredicted often).
    Int4 encode(Float4 v) const
    {
        const Int4 bucket = Int4(v) >> kBucketShift;
        const Int4 level{m_start[bucket[0]], m_start[bucket[1]], m_start[bucket[2]], m_start[bucket[3]]};
        const Float4 next{m_lowest[level[0] + 1], m_lowest[level[1] + 1], m_lowest[level[2] + 1],
                          m_lowest[level[3] + 1]};
        // A comparison that holds gives -1.
        return level - (v >= next);
    }

private:
    static constexpr int kBucketShift = 16;
    // Buckets of the floats from 0 up to 1.
    static constexpr int kBuckets = (0x3f800000 >> kBucketShift) + 1;

    static int levelOf(float v)
    {
        uchar p[4];
        writeLinear(p, 1, WzRgbaF{v, 0, 0, 0});
        return p[0];
    }

    GammaEncoder8()
    {
        m_lowest[0] = 0.0f;
        for (int level = 1; level < 256; ++level) {
            // Bisection over the bit patterns of the floats from 0 to 1 (ordered like integers).
            quint32 low = 0, high = 0x3f800000u;
            while (high - low > 1) {
                const quint32 middle = low + (high - low) / 2;
                float v;
                std::memcpy(&v, &middle, 4);
                (levelOf(v) >= level ? high : low) = middle;
            }
            std::memcpy(&m_lowest[level], &high, 4);
        }
        m_lowest[256] = std::numeric_limits<float>::infinity();
        int level = 0;
        for (int k = 0; k < kBuckets; ++k) {
            const quint32 bits = quint32(k) << kBucketShift;
            float v;
            std::memcpy(&v, &bits, 4);
            while (level < 255 && v >= m_lowest[level + 1])
                ++level;
            m_start[k] = uchar(level);
            // What encode relies on: no bucket holds the starts of two levels.
            Q_ASSERT(k == 0 || m_start[k] <= m_start[k - 1] + 1);
        }
    }

    // The lowest value of each level, and above the last one a value no level reaches.
    float m_lowest[257];
    uchar m_start[kBuckets];
};

// A separable scale of one source into one target image: the horizontal pass filters every
// source row it needs into a band of float rows (target width), the vertical pass combines
// the rows of that band into each output row. With `alphaWeighted` (scaled) the colour is
// the alpha-weighted mean in linear light and the alpha is normalised by the weights inside
// the image; otherwise (scaleImage) every component is filtered alike with normalised weights.
class SeparableScale
{
public:
    SeparableScale(WzImage *source, WzImage *target, AxisWeights columns, AxisWeights rows, bool alphaWeighted)
        : m_source(source)
        , m_target(target)
        , m_columns(std::move(columns))
        , m_rows(std::move(rows))
        , m_alphaWeighted(alphaWeighted)
    {
        const int th = target->height();
        const qint64 rowBytes = qint64(target->width()) * qint64(sizeof(Float4));
        const double step = th > 0 ? double(source->height()) / th : 1.0;
        // Bands of output rows small enough to keep the float rows of a band near 16 MB, yet
        // many enough for every job to take several.
        int chunk = std::clamp(th / (4 * std::max(1, imageJobCount())), 1, 64);
        while (chunk > 1 && (double(chunk) * step + m_rows.maxCount()) * double(rowBytes) > 16.0 * (1 << 20))
            chunk /= 2;
        m_chunkRows = chunk;
        m_chunkCount = th > 0 ? (th + chunk - 1) / chunk : 0;
        if (target->depth() == 1)
            m_encoder = &GammaEncoder8::instance();
    }

    int chunkCount() const { return m_chunkCount; }

    // Runs bands taken from `next` until none is left or `stop` says so; rowDone after each row.
    template <typename Stop, typename RowDone>
    void run(std::atomic<int> &next, const Stop &stop, const RowDone &rowDone)
    {
        const int sw = m_source->width();
        const int tw = m_target->width(), th = m_target->height();
        std::vector<Float4> line(size_t(std::max(sw, 1)));
        // Filled before it is read: grown without clearing, from reusable pixel memory.
        std::unique_ptr<WzScratchMemory> bandMemory;
        Float4 *band = nullptr;
        size_t bandCapacity = 0;
        std::vector<Float4> sums(size_t(std::max(tw, 1)));
        WzRowBandLock sourceBand(m_source);
        WzRowBandLock targetBand(m_target);
        for (int chunk = next++; chunk < m_chunkCount && !stop(); chunk = next++) {
            const int t0 = chunk * m_chunkRows;
            const int t1 = std::min(th, t0 + m_chunkRows) - 1;
            int y0 = std::numeric_limits<int>::max(), y1 = -1;
            for (int t = t0; t <= t1; ++t) {
                if (m_rows.count[t] > 0) {
                    y0 = std::min(y0, m_rows.first[t]);
                    y1 = std::max(y1, m_rows.first[t] + m_rows.count[t] - 1);
                }
            }
            if (y1 >= y0) {
                const size_t needed = size_t(y1 - y0 + 1) * tw;
                if (needed > bandCapacity) {
                    bandMemory.reset();
                    bandMemory = std::make_unique<WzScratchMemory>(needed * sizeof(Float4));
                    band = reinterpret_cast<Float4 *>(bandMemory->data());
                    bandCapacity = needed;
                }
                for (int y = y0; y <= y1; ++y) {
                    sourceBand.moveTo(y);
                    readLine(y, line.data());
                    filterLine(line.data(), band + size_t(y - y0) * tw);
                }
                sourceBand.release();
            }
            for (int t = t0; t <= t1 && !stop(); ++t) {
                combineRows(t, band, y0, sums.data());
                targetBand.moveTo(t);
                writeRow(t, sums.data());
                rowDone();
            }
            targetBand.release();
            m_source->trimMemory();
            m_target->trimMemory();
        }
    }

private:
    // One source row as four floats per pixel: linear colour (times alpha when alpha-weighted) and alpha.
    void readLine(int y, Float4 *out) const
    {
        const int sw = m_source->width();
        const uint depth = m_source->depth();
        const float *table = m_source->linearTable();
        for (int x0 = 0; x0 < sw; x0 += 512) {
            const int n = std::min(512 - (x0 & 511), sw - x0);
            const uchar *p = m_source->pixel(x0, y, false);
            Float4 *o = out + x0;
            switch (depth) {
            case 1:
                if (m_alphaWeighted) {
                    // The colour times alpha, and alpha itself as 1 x alpha.
                    const float *alphas = AlphaTable8::instance().values;
                    for (int i = 0; i < n; ++i, p += 4)
                        o[i] = Float4{table[p[0]], table[p[1]], table[p[2]], 1.0f} * alphas[p[3]];
                } else {
                    for (int i = 0; i < n; ++i, p += 4)
                        o[i] = Float4{table[p[0]], table[p[1]], table[p[2]], float(p[3]) / 256.0f};
                }
                break;
            case 2: {
                auto c = reinterpret_cast<const quint16 *>(p);
                for (int i = 0; i < n; ++i, c += 4) {
                    const float a = m_alphaWeighted ? float(c[3]) / 65535.0f : float(c[3]) / 65536.0f;
                    const float m = m_alphaWeighted ? a : 1.0f;
                    o[i] = Float4{table[c[0]] * m, table[c[1]] * m, table[c[2]] * m, a};
                }
                break;
            }
            default: {
                auto c = reinterpret_cast<const float *>(p);
                for (int i = 0; i < n; ++i, c += 4) {
                    const float m = m_alphaWeighted ? c[3] : 1.0f;
                    o[i] = Float4{c[0] * m, c[1] * m, c[2] * m, c[3]};
                }
            }
            }
        }
    }

    // Each output pixel sums its taps into two halves (even and odd taps), added at the end.
    // Two outputs with as many taps go together, each with its own sums, the same as alone: in
    // four values (so that the additions do not wait for each other), or on processors with AVX
    // in two values of two pixels each, where every operation serves both.
    template <typename Value>
    [[gnu::always_inline]] void filterLineWith(const Float4 *line, Float4 *out) const
    {
        const int tw = m_target->width();
        const int *first = m_columns.first.data();
        const int *count = m_columns.count.data();
        const qsizetype *offset = m_columns.offset.data();
        const float *weights = m_columns.weights.data();
        int i = 0;
        while (i < tw) {
            const int n = count[i];
            const Float4 *p = line + first[i];
            const float *w = weights + offset[i];
            if (i + 1 < tw && count[i + 1] == n) {
                const Float4 *q = line + first[i + 1];
                const float *v = weights + offset[i + 1];
                if constexpr (sizeof(Value) == 2 * sizeof(Float4)) {
                    Value ac{}, bd{};
                    int k = 0;
                    for (; k + 1 < n; k += 2) {
                        ac += Value{w[k], w[k], w[k], w[k], v[k], v[k], v[k], v[k]}
                              * __builtin_shufflevector(p[k], q[k], 0, 1, 2, 3, 4, 5, 6, 7);
                        bd += Value{w[k + 1], w[k + 1], w[k + 1], w[k + 1], v[k + 1], v[k + 1], v[k + 1], v[k + 1]}
                              * __builtin_shufflevector(p[k + 1], q[k + 1], 0, 1, 2, 3, 4, 5, 6, 7);
                    }
                    if (k < n)
                        ac += Value{w[k], w[k], w[k], w[k], v[k], v[k], v[k], v[k]}
                              * __builtin_shufflevector(p[k], q[k], 0, 1, 2, 3, 4, 5, 6, 7);
                    const Value sum = ac + bd;
                    out[i] = Float4{sum[0], sum[1], sum[2], sum[3]};
                    out[i + 1] = Float4{sum[4], sum[5], sum[6], sum[7]};
                } else {
                    Float4 a = {0, 0, 0, 0}, b = {0, 0, 0, 0}, c = {0, 0, 0, 0}, d = {0, 0, 0, 0};
                    int k = 0;
                    for (; k + 1 < n; k += 2) {
                        a += w[k] * p[k];
                        b += w[k + 1] * p[k + 1];
                        c += v[k] * q[k];
                        d += v[k + 1] * q[k + 1];
                    }
                    if (k < n) {
                        a += w[k] * p[k];
                        c += v[k] * q[k];
                    }
                    out[i] = a + b;
                    out[i + 1] = c + d;
                }
                i += 2;
                continue;
            }
            Float4 a = {0, 0, 0, 0}, b = {0, 0, 0, 0};
            int k = 0;
            for (; k + 1 < n; k += 2) {
                a += w[k] * p[k];
                b += w[k + 1] * p[k + 1];
            }
            if (k < n)
                a += w[k] * p[k];
            out[i] = a + b;
            ++i;
        }
    }

    // Output row t into sums, from the band whose first row is source row y0: as many pixels at
    // a time as a Value holds, the last one alone when they do not come out even.
    template <typename Value>
    [[gnu::always_inline]] void combineRowsWith(int t, const Float4 *band, int y0, Float4 *sums) const
    {
        constexpr int perValue = int(sizeof(Value) / sizeof(Float4));
        const int tw = m_target->width();
        const int wide = tw / perValue;
        std::fill(sums, sums + tw, Float4{0, 0, 0, 0});
        const float *w = m_rows.weights.data() + m_rows.offset[t];
        const int n = m_rows.count[t];
        const Float4 *rows = n > 0 ? band + size_t(m_rows.first[t] - y0) * tw : band;
        auto *out = reinterpret_cast<Value *>(sums);
        int k = 0;
        for (; k + 3 < n; k += 4) {
            const Float4 *r0 = rows + size_t(k) * tw, *r1 = r0 + tw, *r2 = r1 + tw, *r3 = r2 + tw;
            const float w0 = w[k], w1 = w[k + 1], w2 = w[k + 2], w3 = w[k + 3];
            const auto *v0 = reinterpret_cast<const Value *>(r0), *v1 = reinterpret_cast<const Value *>(r1);
            const auto *v2 = reinterpret_cast<const Value *>(r2), *v3 = reinterpret_cast<const Value *>(r3);
            for (int i = 0; i < wide; ++i)
                out[i] += (w0 * v0[i] + w1 * v1[i]) + (w2 * v2[i] + w3 * v3[i]);
            for (int i = wide * perValue; i < tw; ++i)
                sums[i] += (w0 * r0[i] + w1 * r1[i]) + (w2 * r2[i] + w3 * r3[i]);
        }
        for (; k < n; ++k) {
            const Float4 *r = rows + size_t(k) * tw;
            const float wk = w[k];
            const auto *v = reinterpret_cast<const Value *>(r);
            for (int i = 0; i < wide; ++i)
                out[i] += wk * v[i];
            for (int i = wide * perValue; i < tw; ++i)
                sums[i] += wk * r[i];
        }
    }

    void filterLine(const Float4 *line, Float4 *out) const
    {
#ifdef RTV_SCALER_AVX
        if (hasAvx())
            return filterLineAvx(line, out);
#endif
        filterLineWith<Float4>(line, out);
    }

    void combineRows(int t, const Float4 *band, int y0, Float4 *sums) const
    {
#ifdef RTV_SCALER_AVX
        if (hasAvx())
            return combineRowsAvx(t, band, y0, sums);
#endif
        combineRowsWith<Float4>(t, band, y0, sums);
    }

#ifdef RTV_SCALER_AVX
    [[gnu::target("avx")]] void filterLineAvx(const Float4 *line, Float4 *out) const
    {
        filterLineWith<Float8>(line, out);
    }

    [[gnu::target("avx")]] void combineRowsAvx(int t, const Float4 *band, int y0, Float4 *sums) const
    {
        combineRowsWith<Float8>(t, band, y0, sums);
    }
#endif

    void writeRow(int t, const Float4 *sums) const
    {
        const int tw = m_target->width();
        const uint depth = m_target->depth();
        const float rowSum = m_rows.sums[t];
        for (int x0 = 0; x0 < tw; x0 += 512) {
            const int n = std::min(512 - (x0 & 511), tw - x0);
            uchar *p = m_target->pixel(x0, t, true);
            int i = x0;
            if (m_alphaWeighted && m_encoder) {
                for (; i + 3 < x0 + n; i += 4, p += 16)
                    writeEncodedMeans(p, sums + i, m_columns.sums.data() + i, rowSum);
            }
            for (; i < x0 + n; ++i, p += 4 * depth) {
                const Float4 s = sums[i];
                WzRgbaF v{s[0], s[1], s[2], s[3]};
                if (m_alphaWeighted)
                    v = windowMean(v, m_columns.sums[i] * rowSum, depth);
                if (m_encoder) {
                    p[0] = m_encoder->encode(v.r);
                    p[1] = m_encoder->encode(v.g);
                    p[2] = m_encoder->encode(v.b);
                    p[3] = capped<uchar>(roundHalfUp(std::max(v.a, 0.0f) * 256.0f), 255.0f);
                } else {
                    writeLinear(p, depth, v);
                }
            }
        }
    }

    // What writeRow makes of four alpha-weighted sums for an 8-bit image, the operations of
    // windowMean done for the four pixels at once: the same values, in a quarter of the steps.
    void writeEncodedMeans(uchar *p, const Float4 *sums, const float *columnSums, float rowSum) const
    {
        // The components across the four pixels.
        const Float4 rg01 = __builtin_shufflevector(sums[0], sums[1], 0, 4, 1, 5);
        const Float4 rg23 = __builtin_shufflevector(sums[2], sums[3], 0, 4, 1, 5);
        const Float4 ba01 = __builtin_shufflevector(sums[0], sums[1], 2, 6, 3, 7);
        const Float4 ba23 = __builtin_shufflevector(sums[2], sums[3], 2, 6, 3, 7);
        const Float4 r = __builtin_shufflevector(rg01, rg23, 0, 1, 4, 5);
        const Float4 g = __builtin_shufflevector(rg01, rg23, 2, 3, 6, 7);
        const Float4 b = __builtin_shufflevector(ba01, ba23, 0, 1, 4, 5);
        const Float4 a = __builtin_shufflevector(ba01, ba23, 2, 3, 6, 7);

        const Float4 zero{0, 0, 0, 0}, one{1, 1, 1, 1};
        const Float4 weightSum = Float4{columnSums[0], columnSums[1], columnSums[2], columnSums[3]} * rowSum;
        const Float4 f = where(weightSum > zero, one / weightSum);
        const Float4 alpha = a * f;
        // A window without weight or without alpha gives transparent black.
        const Int4 kept = (a > zero) & (alpha != zero);
        const Float4 scale = f / alpha;
        const Float4 red = where(kept, atMostOne(where(r > zero, r) * scale));
        const Float4 green = where(kept, atMostOne(where(g > zero, g) * scale));
        const Float4 blue = where(kept, atMostOne(where(b > zero, b) * scale));
        const Float4 opacity = where(kept, atMostOne(alpha));
        const Int4 redLevels = m_encoder->encode(red);
        const Int4 greenLevels = m_encoder->encode(green);
        const Int4 blueLevels = m_encoder->encode(blue);
        // roundHalfUp of the opacity on a scale of 256, capped at 255: the sum is positive, so
        // truncating rounds it down.
        const Int4 rounded = __builtin_convertvector(opacity * 256.0f + 0.5f, Int4);
        const Int4 top{255, 255, 255, 255};
        const Int4 below = rounded < top;
        const Int4 opacityLevels = (below & rounded) | (~below & top);
        for (int k = 0; k < 4; ++k, p += 4) {
            p[0] = uchar(redLevels[k]);
            p[1] = uchar(greenLevels[k]);
            p[2] = uchar(blueLevels[k]);
            p[3] = uchar(opacityLevels[k]);
        }
    }

    // x where the mask is set, else 0.
    static Float4 where(Int4 mask, Float4 x)
    {
        return Float4(mask & Int4(x));
    }
    static Float4 atMostOne(Float4 x)
    {
        const Float4 one{1, 1, 1, 1};
        const Int4 below = x < one;
        return Float4((below & Int4(x)) | (~below & Int4(one)));
    }

    // The alpha-weighted mean of a window's sums, its alpha normalised by the window's weights.
    static WzRgbaF windowMean(WzRgbaF sum, float weightSum, uint depth)
    {
        if (!(sum.a > 0.0f))
            return {0, 0, 0, 0};
        const float f = weightSum > 0.0f ? 1.0f / weightSum : 0.0f;
        const float alpha = sum.a * f;
        if (alpha == 0.0f)
            return {0, 0, 0, 0};
        const float scale = f / alpha;
        WzRgbaF result{std::max(sum.r, 0.0f) * scale, std::max(sum.g, 0.0f) * scale, std::max(sum.b, 0.0f) * scale,
                       std::min(alpha, 1.0f)};
        if (depth != 4) {
            result.r = std::min(result.r, 1.0f);
            result.g = std::min(result.g, 1.0f);
            result.b = std::min(result.b, 1.0f);
        }
        return result;
    }

    WzImage *m_source;
    WzImage *m_target;
    AxisWeights m_columns;
    AxisWeights m_rows;
    bool m_alphaWeighted;
    int m_chunkRows = 1;
    int m_chunkCount = 0;
    const GammaEncoder8 *m_encoder = nullptr;
};

// One worker of a separable scale: takes bands of output rows until none is left.
class SeparableScaleThread : public WzImageThread
{
public:
    SeparableScaleThread(SeparableScale &scale, std::atomic<int> &next)
        : m_scale(scale)
        , m_next(next)
    {
    }

protected:
    void process() override
    {
        m_scale.run(
            m_next, [this] { return isAborted(); }, [this] { ++rowsDone; });
    }

private:
    SeparableScale &m_scale;
    std::atomic<int> &m_next;
};

class FastScaleThread : public WzImageThread
{
protected:
    void process() override
    {
        const qint64 tw = target->width(), th = target->height();
        const qint64 sw = source->width(), sh = source->height();
        const uint targetDepth = target->depth(), sourceDepth = source->depth();
        WzRowBandLock targetBand(target);
        WzRowBandLock sourceBand(source);
        for (int d = firstRow; d <= lastRow && !isAborted(); d += rowStep) {
            // 64-bit products: large images would overflow 32 bits.
            const int sy = int(sh * d / th);
            targetBand.moveTo(d);
            sourceBand.moveTo(sy);
            WzRowCursor out(target, d, true);
            for (int i = 0; i < int(tw); ++i) {
                const int sx = int(i * sw / tw);
                writeDirect(out.at(i), targetDepth, readDirect(source->pixel(sx, sy, false), sourceDepth));
            }
            if (d % 16 == 0)
                trimMemory();
            ++rowsDone;
        }
    }
};

// Common start of the scaling entries: the progress protocol and the work image.
struct ScaleRun
{
    WzImageSPtr work;
    bool resize = false;
    QElapsedTimer timer;
};

// cleared false: the operation writes every pixel of the work image.
bool prepareScale(WzImage &target, int width, int height, int depth, ScaleRun &run, bool cleared = true)
{
    run.resize = width != 0;
    const int tw = run.resize ? width : target.width();
    const int th = run.resize ? height : target.height();
    if (tw <= 0 || th <= 0)
        return false;
    run.work = createWorkImage(target, tw, th, run.resize ? depth : target.depth(), cleared);
    return !run.work.isNull();
}

void startProgress(const WzProgressSPtr &progress, int maximum)
{
    if (!progress)
        return;
    progress->start();
    progress->setLabel(QCoreApplication::translate("WzImage", "Image rescaling..."));
    progress->setMaximum(maximum);
}

bool finishScale(WzImage &target, const WzImageSPtr &source, const WzProgressSPtr &progress, ScaleRun &run,
                 bool completed)
{
    const bool ok = completed && commitWorkImage(target, run.work, run.resize);
    if (ok)
        target.setIccProfile(source->iccProfile());
    if (progress)
        progress->finish();
    return ok;
}

bool isCanceled(const WzProgressSPtr &progress)
{
    return progress && progress->isCanceled();
}

// The filter of scaleImage from the filter setting.
// region: the part of the source to scale, empty for all of it.
SeparableScale factorScale(const WzImageSPtr &source, const WzImageSPtr &target, const QRectF &region = QRectF())
{
    WzResampleKernel kernel = nullptr;
    float support = 0;
    selectResampleFilter(resampleFilterSetting(), kernel, support);
    if (!source->linearTable())
        source->buildLinearTable();
    return SeparableScale(
        source.data(), target.data(),
        factorWeights(kernel, support, source->width(), target->width(), true, region.x(), region.width()),
        factorWeights(kernel, support, source->height(), target->height(), false, region.y(), region.height()), false);
}

bool runSeparableScale(SeparableScale &scale, int jobCount, WzImage *source, WzImage *target,
                       const WzProgressSPtr &progress)
{
    std::atomic<int> next{0};
    WzImageJobs jobs(std::min(jobCount, std::max(1, scale.chunkCount())), target->height(), source, target,
                     [&] { return std::make_unique<SeparableScaleThread>(scale, next); });
    return jobs.run(progress);
}

} // namespace

WzRgbaF WzImage::filteredSample(int x0, int y0, int columns, int rows, const float *columnWeights,
                                const float *rowWeights, bool normaliseByWindow, WzImageRegion *lockedRegion)
{
    if (x0 + columns <= 0 || x0 >= m_width || y0 + rows <= 0 || y0 >= m_height)
        return {};
    float rowTotal = 0;
    for (int k = 0; k < rows; ++k)
        rowTotal += rowWeights[k];
    float windowWeight = 0;
    for (int l = 0; l < columns; ++l)
        windowWeight += rowTotal * columnWeights[l];

    if (x0 < 0) {
        columnWeights -= x0;
        columns += x0;
        x0 = 0;
    }
    columns = std::min(columns, m_width - x0);
    if (y0 < 0) {
        rowWeights -= y0;
        rows += y0;
        y0 = 0;
    }
    rows = std::min(rows, m_height - y0);

    const WzImageRegion region{x0, x0 + columns - 1, y0, y0 + rows - 1};
    if (lockedRegion) {
        moveLockedRegion(*lockedRegion, region);
        *lockedRegion = region;
    } else {
        lockRegion(region.minX, region.minY, region.maxX, region.maxY);
    }

    LinearAccumulator sum;
    for (int k = 0; k < rows; ++k) {
        const float rowWeight = rowWeights[k];
        if (rowWeight == 0.0f)
            continue;
        // Pixel pointers hold within a tile: one run per tile column of the window.
        for (int l = 0; l < columns;) {
            const int x = x0 + l;
            const int run = std::min(columns - l, 512 - (x & 511));
            sum.addRun(pixel(x, y0 + k, false), m_depth, run, columnWeights + l, rowWeight, m_linearTable);
            l += run;
        }
    }
    if (!lockedRegion)
        unlockRegion(region.minX, region.minY, region.maxX, region.maxY);

    WzRgbaF result{0, 0, 0, sum.a};
    if (sum.a > 0.0f)
        result = weightedMean(sum, inverseOrZero(normaliseByWindow ? windowWeight : sum.weightSum));
    result.a = std::min(result.a, 1.0f);
    if (m_depth != 4) {
        result.r = std::min(result.r, 1.0f);
        result.g = std::min(result.g, 1.0f);
        result.b = std::min(result.b, 1.0f);
    }
    return result;
}

WzRgbaF WzImage::weightedSum(int x0, int y0, int columns, int rows, const float *weights)
{
    const int x1 = std::min(x0 + columns, m_width);
    const int y1 = std::min(y0 + rows, m_height);
    LinearAccumulator sum;
    for (int y = std::max(y0, 0); y < y1; ++y) {
        WzRowCursor cursor(this, y, false);
        const float *rowWeights = weights + size_t(y - y0) * columns - x0;
        for (int x = std::max(x0, 0); x < x1; ++x) {
            const uchar *p = cursor.at(x);
            if (rowWeights[x] != 0.0f)
                sum.add(p, m_depth, m_linearTable, rowWeights[x]);
        }
    }
    if (sum.a == 0.0f)
        return {0, 0, 0, 0};
    return weightedMean(sum, inverseOrZero(sum.weightSum));
}

WzRgbaF WzImage::sample(float x, float y, bool normaliseByWindow)
{
    const int e = int(std::ceil(m_support));
    const int n = 2 * e;
    const int cx = int(std::ceil(x)) - e;
    const int cy = int(std::ceil(y)) - e;
    QVarLengthArray<float, 16> columnWeights(n);
    QVarLengthArray<float, 16> rowWeights(n);
    for (int i = 0; i < n; ++i) {
        columnWeights[i] = m_kernel(x - float(cx + i), m_support);
        rowWeights[i] = m_kernel(y - float(cy + i), m_support);
    }
    return filteredSample(cx, cy, n, n, columnWeights.data(), rowWeights.data(), normaliseByWindow, nullptr);
}

bool WzImage::scaled(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height)
{
    return scaled(source, progress, width, height, resampleFilterSetting());
}

bool WzImage::scaled(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height, int filter)
{
    ScaleRun run;
    if (!source || !prepareScale(*this, width, height, source->depth(), run, false))
        return false;
    const int jobCount = imageJobCount();
    startProgress(progress, run.work->height());
    qCDebug(lcImage) << "start scaled, threads " << jobCount;
    run.timer.start();
    WzResampleKernel kernel = nullptr;
    float support = 0;
    selectResampleFilter(filter, kernel, support);
    if (!source->linearTable())
        source->buildLinearTable();
    SeparableScale scale(source.data(), run.work.data(),
                         windowWeights(kernel, support, source->width(), run.work->width()),
                         windowWeights(kernel, support, source->height(), run.work->height()), true);
    const bool completed = runSeparableScale(scale, jobCount, source.data(), run.work.data(), progress);
    qCDebug(lcImage) << "Scaling time " << run.timer.elapsed() << " ms";
    return finishScale(*this, source, progress, run, completed);
}

bool WzImage::fastScaled(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height)
{
    ScaleRun run;
    if (!source || source->width() == 0 || source->height() == 0 || !prepareScale(*this, width, height, depth(), run))
        return false;
    startProgress(progress, run.work->height());
    qCDebug(lcImage) << "Start fast image scaling";
    run.timer.start();
    WzImageJobs jobs(imageJobCount(), run.work->height(), source.data(), run.work.data(),
                     [] { return std::make_unique<FastScaleThread>(); });
    const bool completed = jobs.run(progress);
    qCDebug(lcImage) << "Scaling time " << run.timer.elapsed() << " ms";
    return finishScale(*this, source, progress, run, completed);
}

bool WzImage::scaleImage(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height)
{
    return scaleImage(source, progress, width, height, QRectF());
}

bool WzImage::scaleImage(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height,
                         const QRectF &region)
{
    ScaleRun run;
    if (!source || source->width() == 0 || source->height() == 0 || isCanceled(progress))
        return false;
    if (!prepareScale(*this, width, height, depth(), run, false))
        return false;
    const int jobCount = imageJobCount();
    qCDebug(lcImage) << "start scaleImage";
    startProgress(progress, run.work->height());
    run.timer.start();
    SeparableScale scale = factorScale(source, run.work, region.isValid() ? region : QRectF());
    const bool completed = runSeparableScale(scale, jobCount, source.data(), run.work.data(), progress);
    qCDebug(lcImage) << "Scaling time " << run.timer.elapsed() << " ms "
                     << " Threads: " << jobCount;
    return finishScale(*this, source, progress, run, completed);
}

// The same filter as scaleImage, computed on the calling thread.
bool WzImage::scaledNoThread(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height)
{
    ScaleRun run;
    if (!source || isCanceled(progress) || source->width() == 0 || source->height() == 0)
        return false;
    if (!prepareScale(*this, width, height, depth(), run, false))
        return false;
    const int th = run.work->height();
    qCDebug(lcImage) << "start scaled_nothread";
    if (progress) {
        progress->setLabel(tr("Image rescaling..."));
        progress->setMaximum(th);
        progress->start();
    }
    run.timer.start();
    SeparableScale scale = factorScale(source, run.work);
    std::atomic<int> next{0};
    int counter = 0;
    bool canceled = false;
    scale.run(
        next, [&] { return canceled; },
        [&] {
            ++counter;
            if (progress) {
                progress->setValue(counter);
                canceled = progress->isCanceled();
            }
        });
    qCDebug(lcImage) << "Scaling time " << run.timer.elapsed() << " ms " << counter << " Threads: " << 1;
    return finishScale(*this, source, progress, run, !canceled && counter == th);
}
