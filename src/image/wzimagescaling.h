#pragma once

// Window sizes of the scaling operations of WzImage, along one axis.

// Half width r of the window of `scaled`, which has 2 r + 2 taps: floor(support x source / target)
// when reducing, floor(support) when enlarging.
int scaledWindowRadius(float support, int sourceSize, int targetSize);

// The integer reduction factor of `scaleImage` (at least 1) and its window radius
// floor(support x factor).
int scaleImageFactor(int sourceSize, int targetSize);
int scaleImageRadius(float support, int sourceSize, int targetSize);
