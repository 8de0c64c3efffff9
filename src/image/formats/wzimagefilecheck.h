#pragma once

#include <QString>

// Whether a file is a whole image that the program's readers decode: by its name (a suffix the
// readers take) and by its content (decoded to the end, at the smallest size the format allows).
// Used where files arrive from elsewhere: images added by hand and shots of a watched folder.
struct WzImageFileCheck
{
    enum Result {
        Complete,
        // Decoded, but with data missing or damaged (filled in when shown).
        Damaged,
        // A name the readers take whose content they cannot decode (yet).
        Unreadable,
        // More pixels than the readers may hold at once: it never becomes readable.
        TooLarge,
        // A file the readers do not take at all (a sidecar, a raw file).
        NotAnImage,
    };

    Result result = NotAnImage;
    // Why the file is not complete, naming it; empty when it is.
    QString problem;

    static WzImageFileCheck of(const QString &path);
    // The check of copy, a copy of the file at path whose name ends as path's: the problem names
    // the file at path.
    static WzImageFileCheck ofCopy(const QString &copy, const QString &path);
    enum class Start { AsImage, TooShort, NotAsImage };
    // Whether the file begins as an image of the format its suffix names does; TooShort while
    // too few bytes are there to tell. Reads only those first bytes.
    static Start startOf(const QString &path);
    // Why a file with an image name could not be read: the reader's error, which names the
    // file, or a plain reason when the reader gave none.
    static QString unreadableReason(const QString &path, const QString &readerError);
    // Whether the file's suffix is one the readers take; nothing is read.
    static bool hasImageName(const QString &path);
};
