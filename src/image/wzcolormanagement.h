#pragma once

#include <QByteArray>

class QWidget;

// The colour that the levels operation maps to grey; (1, 1, 1) is neutral.
struct WzNeutralColor
{
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
};

// White balance of the levels panel: temperature > 0 is warmer, tint moves along green/magenta.
WzNeutralColor neutralColorFromTemperatureTint(float temperature, float tint);
// The inverse; the temperature keeps its value on entry when red or blue is 0.
void temperatureTintFromNeutralColor(const WzNeutralColor &neutral, float &temperature, float &tint);

// The ICC profile of the screen that shows the widget: empty (sRGB) for every screen.
QByteArray displayColorProfile(QWidget *widget);

// Adobe RGB (1998), built from its published primaries, white point and gamma.
QByteArray adobeRgbProfile();

// Little CMS helpers for code that runs its own transforms (handles as lcms2's void pointers).
// Opens a profile from its bytes, or the built-in sRGB profile for empty bytes; null on failure.
void *openIccProfile(const QByteArray &profile);
// The profile's serialised bytes; empty on failure.
QByteArray savedIccProfile(void *profile);
// The lcms2 pixel format of four components at the image depth (1, 2 or 4 bytes).
unsigned iccPixelFormat(int depth);
