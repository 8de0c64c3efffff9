#pragma once

#include "base/wzjobbudget.h"
#include "base/wzxmllimits.h"

#include <QtGlobal>

// Every kind of bytes from strangers the program reads, with the bounds its reader keeps: one
// table, whose numbers the readers take their limits from, and which the tests of received files
// draw their entry places from. A reader that weighs what it reads with functions of its own (a
// skin's elements) keeps them beside itself and its numbers here.

// What a picture's reader takes: its bytes (0: as they stream from the file, never whole) and its
// pixels, checked by the header before anything is decoded; or, for a photograph, as many as the
// image memory budget the machine's memory sets holds. What one decode spends in all (job): the
// memory the reader and its libraries hold at once (for a photograph beyond the image memory
// budget, which its pixels may take) and the time. The most of one text of its metadata kept.
struct WzPictureBounds
{
    qint64 maxBytes = 0;
    qint64 maxPixels = 0;
    bool pixelsOfMemoryBudget = false;
    WzJobBounds job{};
    qint64 maxMetadataTextBytes = 64 << 10;
};

// What a JSON document's reader takes: its bytes, and the items of the kind that cost most once
// read (for an animation, the shapes one frame draws, every copy counted).
struct WzJsonBounds
{
    qint64 maxBytes = 0;
    qint64 maxItems = 0;
};

// A skin's raster picture (a file, a drop, an entry of a received skin): a background for a 5K
// screen (5120 × 2880) fits, and a picture decodes into at most 64 MiB.
// Decoded, its pixels at 16 bits a sample and the reader's working memory fit 192 MiB.
inline constexpr WzPictureBounds SkinPictureBounds{.maxBytes = 64 << 20,
                                                   .maxPixels = qint64(4096) * 4096,
                                                   .job = {.maxBytes = qint64(192) << 20, .maxMilliseconds = 20000}};
// A picture a project names for a hotspot, drawn at the hotspot's size and in its tool tip, and the
// preview the cloud service sends of a project: as a skin's picture.
inline constexpr WzPictureBounds HotspotPictureBounds = SkinPictureBounds;
inline constexpr WzPictureBounds CloudPreviewBounds = SkinPictureBounds;
// A photograph of a project: read as it streams, its pixels within the image memory budget (and
// within maxPixels, when one is set); a decode of the largest within five minutes.
inline constexpr WzPictureBounds PhotographBounds{.pixelsOfMemoryBudget = true,
                                                  .job = {.maxBytes = qint64(256) << 20, .maxMilliseconds = 300000}};
// A frame of a camera's live view: far beyond what cameras send, decoded beside the window and
// dropped when it passes a bound.
inline constexpr WzPictureBounds LiveViewFrameBounds{.maxBytes = 64 << 20,
                                                     .maxPixels = qint64(8192) * 6144,
                                                     .job = {.maxBytes = qint64(512) << 20, .maxMilliseconds = 5000}};
// What a file of a capture's watched folder holds, its picture or else all its bytes: read
// within one time, beyond which the file is not known by what it holds.
inline constexpr WzJobBounds ShotContentJob{.maxMilliseconds = 60000};
// A Lottie animation of a skin: far beyond what animations made for a skin hold.
inline constexpr WzJsonBounds LottieJsonBounds{.maxBytes = 16 << 20, .maxItems = 100000};

enum class WzReaderFamily { Xml, Picture, Json };

struct WzReaderKind
{
    const char *name;
    WzReaderFamily family;
    WzXmlLimits xml{};
    WzPictureBounds picture{};
    WzJsonBounds json{};
};

inline constexpr WzReaderKind ReaderKinds[] = {
    {"a reply from outside", WzReaderFamily::Xml, OutsideReplyXmlLimits},
    {"the XMP packet of a photograph", WzReaderFamily::Xml, XmpXmlLimits},
    {"logic on the clipboard", WzReaderFamily::Xml, LogicClipboardXmlLimits},
    {"an output template", WzReaderFamily::Xml, OutputTemplateXmlLimits},
    {"a skin", WzReaderFamily::Xml, SkinXmlLimits},
    {"a project", WzReaderFamily::Xml, ProjectXmlLimits},
    {"a skin's picture", WzReaderFamily::Picture, {}, SkinPictureBounds},
    {"a hotspot's picture", WzReaderFamily::Picture, {}, HotspotPictureBounds},
    {"the preview of a cloud project", WzReaderFamily::Picture, {}, CloudPreviewBounds},
    {"a photograph", WzReaderFamily::Picture, {}, PhotographBounds},
    {"a frame of a camera's live view", WzReaderFamily::Picture, {}, LiveViewFrameBounds},
    {"a Lottie animation", WzReaderFamily::Json, {}, {}, LottieJsonBounds},
};
