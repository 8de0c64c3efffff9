/*
 * Pixel operations on whole images: levels, sharpening, blurs, a circular cover grown from the
 * image's rim, and the average of several images. The windowed filters share one path: OutputImage
 * picks where to write, forEachOutputRow or the UnsharpMaskThread jobs walk the rows under band
 * locks, weightedSum supplies alpha-weighted means in linear light, and commit hands the result
 * over. Levels instead maps stored values through tables straight into the destination, and
 * combineImages goes tile by tile. Operations given a progress object step it per row or tile, and
 * a cancel skips the commit.
 */
#include "image/wzimage.h"
#include "image/wzimagelog.h"
#include "image/wzimagethread.h"
#include "image/wzpixelformat.h"
#include "image/wzrowbandlock.h"
#include "image/wzrowcursor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace WzPixelFormat;

namespace {

// Levels settings come from project files: keep them away from the divisions by zero.
constexpr float kMinLevelsGamma = 0.01f;

// Depth is the bytes per component: 1 and 2 are integers, 4 is float. Callers that pass this test
// may use one pixel stride, 4 x depth, for both images.
bool sameShape(const WzImage &a, const WzImage &b)
{
    return a.width() == b.width() && a.height() == b.height() && a.depth() == b.depth();
}

// Where an operation writes: the destination itself, or a work image that replaces it only when
// the operation completes, so that a cancel (or a destination that is also the source) cannot
// leave a half-processed destination.
class OutputImage
{
public:
    // The destination must not be null: its shape is read here even when no work image is made, so
    // callers test the pointer first.
    OutputImage(WzImage &source, const WzImageSPtr &destination, bool cancelable)
        : m_destination(destination)
    {
        if (cancelable || destination.data() == &source)
            m_work = createWorkImage(*destination, source.width(), source.height(), source.depth());
        m_resize = !sameShape(source, *destination);
    }

    // Without a work image the pixels go straight into the destination, which must then already
    // have the source's shape.
    bool isValid() const { return m_destination && (m_work || !m_resize); }
    WzImage *image() const { return m_work ? m_work.data() : m_destination.data(); }
    // With no work image the result is already in place and there is nothing to hand over.
    // Otherwise m_resize tells commitWorkImage that the destination changes shape.
    bool commit() const { return !m_work || commitWorkImage(*m_destination, m_work, m_resize); }

private:
    WzImageSPtr m_destination;
    WzImageSPtr m_work;
    bool m_resize = false;
};

// Callers wrap the label in QT_TRANSLATE_NOOP, which marks it for the translation tools but leaves
// the text as it is; the lookup happens here, so the context must stay "WzImage" in both places.
void startProgress(const WzProgressSPtr &progress, const char *label, int maximum)
{
    if (!progress)
        return;
    progress->setLabel(QCoreApplication::translate("WzImage", label));
    progress->setValue(0);
    progress->setMaximum(maximum);
    progress->start();
}

// One progress step per row; true when the operation should stop.
bool stepProgress(const WzProgressSPtr &progress)
{
    // A null progress is allowed and never cancels, which is why sharpen and unsharpMaskDirect can
    // ignore the result of forEachOutputRow.
    if (!progress)
        return false;
    progress->increment();
    return progress->isCanceled();
}

void finishProgress(const WzProgressSPtr &progress)
{
    if (progress)
        progress->finish();
}

// n x n Gaussian weights of the blur and the direct unsharp mask, normalised.
std::vector<float> gaussianKernel(float radius, int &size)
{
    // The size is forced to be odd so that one tap sits on the pixel itself. Radius 2 gives 5
    // taps; radius 1.2 gives ceil(2.4) + 1 = 4, raised to 5.
    size = int(std::ceil(2.0f * radius)) + 1;
    if (size % 2 == 0)
        ++size;
    const int half = size / 2;
    // Half the radius as sigma makes the window reach about two sigma each way: radius 2 has sigma
    // 1 and two taps on either side of the centre.
    const float sigma = radius / 2.0f;
    std::vector<float> weights(size_t(size) * size, 0.0f);
    if (!(sigma > 0.0f)) {
        // No blur at all: the centre alone (the formula would divide by zero).
        weights[size_t(half) * size + half] = 1.0f;
        return weights;
    }
    float sum = 0;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            const float dx = float(j - half) / sigma, dy = float(i - half) / sigma;
            const float w = std::exp(-0.5f * (dx * dx + dy * dy)) / (2.0f * std::numbers::pi_v<float> * sigma * sigma);
            weights[size_t(i) * size + j] = w;
            sum += w;
        }
    }
    // The cut-off tails leave the sum short of one, so the weights are divided by what was really
    // added up.
    if (sum > 0.0f) {
        for (float &w : weights)
            w /= sum;
    }
    return weights;
}

// The sharpening rule of both unsharp masks.
WzRgbaF unsharpPixel(WzRgbaF p, const WzRgbaF &blur, float amount, float threshold)
{
    // The threshold is compared with the mean channel difference times amount, so a larger amount
    // also lets more pixels through. With p at 0.5, blur at 0.4 in all channels and amount 2, the
    // test value is 0.2; above the threshold, p becomes 0.5 + 0.1 x 2 = 0.7. Alpha stays that of
    // p.
    const float difference = (std::fabs(blur.g - p.g) + std::fabs(blur.r - p.r) + std::fabs(blur.b - p.b)) / 3.0f;
    if (difference * amount > threshold) {
        p.r += (p.r - blur.r) * amount;
        p.g += (p.g - blur.g) * amount;
        p.b += (p.b - blur.b) * amount;
    }
    return p;
}

// Row loop with band locking on source and output, one linear pixel written per column.
template <typename PixelFn>
bool forEachOutputRow(WzImage &source, WzImage &output, const WzProgressSPtr &progress, PixelFn pixelAt)
{
    // The source band follows the output's row number, so both images need the same height. The
    // bands cover row y alone; a callback whose window reaches other rows must lock those itself.
    WzRowBandLock sourceBand(&source);
    WzRowBandLock outputBand(&output);
    const uint depth = output.depth();
    for (int y = 0; y < output.height(); ++y) {
        sourceBand.moveTo(y);
        outputBand.moveTo(y);
        WzRowCursor out(&output, y, true);
        // Columns run upward from 0, and sharpen depends on it: its callback moves the
        // neighbouring bands when x is 0.
        for (int x = 0; x < output.width(); ++x)
            writeLinear(out.at(x), depth, pixelAt(x, y));
        // Tiles are 512 pixels high, so this trims after the last row of each tile row (511, 1023,
        // ...), when the walk is about to leave those tiles.
        if ((y & 511) == 511)
            source.trimMemory();
        if (stepProgress(progress))
            return false;
    }
    return true;
}

// Splits the blur into a vertical and a horizontal pass: with 9 taps a pixel costs 18 weights
// instead of 81. Each worker has its own row buffer and locks, and reads neighbouring rows of the
// source while others write the target, so the two images must be distinct.
class UnsharpMaskThread : public WzImageThread
{
public:
    UnsharpMaskThread(int kernelLength, const float *kernelWeights, float amount, float threshold)
        : m_kernelLength(kernelLength)
        , m_kernelWeights(kernelWeights)
        , m_amount(amount)
        , m_threshold(threshold)
    {
    }

protected:
    void process() override
    {
        const int width = source->width();
        const int centre = m_kernelLength / 2;
        // Holds the vertical pass of one row. Float depth avoids rounding between the passes, and
        // the kept alpha lets the second pass weigh transparent pixels properly.
        WzImageSPtr row(new WzImage(width, 1, 4, WzRgbaF{}));
        const uint depth = target->depth();
        // The vertical window reaches `centre` rows above and below: keep all of them locked.
        WzImageRegion window;
        WzRowBandLock targetBand(target);
        for (int y = firstRow; y <= lastRow && !isAborted(); y += rowStep) {
            // Clipped to the image: with centre 4, row 1 locks rows 0 to 5.
            const WzImageRegion rows{0, width - 1, std::max(y - centre, 0), std::min(y + centre, source->height() - 1)};
            source->moveLockedRegion(window, rows);
            window = rows;
            targetBand.moveTo(y);
            for (int x = 0; x < width; ++x) {
                // The window may start above the image. weightedSum skips the taps outside and
                // divides by the weights it used, so the blur does not darken at the borders.
                const WzRgbaF v = source->weightedSum(x, y - centre, 1, m_kernelLength, m_kernelWeights);
                writeLinear(row->pixel(x, 0, true), 4, v);
            }
            WzRowCursor in(source, y, false);
            WzRowCursor out(target, y, true);
            for (int x = 0; x < width; ++x) {
                const WzRgbaF blur = row->weightedSum(x - centre, 0, m_kernelLength, 1, m_kernelWeights);
                const WzRgbaF p = readLinear(in.at(x), source->depth(), source->linearTable());
                writeLinear(out.at(x), depth, unsharpPixel(p, blur, m_amount, m_threshold));
            }
            if (y % 16 == 0)
                trimMemory();
            ++rowsDone;
        }
        // Reached after an abort too, so the last window's rows do not stay locked.
        source->moveLockedRegion(window, WzImageRegion{});
    }

private:
    int m_kernelLength;
    // Not owned: points into the vector of unsharpMask, which must outlive the jobs.
    const float *m_kernelWeights;
    float m_amount;
    float m_threshold;
};

// The rim of the circular cover: ring 0 samples the image's edge ellipse, each further ring
// merges pairs of the one before until a ring has fewer than 20 samples.
using Ring = std::vector<WzRgbaF>;

// Builds coarser and coarser copies of the rim so that coverColour can average a long arc with few
// samples. A 100 x 100 image starts with floor(200 x pi) = 628 samples, and the rings end up with
// 628, 314, 158, 80, 40, 20 and 10, where 157 and 79 were padded to even.
std::vector<Ring> rimRings(WzImage &source, double cx, double cy)
{
    std::vector<Ring> rings(1);
    const int count = int(std::floor(double(source.width() + source.height()) * std::numbers::pi));
    rings[0].reserve(count);
    for (int i = 0; i < count; ++i) {
        // Angle 0 is the top centre and angles grow clockwise. The half-pixel inset keeps the
        // samples inside: with cx 50, x runs from floor(0.5) = 0 to floor(99.5) = 99.
        const double a = 2.0 * std::numbers::pi * i / count;
        const int x = int(std::floor(std::sin(a) * (cx - 0.5) + cx));
        const int y = int(std::floor(cy - std::cos(a) * (cy - 0.5)));
        rings[0].push_back(source.pixelLinear(x, y));
    }
    while (rings.back().size() >= 20) {
        // This reference dies with the push_back of the next ring below, which may move the rings
        // in memory.
        Ring &last = rings.back();
        // Repeats the last sample so that the pairing leaves none out.
        if (last.size() % 2 == 1)
            last.push_back(last.back());
        Ring next;
        next.reserve(last.size() / 2);
        for (size_t j = 0; j + 1 < last.size(); j += 2) {
            const WzRgbaF &s0 = last[j];
            const WzRgbaF &s1 = last[j + 1];
            // Lays s1 at half strength over s0. Two opaque samples weigh 0.5 each; if s1 is
            // transparent, s0 passes unchanged, and if s0 is transparent, the colour is that of s1
            // at half its alpha.
            const float w1 = s1.a / 2.0f;
            const float w0 = (1.0f - w1) * s0.a;
            WzRgbaF merged{s1.r * w1 + s0.r * w0, s1.g * w1 + s0.g * w0, s1.b * w1 + s0.b * w0, w0 + w1};
            if (merged.a > 0.0f) {
                merged.r /= merged.a;
                merged.g /= merged.a;
                merged.b /= merged.a;
            }
            next.push_back(merged);
        }
        rings.push_back(std::move(next));
    }
    return rings;
}

// The % operator keeps the sign of the dividend, and ring positions can be negative: -3 with
// modulus 10 becomes 7. The modulus must be above 0.
int positiveModulo(qint64 value, int modulus)
{
    const qint64 m = value % modulus;
    return int(m < 0 ? m + modulus : m);
}

// Averages an arc of the rim around the pixel's direction, wider the nearer the pixel is to the
// centre. u and v are offsets scaled to the half axes, and r, their length, must be below 1. The
// returned alpha is 0; circularCoverBlur sets the real one.
WzRgbaF coverColour(const std::vector<Ring> &rings, double u, double v, double r)
{
    const double theta = std::atan2(v, u);
    const double m = std::pow(1.0 - r, 4.0);
    size_t ringIndex = 0;
    qint64 length = qint64(rings[0].size());
    qint64 n = qint64(std::floor(double(length) * m + 1.0)) * 3;
    // Moves to coarser rings while more than 200 taps are needed. With 628 samples the centre (m =
    // 1) asks for 1887, then 314 on the second ring, and settles on all 158 of the third. At r =
    // 0.5, m is 0.0625 and 120 taps of the first ring do.
    while (n > 200 && ringIndex + 1 < rings.size()) {
        ++ringIndex;
        length = qint64(rings[ringIndex].size());
        n = std::min(qint64(std::floor(double(length) * m + 1.0)) * 3, length);
    }
    const Ring &ring = rings[ringIndex];
    if (length == 0)
        return {};
    const double g = theta / (2.0 * std::numbers::pi) * double(length);
    const double o = std::floor(g);
    const qint64 taps = std::max<qint64>(n, 2);
    // atan2 has its zero at the right, the rings at the top, hence the quarter turn of length / 4.
    // Both run clockwise because y points down. Half the taps are subtracted to centre the arc.
    const int start = positiveModulo((length - taps / 2) + qint64(double(length / 4) + 1.0 + o) + 1, int(length));
    const double halfTaps = double(taps) / 2.0;
    // The weights fall off linearly from 1.1 at the middle of the arc. At the centre of the image
    // the spread is 0 and all taps count alike; near the rim the ends drop to about 0.43.
    const double spread = (2.0 / 3.0) * std::pow(r, 0.25) / halfTaps;
    double red = 0, green = 0, blue = 0, total = 0;
    for (qint64 k = 0; k < taps; ++k) {
        const double w = 1.1 - std::fabs((double(k) + 1.0 - (g - o) - halfTaps) * spread);
        if (w <= 0.0)
            continue;
        const WzRgbaF &sample = ring[size_t(positiveModulo(start + k, int(length)))];
        red += w * sample.r;
        green += w * sample.g;
        blue += w * sample.b;
        total += w;
    }
    if (total <= 0.0)
        return {};
    return {float(red / total), float(green / total), float(blue / total), 0.0f};
}

} // namespace

bool WzImage::levels(const WzImageSPtr &destination, int blackpoint, float gamma, int whitepoint, float neutralRed,
                     float neutralGreen, float neutralBlue)
{
    if (!destination || !sameShape(*this, *destination))
        return false;
    // The tables below are indexed by the stored integer, which float components cannot offer.
    if (m_depth == 4) {
        qCDebug(lcImage) << "levels: float images are not changed";
        return false;
    }
    // These limits keep 256 - blackpoint and whitepoint at 1 or more, as both are divisors in the
    // scale.
    blackpoint = std::clamp(blackpoint, 0, 255);
    whitepoint = std::clamp(whitepoint, 1, 256);
    gamma = std::max(gamma, kMinLevelsGamma);

    const float neutral[3] = {neutralRed, neutralGreen, neutralBlue};
    const float sum = neutralRed + neutralGreen + neutralBlue;
    float multiplier[3] = {1, 1, 1};
    // Scales each channel so that the neutral colour turns grey: 100, 100, 200 gives factors 1.33,
    // 1.33 and 0.67, bringing all three to 133. If all are zero the factors stay at 1.
    if (sum > 0.0f) {
        for (int c = 0; c < 3; ++c)
            multiplier[c] = neutral[c] != 0.0f ? sum / (3.0f * neutral[c]) : 0.0f;
    }
    const float scale = float(256.0f / float(256 - blackpoint)) * float(256.0f / float(whitepoint));
    const float black = float(blackpoint) / 256.0f;
    const float exponent = 1.0f / gamma;

    // One entry per possible component value, so that pow runs per entry and not per pixel. The
    // curve acts on the stored values, not on linear light.
    const int entries = m_depth == 1 ? 256 : 65536;
    const float range = float(entries);
    std::vector<quint16> tables[3];
    for (int c = 0; c < 3; ++c) {
        tables[c].resize(entries);
        for (int i = 0; i < entries; ++i) {
            // Values below the black point are cut to 0 first, since pow of a negative base with a
            // fractional exponent is not a number. For example, 8-bit input 160 with black 64,
            // white 256 and gamma 1 gives (0.625 - 0.25) x 1.333 = 0.5, stored as 128; gamma 2
            // gives 181.
            const float level = std::max((float(i) / range - black) * scale, 0.0f);
            const float value = std::floor(std::pow(level, exponent) * multiplier[c] * range + 0.5f);
            tables[c][i] = quint16(std::clamp(value, 0.0f, range - 1.0f));
        }
    }

    // Each pixel depends on itself only, so the destination may be this image.
    WzRowBandLock sourceBand(this);
    WzRowBandLock destinationBand(destination.data());
    for (int y = 0; y < m_height; ++y) {
        sourceBand.moveTo(y);
        destinationBand.moveTo(y);
        WzRowCursor in(this, y, false);
        WzRowCursor out(destination.data(), y, true);
        for (int x = 0; x < m_width; ++x) {
            const uchar *p = in.at(x);
            uchar *q = out.at(x);
            if (m_depth == 1) {
                q[0] = uchar(tables[0][p[0]]), q[1] = uchar(tables[1][p[1]]), q[2] = uchar(tables[2][p[2]]);
                q[3] = p[3];
            } else {
                auto s = reinterpret_cast<const quint16 *>(p);
                auto d = reinterpret_cast<quint16 *>(q);
                d[0] = tables[0][s[0]], d[1] = tables[1][s[1]], d[2] = tables[2][s[2]];
                d[3] = s[3];
            }
        }
        if ((y & 511) == 511)
            trimMemory();
    }
    return true;
}

bool WzImage::sharpen(const WzImageSPtr &destination, float amount)
{
    if (!destination)
        return false;
    OutputImage output(*this, destination, false);
    if (!output.isValid() || !sameShape(*this, *output.image()))
        return false;
    // Four edges and four corners add up to -amount, and the centre is amount + 1, so the sum is 1
    // and flat areas keep their colour. Amount 1.2 gives -0.2, -0.1 and 2.2.
    const float edge = -amount / 6.0f, corner = -amount / 12.0f;
    float weights[9] = {corner, edge, corner, edge, amount + 1.0f, edge, corner, edge, corner};
    float sum = 0;
    for (float w : weights)
        sum += w;
    if (sum > 0.0f) {
        for (float &w : weights)
            w /= sum;
    }
    // The 3 x 3 window reaches one row above and below: keep those bands locked too.
    WzRowBandLock above(this), below(this);
    forEachOutputRow(*this, *output.image(), {}, [&](int x, int y) {
        // Once per row, before its first window is read. At the top and bottom rows the clamp
        // locks the row itself again.
        if (x == 0) {
            above.moveTo(std::max(y - 1, 0));
            below.moveTo(std::min(y + 1, m_height - 1));
        }
        return weightedSum(x - 1, y - 1, 3, 3, weights);
    });
    return output.commit();
}

bool WzImage::gaussianBlur(const WzImageSPtr &destination, float radius, const WzProgressSPtr &progress)
{
    if (!destination || !sameShape(*this, *destination))
        return false;
    OutputImage output(*this, destination, true);
    if (!output.isValid())
        return false;
    QElapsedTimer timer;
    timer.start();
    startProgress(progress, QT_TRANSLATE_NOOP("WzImage", "Apply gaussian blur"), m_height);
    int size = 0;
    const std::vector<float> weights = gaussianKernel(radius, size);
    const int half = size / 2;
    WzImageRegion locked;
    const bool completed = forEachOutputRow(*this, *output.image(), progress, [&](int x, int y) {
        // Inclusive bounds clipped to the image: size 5 at x = 0 locks columns 0 to 2. The weights
        // are still addressed from the unclipped corner, and weightedSum skips the part outside.
        const WzImageRegion window{std::max(x - half, 0), std::min(x - half + size, m_width) - 1, std::max(y - half, 0),
                                   std::min(y - half + size, m_height) - 1};
        moveLockedRegion(locked, window);
        locked = window;
        return weightedSum(x - half, y - half, size, size, weights.data());
    });
    // Releases the last window, after a cancel as well.
    moveLockedRegion(locked, WzImageRegion{});
    finishProgress(progress);
    qCDebug(lcImage).noquote() << QStringLiteral("Time to GaussianBlur: %1 ms").arg(timer.elapsed());
    return completed && output.commit();
}

bool WzImage::unsharpMask(const WzImageSPtr &destination, float amount, float radius, float threshold)
{
    if (!destination)
        return false;
    OutputImage output(*this, destination, false);
    if (!output.isValid() || !sameShape(*this, *output.image()))
        return false;
    // Ends with an odd length: radius 1 gives 5, lowered to 4, so 5 taps; radius 1.2 gives 6, so 7
    // taps.
    int span = int(std::ceil(2.0f * (radius + 1.0f))) + 1;
    if (span % 2 == 1)
        --span;
    const int length = span + 1;
    const int centre = length / 2;
    std::vector<float> kernel(length);
    float sum = 0;
    for (int i = 0; i < length; ++i) {
        // The bell falls to three sigma at a distance of radius + 1, so sigma is (radius + 1) / 3.
        // gaussianKernel uses radius / 2, so the same radius does not in general give the same
        // blur in unsharpMaskDirect.
        const float d = 3.0f * float(i - centre) / (radius + 1.0f);
        kernel[i] = i == centre ? 1.0f : std::exp(-0.5f * d * d);
        sum += kernel[i];
    }
    if (sum > 0.0f) {
        for (float &w : kernel)
            w /= sum;
    }
    const int jobCount = imageJobCount();
    qCDebug(lcImage) << "start UnsharpMask, threads " << jobCount;
    QElapsedTimer timer;
    timer.start();
    WzImageJobs jobs(jobCount, output.image()->height(), this, output.image(),
                     [&] { return std::make_unique<UnsharpMaskThread>(length, kernel.data(), amount, threshold); });
    const bool completed = jobs.run({});
    qCDebug(lcImage) << "UnsharpMask time " << timer.elapsed() << " ms";
    return completed && output.commit();
}

// Does in one thread, with the full two-dimensional window, what unsharpMask does in two passes.
// The cost per pixel grows with the square of the kernel size.
bool WzImage::unsharpMaskDirect(const WzImageSPtr &destination, float amount, float radius, float threshold)
{
    if (!destination)
        return false;
    OutputImage output(*this, destination, false);
    if (!output.isValid() || !sameShape(*this, *output.image()))
        return false;
    QElapsedTimer timer;
    timer.start();
    int size = 0;
    const std::vector<float> weights = gaussianKernel(radius, size);
    const int half = size / 2;
    WzImageRegion locked;
    forEachOutputRow(*this, *output.image(), {}, [&](int x, int y) {
        const WzImageRegion window{std::max(x - half, 0), std::min(x - half + size, m_width) - 1, std::max(y - half, 0),
                                   std::min(y - half + size, m_height) - 1};
        moveLockedRegion(locked, window);
        locked = window;
        const WzRgbaF blur = weightedSum(x - half, y - half, size, size, weights.data());
        return unsharpPixel(readLinear(pixel(x, y, false), m_depth, m_linearTable), blur, amount, threshold);
    });
    moveLockedRegion(locked, WzImageRegion{});
    qCDebug(lcImage).noquote() << QStringLiteral("Time to UnsharpMask: %1 ms").arg(timer.elapsed());
    return output.commit();
}

bool WzImage::circularCoverBlur(const WzImageSPtr &destination, const WzProgressSPtr &progress)
{
    // Integer halves: width 101 gives 50. A side below 2 pixels gives 0 and is refused, since the
    // offsets are divided by these values.
    const double cx = m_width / 2, cy = m_height / 2;
    if (!destination || cx <= 0 || cy <= 0)
        return false;
    OutputImage output(*this, destination, true);
    if (!output.isValid())
        return false;
    QElapsedTimer timer;
    timer.start();
    startProgress(progress, QT_TRANSLATE_NOOP("WzImage", "Create circular cover"), m_height);
    // Start of the soft edge, about 5 pixels inside the rim. With both halves at 50, inner is 0.9
    // and fade 10, so r = 0.95 gets alpha 0.5.
    const double inner = std::sqrt((std::pow((cy - 5.0) / cy, 2.0) + std::pow((cx - 5.0) / cx, 2.0)) / 2.0);
    const double fade = 1.0 / (1.0 - inner);
    // All colours of the cover come from these rim samples; the inside of the picture does not
    // contribute.
    const std::vector<Ring> rings = rimRings(*this, cx, cy);
    const bool completed = forEachOutputRow(*this, *output.image(), progress, [&](int x, int y) -> WzRgbaF {
        const double u = (x - cx) / cx, v = (y - cy) / cy;
        const double r = std::sqrt(u * u + v * v);
        if (r >= 1.0)
            return {};
        WzRgbaF colour = coverColour(rings, u, v, r);
        colour.a = r < inner ? 1.0f : float(std::clamp(1.0 - (r - inner) * fade, 0.0, 1.0));
        return colour;
    });
    finishProgress(progress);
    qCDebug(lcImage).noquote() << QStringLiteral("Time to Circle Patch Blur: %1 ms").arg(timer.elapsed());
    return completed && output.commit();
}

bool WzImage::combineImages(const QList<WzImageSPtr> &sources, const WzProgressSPtr &progress)
{
    if (sources.isEmpty()) {
        qCDebug(lcImage) << "Combine Images:No source images!";
        return false;
    }
    const WzImageSPtr &first = sources.first();
    // The first round compares the first image with itself, so its null test comes before it is
    // dereferenced.
    for (const WzImageSPtr &source : sources) {
        if (!source || !sameShape(*source, *first)) {
            qCDebug(lcImage) << "Combine Images:Source sizes don't match!";
            return false;
        }
    }
    // An image without a width takes the shape of the sources; one that has pixels must already
    // match them.
    const bool empty = m_width == 0;
    if (!empty && !sameShape(*this, *first)) {
        qCDebug(lcImage) << "Combine Images: Output image doesn't match source size!";
        return false;
    }
    // The sources may include this image: merge into a work image and take it over at the end.
    const WzImageSPtr work = createWorkImage(*this, first->width(), first->height(), first->depth());
    if (!work)
        return false;
    QElapsedTimer timer;
    timer.start();
    startProgress(progress, QT_TRANSLATE_NOOP("WzImage", "Merging images..."), work->tilesDown() * work->tilesAcross());
    const int count = int(sources.size());
    const uint depth = work->depth();
    // Running sums for one tile, 4 MiB of floats. They are not cleared between tiles because the
    // first source overwrites them.
    std::vector<float> accumulator(size_t(512) * 512 * 4, 0.0f);
    bool canceled = false;
    for (int y0 = 0; y0 < work->height() && !canceled; y0 += 512) {
        for (int x0 = 0; x0 < work->width() && !canceled; x0 += 512) {
            work->lockTile(x0, y0);
            // The work tile is already locked here, so the cancel path has to unlock it before
            // leaving.
            if (stepProgress(progress)) {
                work->unlockTile(x0, y0);
                canceled = true;
                break;
            }
            const int columns = std::min(512, work->width() - x0);
            const int rows = std::min(512, work->height() - y0);
            for (int j = 0; j < count; ++j) {
                WzImage *source = sources.at(j).data();
                source->lockTile(x0, y0);
                for (int l = 0; l < rows; ++l) {
                    const uchar *in = source->pixel(x0, y0 + l, false);
                    // The last source adds its values and writes the mean directly, without
                    // storing the sum. Reds of 0.2, 0.4 and 0.9 leave 0.2, then 0.6 in the
                    // accumulator, and 1.5 / 3 = 0.5 is written. A single source is both first and
                    // last and passes straight through. Alpha is averaged like the colours and
                    // does not weigh them.
                    uchar *out = j == count - 1 ? work->pixel(x0, y0 + l, true) : nullptr;
                    float *acc = accumulator.data() + size_t(l) * 512 * 4;
                    for (int m = 0; m < columns; ++m, in += 4 * depth, acc += 4) {
                        WzRgbaF sum = readLinear(in, depth, source->linearTable());
                        if (j > 0)
                            sum = {sum.r + acc[0], sum.g + acc[1], sum.b + acc[2], sum.a + acc[3]};
                        if (j < count - 1) {
                            acc[0] = sum.r, acc[1] = sum.g, acc[2] = sum.b, acc[3] = sum.a;
                        } else {
                            writeLinear(out + size_t(m) * 4 * depth, depth,
                                        {sum.r / count, sum.g / count, sum.b / count, sum.a / count});
                        }
                    }
                }
                source->unlockTile(x0, y0);
            }
            work->unlockTile(x0, y0);
            trimMemory();
        }
    }
    qCDebug(lcImage) << "Combine time " << timer.elapsed() << " ms";
    finishProgress(progress);
    // After a cancel the work image is dropped and this image keeps its former pixels.
    return !canceled && commitWorkImage(*this, work, empty);
}
