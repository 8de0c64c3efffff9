#pragma once

#include <cmath>

// The canvas's editing mode, held by the image frame and read by the canvas on every event.
enum ViewerMode : int {
    ViewerModeNone = 0,
    ViewerModeCrop = 1,
    ViewerModeDewobble = 2,
    ViewerModeIndividual = 3,
    ViewerModeMasks = 4,
    ViewerModePointHotspots = 5,
    ViewerModePolyHotspots = 6,
};

// The dewobble adjustment being edited.
enum DewobbleType : int {
    DewobbleNone = 0,
    DewobbleMajorAxis = 1,
    DewobbleMinorAxis = 2,
    DewobbleRowOffset = 3,
};

enum DisplayMode : int {
    DisplayNormal = 0,
    DisplayHighlights = 1,
};

// The object viewer's tool.
enum ObjectViewerTool : int {
    NoTool = 0,
    CropTool = 1,
    LevelsTool = 2,
    SharpenTool = 3,
    MasksTool = 4,
    TransformationTool = 5,
    PointHotspotTool = 6,
    PolygonHotspotTool = 7,
};

// Nearest integer, halves away from zero.
inline int roundToInt(double v)
{
    return v >= 0 ? int(std::trunc(v + 0.5)) : int(std::trunc(v - 0.5));
}
