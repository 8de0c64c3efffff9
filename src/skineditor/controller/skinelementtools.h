#pragma once

// The drawing tools of the skin editor's canvas. The values are fixed: the canvas hands
// them to the skin controller, which builds the element kind of the tool. The canvas
// derives from this class, so that they also read as SkinEditor2::ElementTool there.
struct SkinElementTools
{
    enum ElementTool : int {
        ToolSelect = 0,
        ToolRectangle = 1,
        ToolText = 2,
        ToolContainer = 3,
        ToolScrollArea = 4,
        ToolTimer = 5,
        ToolImage = 6,
        ToolButton = 7,
        ToolNodeImage = 8, // no longer built
        ToolCloner = 9,
        ToolSvg = 10,
        ToolExternal = 11,
        ToolHotspotTemplate = 12,
        ToolMarker = 13,
        ToolMap = 14, // no longer built
        ToolVideo = 15,
        ToolSeekbar = 16,
        ToolPdf = 17,
        ToolLottie = 18,
        ToolCode = 19,
    };
};
