#pragma once

#include "project/wzprocessingsettings.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

// How the tiles of an image are cut and written (see ImageTiling).
struct WzTileSettings
{
    // Raised whenever a change to the tiler or to the writers it uses changes the bytes of a
    // tile: tiles kept from an earlier version are cut again.
    static constexpr qint32 tilerVersion = 3;

    // File-name pattern of a tile, relative to the tiler's output folder (or absolute without one).
    QString tilePattern;
    // Level sizes, largest first.
    QList<QSize> levels;
    // Edge of a tile without the border; must be positive.
    int tileSize = 510;
    int quality = 90;
    // Width of the repeated border around every tile: 0 or 1.
    int overlap = 1;
    // Convert images with a profile other than sRGB to sRGB (the program's setting
    // "output/convertsrgb").
    bool convertToSrgb = true;
};

// Everything that decides the bytes of one image's tiles: the cell's processing with the
// photograph's digest and the program's settings it uses (WzProcessingSettings), and the tiling.
// The worker that loads and processes the photograph and the tiler read their inputs from here
// only, and the key that says whether tiles on disk can be kept digests exactly this: an input
// added to either joins the key by itself.
struct WzTileInputs
{
    WzProcessingSettings cell;
    WzTileSettings tiles;

    template <typename Visit>
    void forEachInput(Visit &&visit) const
    {
        const auto &[cell_, tiles_] = *this;
        cell_.forEachInput(visit);
        const auto &[tilePattern_, levels_, tileSize_, quality_, overlap_, convertToSrgb_] = tiles_;
        visit("tilerVersion", WzTileSettings::tilerVersion);
        visit("tilePattern", tilePattern_);
        visit("levels", levels_);
        visit("tileSize", tileSize_);
        visit("quality", quality_);
        visit("overlap", overlap_);
        visit("convertToSrgb", convertToSrgb_);
    }

    // The digest of the inputs, in hex; empty without the photograph's digest.
    QByteArray key() const;
};
