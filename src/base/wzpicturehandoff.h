#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>

// What a stranger's picture may be handed to an image handler of Qt as, which takes a file whole
// and bounds nothing but its pixels: read here first, within the bytes there.

// A PNG file as such a handler may be given it: only the chunks that tell its
// pixels and their colours (the header, palette, transparency, colour space, the first profile,
// image data and end), in their order; its texts and every other chunk left out, so that nothing
// is inflated that the pixels do not need. Each chunk's length is checked against the bytes there;
// empty when the bytes are no PNG file.
QByteArray pngPictureChunks(QByteArrayView png);

// The size a PNG file's header announces, read from the header alone; invalid when it tells none.
QSize pngAnnouncedSize(QByteArrayView png);

// Whether the tables of strips or tiles of a TIFF file's first image hold more entries than its
// size needs (a strip a row at most, a tile per tile of each sample's plane): a handler builds every
// table whole, eight bytes an entry, however few bytes the file spends on one. False when the bytes
// are no TIFF file whose first directory lies within them.
bool tiffTablesExceedItsSize(QByteArrayView tiff);
