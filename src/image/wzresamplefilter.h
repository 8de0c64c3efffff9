#pragma once

#include <QStringList>

// A resampling kernel: weight of a source pixel at distance x; most kernels ignore the support.
using WzResampleKernel = float (*)(float x, float support);

// The filter number used when the setting "image/filter" is absent.
inline constexpr int kDefaultResampleFilter = 12;

// Picks kernel and support radius for a filter number (1..16); any other number gives the cubic B-spline.
void selectResampleFilter(int number, WzResampleKernel &kernel, float &support);

// The filter number stored in the setting "image/filter" (default 12).
int resampleFilterSetting();

// Labels of filters 1..16, in number order, for the settings dialog (number = index + 1).
QStringList resampleFilterLabels();

// Bessel function of the first kind, order one, to single precision.
float besselJ1(float x);
