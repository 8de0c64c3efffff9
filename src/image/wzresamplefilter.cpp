/*
 * Supplies the weighting functions for image resampling and picks one by number. The table ties
 * each number to a label, a kernel and a support radius; selectResampleFilter hands out the last
 * two, and the caller passes the support back to the kernel with each distance. Kernel weights are
 * not normalised here: the Hanning kernel, for instance, is a bare window with weight 1 at its
 * centre.
 */
#include "image/wzresamplefilter.h"

#include <QSettings>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float sinc(float t)
{
    // The limit at zero, where the formula below would divide 0 by 0.
    if (t == 0.0f)
        return 1.0f;
    const float a = kPi * t;
    return std::sin(a) / a;
}

float blackmanWindow(float t)
{
    if (std::fabs(t) > 1.0f)
        return 0.0f;
    return 0.42f + 0.5f * std::cos(kPi * t) + 0.08f * std::cos(2.0f * kPi * t);
}

float boxKernel(float x, float)
{
    // Half open, so a pixel exactly halfway between two neighbours counts once: -0.5 is in, 0.5 is
    // out.
    return (x >= -0.5f && x < 0.5f) ? 1.0f : 0.0f;
}

float triangleKernel(float x, float)
{
    x = std::fabs(x);
    return x < 1.0f ? 1.0f - x : 0.0f;
}

float hermiteKernel(float x, float)
{
    x = std::fabs(x);
    return x < 1.0f ? (2.0f * x - 3.0f) * x * x + 1.0f : 0.0f;
}

float hanningKernel(float x, float)
{
    return std::fabs(x) <= 1.0f ? 0.5f + 0.5f * std::cos(kPi * x) : 0.0f;
}

float hammingKernel(float x, float)
{
    return std::fabs(x) <= 1.0f ? 0.54f + 0.46f * std::cos(kPi * x) : 0.0f;
}

float blackmanKernel(float x, float)
{
    return blackmanWindow(x);
}

// The Gaussians are not cut at their support: the support only sizes the window.
float gaussianBlurryKernel(float x, float)
{
    return std::exp(-2.0f * x * x) * std::sqrt(2.0f / kPi);
}

float gaussianSharpKernel(float x, float)
{
    return std::exp(-4.0f * x * x) / std::sqrt(2.0f * kPi);
}

float quadraticKernel(float x, float)
{
    x = std::fabs(x);
    // The two pieces meet at 0.5, where both give 0.5; the outer one falls to 0 at 1.5.
    if (x < 0.5f)
        return 0.75f - x * x;
    if (x < 1.5f) {
        const float t = x - 1.5f;
        return 0.5f * t * t;
    }
    return 0.0f;
}

// Smooths even without scaling: the centre weighs 4/6 and each neighbour at distance 1 weighs 1/6,
// so a pixel never keeps its exact value.
float cubicBSplineKernel(float x, float)
{
    x = std::fabs(x);
    if (x < 1.0f)
        return (4.0f - 6.0f * x * x + 3.0f * x * x * x) / 6.0f;
    if (x < 2.0f) {
        const float t = 2.0f - x;
        return t * t * t / 6.0f;
    }
    return 0.0f;
}

// Weighs 1 at distance 0 and 0 at distances 1 and 2, so samples on the grid stay exact. Between 1
// and 2 it is negative (-0.0625 at 1.5), so results can overshoot the source range and need
// clamping when stored.
float catmullRomKernel(float x, float)
{
    x = std::fabs(x);
    if (x < 1.0f)
        return (3.0f * x * x * x - 5.0f * x * x + 2.0f) / 2.0f;
    if (x < 2.0f)
        return (-x * x * x + 5.0f * x * x - 8.0f * x + 4.0f) / 2.0f;
    return 0.0f;
}

// Mitchell-Netravali with B = C = 1/3.
float mitchellKernel(float x, float)
{
    x = std::fabs(x);
    if (x < 1.0f)
        return (7.0f / 6.0f) * x * x * x - 2.0f * x * x + 8.0f / 9.0f;
    if (x < 2.0f)
        return -(7.0f / 18.0f) * x * x * x + 2.0f * x * x - (10.0f / 3.0f) * x + 16.0f / 9.0f;
    return 0.0f;
}

float lanczos2Kernel(float x, float)
{
    return std::fabs(x) < 2.0f ? sinc(x) * sinc(x / 2.0f) : 0.0f;
}

float lanczos3Kernel(float x, float)
{
    return std::fabs(x) < 3.0f ? sinc(x) * sinc(x / 3.0f) : 0.0f;
}

float blackmanBesselKernel(float x, float support)
{
    // At zero J1(pi x) / (2x) tends to pi / 4, which replaces the 0 / 0.
    const float bessel = x == 0.0f ? kPi / 4.0f : besselJ1(kPi * x) / (2.0f * x);
    // Dividing by the support stretches the window so that it ends exactly at the support radius;
    // a support of 0 is not allowed.
    return bessel * blackmanWindow(x / support);
}

float blackmanSincKernel(float x, float support)
{
    return sinc(x) * blackmanWindow(x / support);
}

struct FilterEntry
{
    const char *label;
    WzResampleKernel kernel;
    float support;
};

// The position is the filter number minus 1, and that number is what the setting stores. Append
// new filters at the end: reordering would change the meaning of saved settings and of the fixed
// fallback index 9.
constexpr FilterEntry kFilters[] = {
    {"Box", boxKernel, 0.5f},
    {"Triangle", triangleKernel, 1.0f},
    {"Hermite", hermiteKernel, 1.0f},
    {"Hanning", hanningKernel, 1.0f},
    {"Hamming", hammingKernel, 1.0f},
    {"Blackman", blackmanKernel, 1.0f},
    {"Gaussian Blurry", gaussianBlurryKernel, 1.25f},
    {"Gaussian Sharp", gaussianSharpKernel, 1.0f},
    {"Quadardic", quadraticKernel, 1.5f},
    {"Cubic", cubicBSplineKernel, 2.0f},
    {"Catmull-Rom", catmullRomKernel, 2.0f},
    {"Mitchell", mitchellKernel, 2.0f},
    {"Lanczos2", lanczos2Kernel, 2.0f},
    {"Lanczos3", lanczos3Kernel, 3.0f},
    {"Blackman/Bessel", blackmanBesselKernel, 3.2383f},
    {"Blackman/sinc", blackmanSincKernel, 4.0f},
};
constexpr int kFilterCount = int(std::size(kFilters));

} // namespace

void selectResampleFilter(int number, WzResampleKernel &kernel, float &support)
{
    const FilterEntry &entry = (number >= 1 && number <= kFilterCount) ? kFilters[number - 1] : kFilters[9];
    kernel = entry.kernel;
    support = entry.support;
}

int resampleFilterSetting()
{
    // Text that is not a number becomes 0, which selectResampleFilter answers with its fallback.
    return QSettings().value(QStringLiteral("image/filter"), kDefaultResampleFilter).toInt();
}

QStringList resampleFilterLabels()
{
    QStringList labels;
    for (const FilterEntry &entry : kFilters)
        labels << QString::fromLatin1(entry.label);
    return labels;
}

// Rational approximation below 8, asymptotic form beyond (accurate to single precision).
float besselJ1(float xf)
{
    const double x = xf;
    // The function is odd: the far branch works on the absolute value and restores the sign at the
    // end, while the near branch gets it from the factor x.
    const double ax = std::fabs(x);
    if (ax < 8.0) {
        const double y = x * x;
        const double num =
            x
            * (72362614232.0
               + y * (-7895059235.0 + y * (242396853.1 + y * (-2972611.439 + y * (15704.48260 + y * (-30.16036606))))));
        const double den =
            144725228442.0 + y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y))));
        return float(num / den);
    }
    const double z = 8.0 / ax;
    const double y = z * z;
    const double xx = ax - 2.356194491;
    const double p = 1.0 + y * (0.183105e-2 + y * (-0.3516396496e-4 + y * (0.2457520174e-5 + y * (-0.240337019e-6))));
    const double q =
        0.04687499995 + y * (-0.2002690873e-3 + y * (0.8449199096e-5 + y * (-0.88228987e-6 + y * 0.105787412e-6)));
    const double result = std::sqrt(0.636619772 / ax) * (std::cos(xx) * p - z * std::sin(xx) * q);
    return float(x < 0.0 ? -result : result);
}
