#pragma once

#include "base/wzoutputfolder.h"
#include "image/wzprogress.h"
#include "output/wztilelevels.h"
#include "output/wzxmlcommon.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSize>
#include <QVariant>

class RtvConfigObjectOutputHtmlCss;
class Skin;
class WzWrittenFiles;
struct WzTileSettings;

// Writes the player configuration of one output (root "vrobject": grid, images or tile
// levels, navigation, view, rotation, user data, hotspots, custom properties, translations)
// and runs the whole output: the steps that write the skin script, the configuration file,
// the single images, the player script and the assets are left to a subclass.
class WzXmlVrObject : public WzXmlCommon
{
public:
    WzXmlVrObject(const WzObjectProjectSPtr &project, RtvConfigObjectOutputHtmlCss *outputConfig,
                  QMap<QString, QVariant> *templateValues);
    ~WzXmlVrObject() override;

    QString outputPath(const QString &relative) override;
    QString htmlOutputPath(const QString &relative) override;
    void addError(const QString &message) override;
    // The folder of the output's configuration file.
    QString outputRoot() const override;

    virtual void writeFileList();
    // Writes everything. 0 when every step succeeded; 2 when something could not be read or
    // written (the messages are in errors()), and nothing after that step was written; 3 when
    // canceled; ImagesMissing when everything was written but the images whose files are
    // missing or cannot be read (named in errors()).
    virtual int run(const WzProgressSPtr &progress);
    static constexpr int ImagesMissing = 4;
    // The window sizes an output may have; the player takes anything, a preview image not.
    static constexpr int maxWindowSize = 16384;
    virtual void writeConfiguration(QDomElement root);
    virtual QDomElement addHotspots(QDomElement parent);
    virtual QDomElement addUserData(QDomElement parent);
    virtual QDomElement addView(QDomElement parent);
    virtual QDomElement addAutorotate(QDomElement parent);
    virtual QDomElement addControl(QDomElement parent);
    virtual QDomElement addInput(QDomElement parent);
    virtual void writeImages(const WzProgressSPtr &progress);
    virtual void writeSkin(const WzProgressSPtr &progress) { Q_UNUSED(progress) }
    virtual void writePlayer() {}
    virtual void writeImageFiles(const WzProgressSPtr &progress) { Q_UNUSED(progress) }
    virtual void writeTiles(const WzProgressSPtr &progress, bool generateFiles);
    virtual bool hasImagePath() { return true; }
    virtual void writeAssets() {}

    // The resolution levels of every image of this output, largest first.
    QList<QSize> computeLevels();
    // The tile edge the tiler cuts with: the stored size, or 512 when it is below 30.
    int levelTileSize() const;

    QStringList errors() const { return m_errors; }
    // What the last run wrote, but not as the project meant it: images from damaged or cut-short
    // files, files of the skin left out, each named. The output is complete all the same.
    QStringList warnings() const { return m_warnings; }
    bool canceled() const { return m_canceled; }
    // How many images the last writeTiles cut into tiles (the others were kept or skipped).
    int tiledImageCount() const { return m_tiledImages; }
    // The folders outside the project's folder whose photographs the last run published and named
    // for the first time (kept with the document's choices).
    QStringList untoldPhotographFolders() const { return m_untoldPhotographFolders; }

    // The tile step's own parts: an image's job and the step's plan.
    struct TileJob;
    struct TilePlan;

    // What the exports wrote before into the output's folder: tiles it records as made from the
    // very inputs of this run, and still as written, are kept. Null: every tile is cut.
    const WzWrittenFiles *written = nullptr;
    // What the last run's tiles were made from: each tile file with the key of its inputs.
    QHash<QString, QByteArray> madeFrom() const { return m_madeFrom; }
    // The tiles the last run wrote, with the digests taken as they were written.
    QHash<QString, WzOutputFolder::Written> tilesWritten() const { return m_tilesWritten; }

    int startColumn = -1;
    int startRow = -1;
    int startState = -1;
    int tileWidth = 0;
    int tileHeight = 0;
    int windowWidth = -1;
    int windowHeight = -1;
    RtvConfigObjectOutputHtmlCss *outputConfig = nullptr;
    QMap<QString, QVariant> *templateValues = nullptr;
    QSharedPointer<Skin> skin;

protected:
    // The output's file name with placeholders expanded, made absolute against the project.
    QString configurationFileName() const;
    QString htmlFileName() const;
    // Grid positions whose image file is missing, each with the position that stands in for
    // it when the output repeats the last image (-1 when none does).
    QList<QPair<int, int>> missingImages(bool withAliases);
    // The user canceled while images were written: the run reports it.
    void markCanceled() { m_canceled = true; }
    // An image the output needs has no file: the others are written, and the run names the
    // missing ones together at its end.
    void noteMissingImage(const WzObjectImageSPtr &image, int column, int row, int state);
    // An image the output needs could not be read (reason names the file): the others are
    // written, and the run names every such image at its end.
    void noteUnreadableImage(const QString &reason);
    // An image was written from a file that is damaged or cut short (warning names the file).
    void noteDamagedImage(const QString &warning);
    // Something was written, but not as the project meant it.
    void addWarning(const QString &warning) { m_warnings.append(warning); }
    // A text the page shows as HTML (what is named by what): tells what the page leaves out of it.
    void nameLeftOutMarkup(const QString &text, const QString &what);
    void nameLeftOut(const QStringList &parts, const QString &what);
    // Names what the page leaves out of the translated texts of the project and of the skin.
    void nameLeftOutOfTranslations();
    // The project's image size, from the first image there is when the first one is missing.
    QSize outputImageSize() const;
    // The first few names, and how many more there are.
    static QString listedNames(const QStringList &names);

private:
    void writeHotspot(class RtvConfigObjectHotspotItem *item, QDomElement hotspots);
    // The link of a hotspot or menu link as the player may open it: an address, or empty with a
    // warning naming the link and its owner.
    QString linkField(const QString &link, const QString &owner);
    WzTileLevelSettings levelSettings();

    // The run's errors for the images it could not write: the missing ones, then each one that
    // could not be read with its reason.
    void addImageErrors();
    // Whether no photograph is hidden (reported when one is); those from outside the project's
    // folder are noted as published.
    bool photographsMayBePublished();
    // Notes every image of the grid whose file is not there.
    void noteAllMissingImages();
    // The files of the grid that are there and gave no size when read, quoted.
    QStringList unreadableImageFiles() const;
    // Why the pictures of some frames would show nothing as they are exported: the crop, placed on
    // each photograph as its size, Rotate Images and its offsets place it, lies wholly beside it.
    // Empty when every frame shows some of its photograph.
    QString framesShowingNothing() const;
    // The images whose tiles are kept as they are, and the jobs of the others; their tiles are
    // listed in the file list either way.
    TilePlan planTiles(const WzTileSettings &tiles, const WzProgressSPtr &progress, bool generateFiles);
    // Cuts the tiles of the plan's jobs, several images at a time.
    void cutTiles(TilePlan &plan, const WzProgressSPtr &progress);
    // Takes what became of a job; false when the step must stop there.
    bool takeTileOutcome(TileJob &job);
    void noteTilesMadeFrom(const TileJob &job);
    // The message names the first few; a grid of missing photographs makes no readable line.
    static constexpr int maxListedNames = 5;

    QStringList m_untoldPhotographFolders;
    QStringList m_errors;
    QStringList m_warnings;
    QStringList m_missingImages;
    QStringList m_unreadableImages;
    QString m_documentText;
    bool m_canceled = false;
    // The caller keeps processing events while images are tiled: a second run must wait.
    bool m_running = false;
    int m_tiledImages = 0;
    QHash<QString, QByteArray> m_madeFrom;
    QHash<QString, WzOutputFolder::Written> m_tilesWritten;
};

// A colour as the player reads it: "0x" and six lower-case hex digits, alpha dropped.
QString playerColor(const QColor &color);
