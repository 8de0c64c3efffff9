#include "image/wzimagescaling.h"

#include "image/wzimage.h"
#include "image/wzimagethread.h"
#include "image/wzpixelformat.h"
#include "image/wzrowbandlock.h"
#include "image/wzrowcursor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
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
        case 1: addPixel<1>(p, table, w); break;
        case 2: addPixel<2>(p, table, w); break;
        default: addPixel<4>(p, table, w); break;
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
        case 1: addRun<1>(p, count, columnWeights, rowWeight, table); break;
        case 2: addRun<2>(p, count, columnWeights, rowWeight, table); break;
        default: addRun<4>(p, count, columnWeights, rowWeight, table); break;
        }
    }
};

// The alpha-weighted mean as a colour; f normalises the alpha sum.
WzRgbaF weightedMean(const LinearAccumulator &sum, float f)
{
    const float alpha = sum.a * f;
    if (alpha == 0.0f) // also when the divisor was not above 0
        return {0, 0, 0, alpha};
    return {std::max(sum.r, 0.0f) * f / alpha, std::max(sum.g, 0.0f) * f / alpha,
            std::max(sum.b, 0.0f) * f / alpha, alpha};
}

float inverseOrZero(float divisor)
{
    return divisor > 0.0f ? 1.0f / divisor : 0.0f;
}

// Weights of one output row or column of the separable passes: the source span a..b with
// its normalised weights, zero weights trimmed from both ends.
struct SeparableSpan
{
    int first = 0;
    int last = -1;
    std::vector<float> weights; // weights[j - first]
};

SeparableSpan separableSpan(WzResampleKernel kernel, float support, float centre, int radius, int factor,
                            int sourceSize, bool floorStart)
{
    SeparableSpan span;
    const float lowEdge = centre - float(radius);
    span.first = std::max(0, int(floorStart ? std::floor(lowEdge) : std::ceil(lowEdge)));
    span.last = std::min(sourceSize - 1, int(std::ceil(centre + float(radius))));
    if (span.last < span.first)
        return span;
    std::vector<float> weights(span.last - span.first + 1);
    float sum = 0;
    for (int j = span.first; j <= span.last; ++j) {
        weights[j - span.first] = kernel((float(j) - (centre - 0.5f)) / float(factor), support);
        sum += weights[j - span.first];
    }
    if (sum > 0.0f) {
        const float scale = 1.0f / sum;
        for (float &w : weights)
            w *= scale;
    }
    int begin = 0;
    int end = int(weights.size());
    while (begin < end && weights[begin] == 0.0f)
        ++begin;
    while (end > begin && weights[end - 1] == 0.0f)
        --end;
    span.weights.assign(weights.begin() + begin, weights.begin() + end);
    span.last = span.first + end - 1;
    span.first += begin;
    return span;
}

// The two passes shared by scaleImage and scaledNoThread: vertical into the float image
// `between` (source width x target height), then horizontal into the target. No alpha
// weighting: every component is filtered alike.
class SeparableScaler
{
public:
    SeparableScaler(WzImage *source, WzImage *between, WzImage *target, WzResampleKernel kernel, float support)
        : m_source(source), m_between(between), m_target(target), m_kernel(kernel), m_support(support),
          m_factorX(scaleImageFactor(source->width(), target->width())),
          m_factorY(scaleImageFactor(source->height(), target->height())),
          m_radiusX(scaleImageRadius(support, source->width(), target->width())),
          m_radiusY(scaleImageRadius(support, source->height(), target->height())),
          m_sums(size_t(source->width()) * 4)
    {
    }

    // Target row h of the intermediate image from the source rows around it.
    void verticalRow(int h)
    {
        const int sw = m_source->width();
        const float centre = (float(h) + 0.5f) * float(m_source->height()) / float(m_target->height());
        const SeparableSpan span = separableSpan(m_kernel, m_support, centre, m_radiusY, m_factorY,
                                                 m_source->height(), false);
        const uint depth = m_source->depth();
        const float *table = m_source->linearTable();
        const float alphaScale = depth == 1 ? 1.0f / 256.0f : 1.0f / 65536.0f;
        for (int n0 = 0; n0 < sw; n0 += 512) {
            const int n1 = std::min(sw, n0 + 512);
            std::fill(m_sums.begin() + 4 * n0, m_sums.begin() + 4 * n1, 0.0f);
            if (span.last >= span.first)
                m_source->lockRegion(n0, span.first, n1 - 1, span.last);
            for (int j = span.first; j <= span.last; ++j) {
                const float w = span.weights[j - span.first];
                const uchar *p = m_source->pixel(n0, j, false);
                float *sum = m_sums.data() + 4 * n0;
                for (int n = n0; n < n1; ++n, p += 4 * depth, sum += 4) {
                    switch (depth) {
                    case 1:
                        sum[0] += w * table[p[0]], sum[1] += w * table[p[1]], sum[2] += w * table[p[2]];
                        sum[3] += w * p[3] * alphaScale;
                        break;
                    case 2: {
                        auto c = reinterpret_cast<const quint16 *>(p);
                        sum[0] += w * table[c[0]], sum[1] += w * table[c[1]], sum[2] += w * table[c[2]];
                        sum[3] += w * c[3] * alphaScale;
                        break;
                    }
                    default: {
                        auto c = reinterpret_cast<const float *>(p);
                        for (int i = 0; i < 4; ++i)
                            sum[i] += w * c[i];
                    }
                    }
                }
            }
            if (span.last >= span.first)
                m_source->unlockRegion(n0, span.first, n1 - 1, span.last);
            m_between->lockTile(n0, h);
            std::memcpy(m_between->pixel(n0, h, true), m_sums.data() + 4 * n0, size_t(n1 - n0) * 16);
            m_between->unlockTile(n0, h);
            m_source->trimMemory();
        }
    }

    // Target column i for the rows first, first + step, ... up to last.
    void horizontalColumn(int i, int first, int last, int step)
    {
        const float centre = (float(i) + 0.5f) * float(m_source->width()) / float(m_target->width());
        const SeparableSpan span = separableSpan(m_kernel, m_support, centre, m_radiusX, m_factorX,
                                                 m_source->width(), true);
        const uint depth = m_target->depth();
        int lockedBand = -1;
        for (int w = first; w <= last; w += step) {
            if ((w >> 9) != lockedBand) {
                unlockColumnBand(i, span, lockedBand);
                lockedBand = w >> 9;
                m_target->lockTile(i, w);
                if (span.last >= span.first)
                    m_between->lockRegion(span.first, w, span.last, w);
            }
            float sum[4] = {0, 0, 0, 0};
            const float *p = nullptr;
            for (int k = span.first; k <= span.last; ++k) {
                p = (!p || (k & 511) == 0) ? reinterpret_cast<const float *>(m_between->pixel(k, w, false)) : p + 4;
                const float weight = span.weights[k - span.first];
                for (int c = 0; c < 4; ++c)
                    sum[c] += weight * p[c];
            }
            writeLinear(m_target->pixel(i, w, true), depth, {sum[0], sum[1], sum[2], sum[3]});
            if (w % 16 == 0)
                m_target->trimMemory();
        }
        unlockColumnBand(i, span, lockedBand);
    }

private:
    void unlockColumnBand(int i, const SeparableSpan &span, int band)
    {
        if (band < 0)
            return;
        m_target->unlockTile(i, band << 9);
        if (span.last >= span.first)
            m_between->unlockRegion(span.first, band << 9, span.last, band << 9);
    }

    WzImage *m_source;
    WzImage *m_between;
    WzImage *m_target;
    WzResampleKernel m_kernel;
    float m_support;
    int m_factorX, m_factorY;
    int m_radiusX, m_radiusY;
    std::vector<float> m_sums;
};

class ScaleThread : public WzImageThread
{
public:
    WzImageRegion lockedRegion;

protected:
    void process() override
    {
        const int tw = target->width(), th = target->height();
        const int sw = source->width(), sh = source->height();
        const int ox = scaledWindowRadius(support, sw, tw);
        const int oy = scaledWindowRadius(support, sh, th);
        const int nx = 2 * ox + 2, ny = 2 * oy + 2;
        const float fx = std::min(1.0f, float(tw) / float(sw));
        const float fy = std::min(1.0f, float(th) / float(sh));

        // Column weights once per job; the sub-pixel phase changes per column only.
        std::vector<float> columnWeights(size_t(tw) * nx);
        std::vector<int> columnStart(tw);
        for (int i = 0; i < tw; ++i) {
            const float u = float(i) * float(sw) / float(tw);
            columnStart[i] = int(std::ceil(u - float(ox)));
            for (int j = 0; j < nx; ++j) {
                const float v = std::ceil(float(j) + u - float(ox));
                columnWeights[size_t(i) * nx + j] = kernel((v - u - 0.5f) * fx, support);
            }
        }
        std::vector<float> rowWeights(ny);
        const uint depth = target->depth();
        for (int t = firstRow; t <= lastRow && !isAborted(); t += rowStep) {
            target->lockRow(t);
            const float u = float(t) * float(sh) / float(th);
            const int rowStart = int(std::ceil(u - float(oy)));
            for (int k = 0; k < ny; ++k) {
                const float v = std::ceil(float(k) + u - float(oy));
                rowWeights[k] = kernel((v - u - 0.5f) * fy, support);
            }
            WzRowCursor out(target, t, true);
            for (int i = 0; i < tw; ++i) {
                const WzRgbaF value = source->filteredSample(columnStart[i], rowStart, nx, ny,
                                                             &columnWeights[size_t(i) * nx], rowWeights.data(),
                                                             false, &lockedRegion);
                writeLinear(out.at(i), depth, value);
            }
            trimMemory();
            target->unlockRow(t);
            ++rowsDone;
        }
        source->moveLockedRegion(lockedRegion, WzImageRegion{});
        lockedRegion = WzImageRegion{};
    }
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

class ScaleImageThread : public WzImageThread
{
public:
    explicit ScaleImageThread(WzImageSPtr between) : m_between(std::move(between)) {}

protected:
    void process() override
    {
        SeparableScaler scaler(source, m_between.data(), target, kernel, support);
        for (int h = firstRow; h <= lastRow && !isAborted(); h += rowStep) {
            scaler.verticalRow(h);
            trimMemory();
            ++rowsDone;
        }
        // Each job reads back only the intermediate rows it wrote itself.
        for (int i = 0; i < target->width() && !isAborted(); ++i) {
            scaler.horizontalColumn(i, firstRow, lastRow, rowStep);
            trimMemory();
            ++rowsDone;
        }
    }

private:
    WzImageSPtr m_between;
};

// Common start of the scaling entries: the progress protocol and the work image.
struct ScaleRun
{
    WzImageSPtr work;
    bool resize = false;
    QElapsedTimer timer;
};

bool prepareScale(WzImage &target, int width, int height, int depth, ScaleRun &run)
{
    run.resize = width != 0;
    const int tw = run.resize ? width : target.width();
    const int th = run.resize ? height : target.height();
    if (tw <= 0 || th <= 0)
        return false;
    run.work = createWorkImage(target, tw, th, run.resize ? depth : target.depth());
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

// The float image between the passes: tiled when source or target is.
WzImageSPtr createIntermediate(const WzImage &source, const WzImage &target, int height)
{
    const WzImage &kind = source.inherits("WzTiledImage") ? source : target;
    // Left uncleared: the first pass writes every pixel, in parallel.
    return createWorkImage(kind, source.width(), height, 4, false);
}

bool isCanceled(const WzProgressSPtr &progress)
{
    return progress && progress->isCanceled();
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
    ScaleRun run;
    if (!source || !prepareScale(*this, width, height, source->depth(), run))
        return false;
    const int jobCount = imageJobCount();
    startProgress(progress, run.work->height());
    qDebug() << "start scaled, threads " << jobCount;
    run.timer.start();
    WzImageJobs jobs(jobCount, run.work->height(), source.data(), run.work.data(),
                     [] { return std::make_unique<ScaleThread>(); });
    const bool completed = jobs.run(progress);
    qDebug() << "Scaling time " << run.timer.elapsed() << " ms";
    return finishScale(*this, source, progress, run, completed);
}

bool WzImage::scaledToSize(const WzImageSPtr &source, const WzProgressSPtr &progress, const QSize &size)
{
    return scaled(source, progress, size.width(), size.height());
}

bool WzImage::fastScaled(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height)
{
    ScaleRun run;
    if (!source || source->width() == 0 || source->height() == 0 || !prepareScale(*this, width, height, depth(), run))
        return false;
    startProgress(progress, run.work->height());
    qDebug() << "Start fast image scaling";
    run.timer.start();
    WzImageJobs jobs(imageJobCount(), run.work->height(), source.data(), run.work.data(),
                     [] { return std::make_unique<FastScaleThread>(); });
    const bool completed = jobs.run(progress);
    qDebug() << "Scaling time " << run.timer.elapsed() << " ms";
    return finishScale(*this, source, progress, run, completed);
}

bool WzImage::scaleImage(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height)
{
    ScaleRun run;
    if (!source || source->width() == 0 || source->height() == 0 || isCanceled(progress))
        return false;
    if (!prepareScale(*this, width, height, depth(), run))
        return false;
    const int tw = run.work->width(), th = run.work->height();
    const int jobCount = imageJobCount();
    qDebug() << "start scaleImage";
    // Every job also counts each target column once in its second pass.
    startProgress(progress, th + jobCount * tw);
    if (!source->linearTable())
        source->buildLinearTable();
    const WzImageSPtr between = createIntermediate(*source, *run.work, th);
    if (!between) {
        if (progress)
            progress->finish();
        return false;
    }
    run.timer.start();
    WzImageJobs jobs(jobCount, th, source.data(), run.work.data(),
                     [&between] { return std::make_unique<ScaleImageThread>(between); });
    const bool completed = jobs.run(progress);
    qDebug() << "Scaling time " << run.timer.elapsed() << " ms " << " Threads: " << jobCount;
    return finishScale(*this, source, progress, run, completed);
}

bool WzImage::scaledNoThread(const WzImageSPtr &source, const WzProgressSPtr &progress, int width, int height)
{
    ScaleRun run;
    if (!source || isCanceled(progress) || source->width() == 0 || source->height() == 0)
        return false;
    if (!prepareScale(*this, width, height, depth(), run))
        return false;
    const int tw = run.work->width(), th = run.work->height();
    qDebug() << "start scaled_nothread";
    const WzImageSPtr between = createIntermediate(*source, *run.work, th);
    if (!between)
        return false;
    WzResampleKernel kernel = nullptr;
    float support = 0;
    selectResampleFilter(resampleFilterSetting(), kernel, support);
    if (!source->linearTable())
        source->buildLinearTable();
    if (progress) {
        progress->setLabel(tr("Image rescaling..."));
        progress->setMaximum(tw + th);
        progress->start();
    }
    run.timer.start();
    SeparableScaler scaler(source.data(), between.data(), run.work.data(), kernel, support);
    int counter = 0;
    bool canceled = false;
    const auto advance = [&] {
        run.work->trimMemory();
        ++counter;
        if (progress) {
            progress->setValue(counter);
            canceled = progress->isCanceled();
        }
    };
    for (int h = 0; h < th && !canceled; ++h) {
        scaler.verticalRow(h);
        advance();
    }
    for (int i = 0; i < tw && !canceled; ++i) {
        scaler.horizontalColumn(i, 0, th - 1, 1);
        advance();
    }
    qDebug() << "Scaling time " << run.timer.elapsed() << " ms " << counter << " Threads: " << 1;
    return finishScale(*this, source, progress, run, !canceled);
}
