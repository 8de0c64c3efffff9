#pragma once

#include "base/wzfilegate.h"

#include <QString>

// What a media field of a skin takes.
enum class WzMediaKind {
    Video,   // a local video's file
    Picture, // a video's poster
    Pdf,     // a PDF element's document
};

// Whether the file's first bytes are those of the kind: a video container (MP4 and QuickTime,
// WebM and Matroska, Ogg, AVI, MPEG, FLV), a picture a browser shows (PNG, JPEG, GIF, WebP, BMP,
// AVIF, or an SVG document), a PDF document. A file of another kind taken from a received skin
// would publish whatever it holds. The file is read from its start, its position left as it was.
bool fileHoldsMedia(WzGatedFile &file, WzMediaKind kind);

// The kind as the export's messages name it ("a video", "a picture", "a PDF document").
QString mediaKindText(WzMediaKind kind);
