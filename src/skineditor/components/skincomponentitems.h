#pragma once

#include "base/wzfilegate.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

// One listed component package of the library. The library owns every record; views and
// thumbnails only point to them.
struct SkinWidget
{
    QImage preview; // at most SkinComponentLibrary's size of previews; null when the package has none
    QString title;
    QString author;
    QString copyright;
    QString description;
    QString category; // the category folder it was found in or written to
    QStringList tags;
    QString filePath; // absolute path of the package; the key the editor asks by
    QString version;
    bool readOnly = false; // the package file is not writable
};

// One icon: a normal image with optional mouse-over and pressed images beside it.
struct SkinIcon
{
    enum Type { Png = 0, Jpeg = 1, Gif = 2, Svg = 3 };

    QImage preview; // built on first use by createPreview
    QString filePath;
    QString overFilePath;   // empty when there is none
    QString activeFilePath; // empty when there is none
    QString category;
    int type = Png;
    bool builtIn = false;

    static int typeForSuffix(const QString &suffix);
    // The state images side by side, 500 × 500 each; built once.
    void createPreview();
    // Where an image of aspect ratio r goes in the square of side s starting at x = left.
    static QRect squareRect(float ratio, int side, int left);
};

// One Lottie animation (a JSON file).
struct SkinLottie
{
    QString fileName;
    QString filePath;
    QString category;
    bool builtIn = false;
};

// Whether an image's base name marks it as the over ("_o") or active ("_a") image of an icon.
bool isStateImage(const QString &baseName);

// The normal, over and active image of an icon image: "name_o.png" (else "name_over.png")
// and "name_a.png" (else "name_active.png") beside it; empty when missing.
void stateImageFiles(const QFileInfo &file, QString &normal, QString &over, QString &active);
// The gate for a file the library lists: its folder, so that a link in the library leads nowhere
// else and nothing hidden is drawn.
WzFileGate libraryFolderOf(const QString &file);
