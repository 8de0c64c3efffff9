#pragma once

#include <QByteArray>

class QIODevice;
struct WzReadBounds;

// What an image file shows, apart from what is written around it: digests of the bytes its reader
// decodes to pixels (the picture), of the rest before the image's end (tags, comments, previews)
// and of the bytes after that end. Tagging a photograph, copying it again or appending to it
// leaves its picture as it was. For JPEG the picture is the tables and the entropy-coded data,
// for PNG the header, palette, transparency and image data, for TIFF the first image's decoding
// tags with its strips or tiles, for Photoshop files the header, the colour mode data and the
// composite image, for KRO files the header and the pixels.
struct WzPictureDigest
{
    // Empty when the file does not hold the structure of its format.
    QByteArray picture;
    // Empty when the format does not tell them apart from the picture.
    QByteArray tags;
    QByteArray trailing;

    // Reads the file, of the format its first bytes show whatever its name, within bounds: a file
    // whose numbers lead outside it or that would cost more than the bounds allow has no picture.
    static WzPictureDigest of(QIODevice &file, const WzReadBounds &bounds);
    // Within the bounds a reading has unless told otherwise.
    static WzPictureDigest of(QIODevice &file);
    // Whether other has the same picture with the same bytes around it as far as both tell.
    bool sameSurroundings(const WzPictureDigest &other) const
    {
        return !tags.isEmpty() && tags == other.tags && trailing == other.trailing;
    }
};
