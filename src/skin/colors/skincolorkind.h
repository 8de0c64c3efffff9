#pragma once

class SkinElement;

// Which colour property of which element class a collected colour stands for. The
// numbers are those of the category keys under which exposed colours store their kind.
enum SkinColorKind : int {
    ColorMaster = 0, // the colour as a whole, one per group
    RectangleBackground = 1,
    RectangleBackgroundLogic = 2,
    RectangleBorder = 3,
    RectangleBorderLogic = 4,
    TextBackground = 5,
    TextBackgroundLogic = 6,
    TextBorder = 7,
    TextBorderLogic = 8,
    TextText = 9,
    TextTextLogic = 10,
    ScrollareaBackground = 11,
    ScrollareaBackgroundLogic = 12,
    ScrollareaBorder = 13,
    ScrollareaScrollbarsBackground = 14,
    ScrollareaScrollbarsForeground = 15,
    ScrollareaScrollbarsCorner = 16,
    ScrollareaBorderLogic = 17,
    ExternalBackground = 18,
    ExternalBackgroundLogic = 19,
    ExternalBorder = 20,
    ExternalBorderLogic = 21,
    MapBorder = 22, // no map element exists: never collected
    MapBorderLogic = 23,
    MapRadar = 24,
    SeekbarBackground = 25,
    SeekbarBorder = 26,
    SeekbarPlayback = 27,
    SeekbarDownload = 28,
    SeekbarPlayhead = 29,
    SvgFill = 30,
    SvgStroke = 31,
    SvgStopColor = 32,
    SvgFloodColor = 33,
    SvgLightingColor = 34,
};

constexpr int FirstSkinColorKind = RectangleBackground;
constexpr int LastSkinColorKind = SvgLightingColor;

// Whether an element of this class carries colours of the kind (the colour as a whole
// belongs to every element); a missing element has only the colour as a whole.
bool kindAppliesToElement(const SkinElement *element, int kind);
