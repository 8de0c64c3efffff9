#pragma once

#include "image/wzimage.h"

#include <QByteArray>

// The pixels an export processed a cell into for its tiles, kept for the page's preview of the
// same cell while the export lasts: the preview is made from them rather than from the photograph
// read, decoded and processed once more. They are found by the cell's pixel key (its photograph's
// digest and every setting that decides them: WzProcessingSettings::pixelKey), so that only pixels
// made from the very inputs are taken. Nothing is kept while no Scope lives. Safe to use from
// several threads.
namespace WzProcessedPixels {

// While one lives, pixels handed to keep() are kept; they go when the last one ends.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

// Keeps the pixels made under pixelKey (nothing without a Scope or a key). They must not be
// changed afterwards: whoever finds them shares them.
void keep(const QByteArray &pixelKey, const WzImageSPtr &pixels);
// The pixels kept under pixelKey; null when none are.
WzImageSPtr find(const QByteArray &pixelKey);

} // namespace WzProcessedPixels
