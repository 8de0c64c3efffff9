#pragma once

#include "base/wzxmllimits.h"
#include "project/wzobjectelement.h"
#include "project/wzobjectimage.h"
#include "project/wzproject.h"

#include <QDateTime>
#include <QDir>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QPointF>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QThreadPool>

#include <memory>

class RtvConfigObject;
class RtvConfigObjectImageProcessing;
struct WzThumbnailLoad;
class RtvConfigObjectOutputHtmlCss;
class RtvConfigObjectOutputItem;
class WzCaptureSequence;
class WzDiskFileWatch;

// The open object-movie project: the configuration tree on the project document, the grid
// of input images (columns x rows x states x animations, one image per cell), the hotspot and
// mask elements, the selection and current view, the active element and output, and the
// signals through which every view learns of a change. Undo commands change configuration
// nodes and then call the operations and emit the signals declared here.
class WzObjectProject : public WzProject
{
    Q_OBJECT

public:
    WzObjectProject();
    ~WzObjectProject() override;

    // Overrides of the document base.
    void setBasePath(const QString &path) override;
    QString basePath(bool absolute) const override;
    // Beyond the codes of the document base: -3 when the file is larger, or its grid holds
    // more, than a project can (maxProjectFileSize, maxImages); -2 also for XML that nests
    // deeper or holds more elements than any project file.
    int load(const QString &fileName, const WzProgressSPtr &progress, const QString &text = QString()) override;
    int save(const QString &fileName, const WzProgressSPtr &progress) override;
    QString expandPlaceholders(const QString &text) const override;
    QString projectName(bool withFolder) const override;
    void markSaved() override;
    bool isModified() override;
    bool isEmpty() const override;
    QImage previewImage(int width, int height, const WzProgressSPtr &progress) override;
    QString nimbraId() const override;
    void setNimbraId(const QString &id, const QString &account) override;
    void projectInfo(QJsonObject &info) const override;
    QString nimbraAccountId() const override;
    // Whether every file of the project's last publish went online: false from the moment a
    // publish starts sending until one ends with every file there. Announced with
    // nimbraIdChanged.
    bool nimbraUploadComplete() const;
    void setNimbraUploadComplete(bool complete);

    RtvConfigObject *config() const { return m_config; }

    // Grid and images.
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int states() const { return m_states; }
    int animations() const { return m_animations; }
    // Leaves the grid as it is when it would hold more than maxImages cells.
    void setDimensions(int columns, int rows, int states, int animations);
    // The most images a project holds: far more than any capture, few enough that the grid,
    // its thumbnails and the player's files stay within a machine's memory.
    static constexpr qint64 maxImages = 100000;
    static constexpr qint64 maxProjectFileSize = ProjectXmlLimits.maxBytes;
    // Whether a grid of these counts (each taken as at least 1) fits into a project; when not,
    // the reason for the user.
    static bool gridFits(qint64 columns, qint64 rows, qint64 states, qint64 animations, QString *reason = nullptr);
    WzObjectImageSPtr image(int column, int row, int state, int animation) const;
    WzObjectImageSPtr imageAt(int index) const;
    int imageIndex(const WzObjectImageSPtr &image) const;
    int imageIndexOf(const WzObjectImage *image) const;
    int imageRow(const WzObjectImageSPtr &image) const;
    const WzObjectImages &imageList() const { return m_imageList; }
    // The image files the grid names that are not on disk: absolute paths in grid order.
    QStringList missingImageFiles() const;
    const WzObjectImages &thumbnailList() const { return m_thumbnailList; }
    bool insertImage(const WzObjectImageSPtr &image, int index, bool columnOverflow);
    // Puts back a grid kept by an undo command (same dimensions), every cell as it was.
    void restoreImageList(const WzObjectImages &images);
    void removeImage(const WzObjectImageSPtr &image);
    // The first photograph's size (the crop's, when cropped and the crop is on) as far as it is
    // known; never read here, so the window asks at no cost. Empty until the thumbnail work has
    // read the photograph (the load on open, the refresh for a changed one); imageSizeChanged()
    // tells when it arrives.
    QSize imageSize(bool cropped) const;
    // The same, read from the first photograph when it is not known yet. It holds the caller
    // for as long as the read takes: for the export, behind its progress, and for a user's edit
    // that must not take a wrong size (fitting or turning the crop); never while a project opens.
    QSize readImageSize(bool cropped);
    int inputType() const;
    bool is3dModelInput() const { return inputType() == 4; }
    bool isImageFilesInput() const { return inputType() == 0; }
    void emitImagesUpdated() { emit imagesUpdated(); }
    WzObjectImageSPtr firstStaleImage() const;
    void copyImagesToThumbnailList();
    QThreadPool *threadPool() const { return m_threadPool; }
    int thumbnailEdgeLength() const { return m_thumbnailEdgeLength; }
    void setThumbnailEdgeLength(int length) { m_thumbnailEdgeLength = length; }
    // Starts making every thumbnail on the project's pool and returns at once.
    void loadThumbnails(const WzProgressSPtr &progress);
    // Waits until the last bulk thumbnail load has finished (tests, batch tools).
    void waitForThumbnails();
    // Waits until no thumbnail job runs any more, bulk or timer.
    void waitForThumbnailJobs();
    // Trades the places of two images of the grid.
    void swapImages(const WzObjectImageSPtr &first, const WzObjectImageSPtr &second);

    // Crop rectangle and offsets of a cell. Offsets take row before column.
    QRect cropRect(const WzImageSPtr &image);
    QPoint imageOffset(int row, int column, int state) const;
    QPoint rowOffset(int row, int column, int state) const;
    QPoint dewobbleOffset(int row, int column, int state) const;
    QRect offsetCropRect(const WzImageSPtr &image, int column, int row, int state);

    // The display chain: crop along rect (empty: the offset crop rectangle), levels,
    // sharpening and masks placed by scale and offset.
    WzImageSPtr processImage(const WzImageSPtr &image, const QRect &rect, float scale, int column, int row, int state,
                             const QPointF &offset);
    // Processes every image of the grid to outputSize and caches its encoding in the image;
    // false when cancelled. Images whose cache is current are left as they are.
    bool processImageForOutput(int quality, bool jpeg, const QSize &outputSize, const WzProgressSPtr &progress);
    void noteSettingsRead(const QDateTime &time) const { m_lastSettingsRead = time; }

    // Selection and views.
    void setAllImagesSelected(bool selected);
    WzObjectImages selectedImages() const;
    void setCurrentView(int column, int row, int state);
    int currentColumn() const { return m_currentColumn; }
    int currentRow() const { return m_currentRow; }
    int currentState() const { return m_currentState; }
    bool isCurrentImage(const WzObjectImageSPtr &image) const;
    WzObjectElementSPtr activeElement() const { return m_activeElement; }
    void setActiveObjectElement(const WzObjectElementSPtr &element);
    QPointer<RtvConfigObjectOutputItem> activeOutput() const { return m_activeOutput; }
    void setActiveOutput(const QPointer<RtvConfigObjectOutputItem> &output, bool activatePanel);
    // The image the viewer shows, set by the viewer without undo and announced with
    // currentImageChanged.
    WzImageSPtr currentImage() const { return m_currentImage; }
    void setCurrentImage(const WzImageSPtr &image);
    // The shooting sequence that fills the project, owned by the capture dock; null when none runs.
    WzCaptureSequence *captureSequence() const { return m_captureSequence; }
    void setCaptureSequence(WzCaptureSequence *sequence);

    // Elements: hotspots first, then masks, in file order.
    QList<WzObjectElementSPtr> &elements() { return m_elements; }
    const QList<WzObjectElementSPtr> &elements() const { return m_elements; }
    QString uniqueElementName(int type) const;
    void masksForImage(QList<QSharedPointer<WzObjectElementMaskPoly>> &list, int column, int row, int state) const;
    void readElementsFromConfig();
    void writeElementsToConfig();

    // The project file.
    // The project file; written, the text it holds when asked for (the document as it is now).
    int writeProjectFile(const QString &fileName, QString *writtenText = nullptr);
    // Writes the project with all its edits to another file (a template, the default project),
    // naming its photographs and skins from that file's folder; the project keeps its own file
    // name and names. 0 when written.
    int writeCopy(const QString &fileName);
    // Leaves the project without a file (a new project from a template, the default project)
    // that still names the photographs and skins it named beside its file.
    void becomeUntitled();
    // Whether the project's file holds another version than this project last read or wrote:
    // another program (another window) saved it meanwhile.
    bool isFileChangedOnDisk();
    void rebuildImagesFromConfig();
    void writeImagesToConfig();

    // Skins named beside the project ("$d/…") stay where they are when the project is saved into
    // another folder, as its images do. The file such a name stands for (empty for a name of
    // another form), and the name that file has from the project's folder now.
    QString skinFileBesideProject(const QString &name) const;
    QString skinNameBesideProject(const QString &file) const;

    // File-name expressions and user data.
    QString defaultFileNameExpression() const;
    void applySequencePattern();
    void expandUserdata();

signals:
    void objectProjectChanged();
    void projectSettingsChanged();
    void basePathChanged();
    void dimensionsChanged();
    void imagesUpdated();
    void inputModified(bool reload = false);
    void activeObjectElementChanged(WzObjectElementSPtr activeElement);
    void activeObjectElementEdited();
    void activeOutputChanged(QPointer<RtvConfigObjectOutputItem> activeOutput, bool activatePanel);
    void captureActive(bool active);
    void currentImageChanged();
    void currentViewChanged();
    void userdataUpdated();
    void viewingParametersUpdated();
    void outputModified();
    void cropChanged();
    void levelsChanged();
    void sharpenChanged();
    void masksChanged();
    void transformationsChanged();
    void updateImage(bool reload);
    void guidesChanged();
    void outputSkinChanged();
    void translationsFolderCreated(const QString &path);
    void captureSequenceChanged();
    // The project's file now holds another version than this project last read or wrote.
    void fileChangedOnDisk(const QString &fileName);
    // The first photograph's size became known or changed, or another photograph is first.
    void imageSizeChanged();

public slots:
    // Marks every thumbnail made before now as stale; the refresh picks them up.
    void updateThumbnails();
    // Starts stale thumbnails on the free threads of the pool; called from a timer.
    void updateThumbnailsTimer();

private:
    int currentViewIndex() const;
    // The first image without file name outside skipFirst..skipLast; -1 when there is none.
    int firstEmptyIndex(int skipFirst, int skipLast) const;
    void normaliseForeignFileNames();
    // The outputs whose skin is named beside the project ("$d/…"), each with its file.
    QList<QPair<RtvConfigObjectOutputHtmlCss *, QString>> skinsBesideProject() const;
    // What a save into another folder changes: the file name, the base path and the names of
    // the images and of the skins beside the project.
    struct FileNames
    {
        QString fileName;
        QString basePath;
        // The folder of an image sequence as the configuration holds it.
        QString sequenceFolder;
        QStringList images;
        QList<QPair<RtvConfigObjectOutputHtmlCss *, QString>> skins;
    };
    // The folder of an image sequence, resolved, when the configuration names it from the
    // project's file (beside it when empty); empty otherwise.
    QString sequenceFolderBesideFile() const;
    FileNames fileNames() const;
    // Names the images and the skins beside the project from that file's folder, as a save
    // there does, and takes the file's name.
    void rebaseNamesTo(const QString &fileName);
    void restoreFileNames(const FileNames &names);
    // Tells imageSizeChanged() when the first photograph or its known size is not the one told last.
    void noteImageSize();
    // Runs once the last job of a bulk thumbnail load has finished, on that job's thread.
    void finishThumbnailLoad(const std::shared_ptr<WzThumbnailLoad> &load);

    WzObjectImages m_imageList;
    WzObjectImages m_thumbnailList;
    int m_rows = 0;
    int m_columns = 0;
    int m_states = 0;
    int m_animations = 0;
    QThreadPool *m_threadPool = nullptr;
    QDateTime m_thumbnailRequestTime;
    bool m_thumbnailJobsRunning = false;
    int m_thumbnailEdgeLength = 256;
    std::shared_ptr<WzThumbnailLoad> m_thumbnailLoad;
    QWeakPointer<WzObjectImage> m_toldFirstImage;
    QSize m_toldImageSize;
    // When processing settings were last read; only the project's thread reads them.
    mutable QDateTime m_lastSettingsRead;
    RtvConfigObject *m_config = nullptr;
    WzObjectElementSPtr m_activeElement;
    QPointer<RtvConfigObjectOutputItem> m_activeOutput;
    WzCaptureSequence *m_captureSequence = nullptr;
    WzImageSPtr m_currentImage;
    int m_currentColumn = 0;
    int m_currentRow = 0;
    int m_currentState = 0;
    QList<WzObjectElementSPtr> m_elements;
    // The file as this project last read or wrote it.
    WzDiskFileWatch *m_diskFile = nullptr;
};

using WzObjectProjectSPtr = QSharedPointer<WzObjectProject>;

// The image processing settings of a project; null without a project or its configuration.
RtvConfigObjectImageProcessing *imageProcessingOf(const WzObjectProjectSPtr &project);

// The point-list text of polygons: "(x,y)" per point with nothing between them.
QString formatPointList(const QList<QPoint> &points);
// Appends every "(x,y)" of the text to points; negative coordinates are read too.
void parsePolygonPointList(const QString &text, QList<QPoint> &points);

// The folder of project templates, created when missing.
QDir projectTemplateDir();
