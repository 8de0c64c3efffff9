/*
 * Keeps a project's photographs as a grid of columns, rows, states and animation frames laid out
 * in one flat list, next to the configuration, the hotspot and mask elements and the current view.
 * Cell coordinates become list indexes with the column running fastest. Code that rearranges the
 * list copies it to a second list, which the search for stale thumbnails walks. A thumbnail
 * request only stamps a time, and images whose last update began before it count as stale.
 * Elements are read from the configuration into objects of their own and must be written back to
 * reach it. The configuration may be absent, and its readers check for that.
 */
#include "project/wzobjectproject.h"

#include "base/wzdiskfilewatch.h"
#include "config/rtvconfigobject.h"
#include "project/wzprojectlog.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

WzObjectProject::WzObjectProject()
    : m_threadPool(new QThreadPool(this))
    , m_diskFile(new WzDiskFileWatch(this))
{
    // Half the ideal thread count, rounded up, so 8 gives 4 threads and 1 still gives 1.
    m_threadPool->setMaxThreadCount((QThread::idealThreadCount() + 1) / 2);
    m_threadPool->setThreadPriority(QThread::LowPriority);
    // A new project starts with one empty cell. Later code divides by the column and row counts,
    // so neither may ever be zero.
    setDimensions(1, 1, 1, 1);
    // The file last read may not be the project's: a template becomes an untitled project.
    connect(m_diskFile, &WzDiskFileWatch::changedOnDisk, this, [this](const QString &path) {
        if (path == fileName())
            emit fileChangedOnDisk(path);
    });
    // Thumbnails are made on the pool and told from there: the size is taken here, on the
    // project's thread, where the grid lives.
    connect(this, &WzObjectProject::imagesUpdated, this, &WzObjectProject::noteImageSize);
}

WzObjectProject::~WzObjectProject()
{
    // Jobs still running on the pool hold their own image pointers; wait for them before the
    // configuration they read goes away.
    waitForThumbnailJobs();
    // Clearing the lists drops only the project's share of each image and element; one that is
    // still held elsewhere lives on.
    m_activeElement.clear();
    m_elements.clear();
    m_thumbnailList.clear();
    m_imageList.clear();
    delete m_config;
}

void WzObjectProject::setBasePath(const QString &path)
{
    WzProject::setBasePath(path);
}

// With absolute false this is the configured path as it stands. Otherwise an absolute configured
// path wins, then the folder of the project file, then, for input type 0, the folder of the first
// named image.
QString WzObjectProject::basePath(bool absolute) const
{
    if (!m_config)
        return WzProject::basePath(absolute);
    QString p = m_config->basePath();
    if (!absolute)
        return p;
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    if (!QDir(p).isRelative())
        return p;
    const int type = inputType();
    if (!fileName().isEmpty()) {
        const QFileInfo file(fileName());
        // Only input type 3 resolves the relative path against the project file's folder; for
        // other types the folder itself is the base and the configured path is ignored.
        if (type == 3)
            return QDir::cleanPath(QDir(file.absolutePath()).absoluteFilePath(p)) + QLatin1Char('/');
        return file.absolutePath() + QLatin1Char('/');
    }
    if (type == 0) {
        for (const WzObjectImageSPtr &image : m_imageList) {
            // Takes the stored name and not absoluteFileName(), which itself resolves against the
            // project's base path and would lead back here.
            if (!image->fileName().isEmpty())
                return QFileInfo(image->fileName()).absolutePath();
        }
    }
    return p;
}

// Tries the project file's name up to its first dot, then the base folder's name, then the first
// image's file name. A folder name of three characters or fewer is passed over.
QString WzObjectProject::projectName(bool withFolder) const
{
    if (!m_config)
        return QString();
    QString name = QFileInfo(fileName()).baseName();
    if (name.isEmpty()) {
        const QString folder = QDir(basePath(true)).dirName();
        if (folder.size() > 3)
            name = folder;
    }
    if (name.isEmpty() && !m_imageList.isEmpty())
        name = QFileInfo(m_imageList.first()->fileName()).baseName();
    if (withFolder) {
        QString folder = QFileInfo(fileName()).dir().path();
        // The path is "." when the project file name is empty or has no folder part, and then no
        // prefix is added.
        if (folder != QLatin1String(".")) {
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            name = folder + name;
        }
    }
    return name;
}

// A grid always has cells, so the question is whether any of them names a file, not whether the
// list has entries.
bool WzObjectProject::isEmpty() const
{
    for (const WzObjectImageSPtr &image : m_imageList) {
        if (!image->fileName().isEmpty())
            return false;
    }
    return true;
}

QImage WzObjectProject::previewImage(int width, int height, const WzProgressSPtr &progress)
{
    const RtvConfigObjectControl *control = m_config ? m_config->control() : nullptr;
    const WzObjectImageSPtr start =
        control ? image(control->startColumn(), control->startRow(), control->startState(), 0) : WzObjectImageSPtr();
    // From the start image as it is processed now, never from its thumbnail, which may be one
    // of an earlier edit, or not made yet: an export's preview is what the project says.
    if (start) {
        // Loads and processes the photograph at full resolution before returning, in the calling
        // thread.
        const WzImageSPtr processed = start->processedImage(WzProgressSPtr());
        if (processed && processed->width() > 0 && processed->height() > 0) {
            const int w = processed->width(), h = processed->height();
            // Fits the picture into the given box with its proportions kept. A 4000 x 3000 picture
            // in a 400 x 200 box would need a height of 300, so the height stays 200 and the width
            // becomes 266. In a 400 x 400 box the width stays and the height becomes 300.
            if (height < width * h / w)
                width = height * w / h;
            else
                height = width * h / w;
            const WzImageSPtr sized(new WzImage);
            sized->scaled(processed, WzProgressSPtr(), width, height);
            return sized->toQImage();
        }
    }
    return WzProject::previewImage(width, height, progress);
}

QString WzObjectProject::nimbraId() const
{
    return m_config ? m_config->projectSettings()->cloudId() : QString();
}

QString WzObjectProject::nimbraAccountId() const
{
    return m_config ? m_config->projectSettings()->cloudAccountId() : QString();
}

void WzObjectProject::setNimbraId(const QString &id, const QString &account)
{
    if (m_config) {
        m_config->projectSettings()->setCloudId(id);
        m_config->projectSettings()->setCloudAccountId(account);
    }
    emit nimbraIdChanged(id, account);
}

// The configuration stores the opposite, an incomplete flag, so a project without configuration or
// with the flag unset counts as complete.
bool WzObjectProject::nimbraUploadComplete() const
{
    return !m_config || !m_config->projectSettings()->cloudUploadIncomplete();
}

void WzObjectProject::setNimbraUploadComplete(bool complete)
{
    // A project that never had an incomplete upload keeps its file as it was.
    if (!m_config || complete == nimbraUploadComplete())
        return;
    m_config->projectSettings()->setCloudUploadIncomplete(!complete);
    // The ids are unchanged here; the signal is reused to tell its listeners about the new upload
    // state.
    emit nimbraIdChanged(nimbraId(), nimbraAccountId());
}

void WzObjectProject::projectInfo(QJsonObject &info) const
{
    QString name = m_config ? m_config->userdata()->title() : QString();
    if (name.isEmpty())
        name = QFileInfo(fileName()).baseName();
    if (name.isEmpty())
        name = QStringLiteral("<new>");
    info.insert(QStringLiteral("name"), name);
    info.insert(QStringLiteral("published"), true);
    info.insert(QStringLiteral("projectType"), QStringLiteral("rotavista"));
}

bool WzObjectProject::gridFits(qint64 columns, qint64 rows, qint64 states, qint64 animations, QString *reason)
{
    const qint64 counts[] = {qMax<qint64>(columns, 1), qMax<qint64>(rows, 1), qMax<qint64>(states, 1),
                             qMax<qint64>(animations, 1)};
    // Multiplied one at a time, so that the product of four large counts cannot overflow.
    qint64 cells = 1;
    for (const qint64 count : counts) {
        // Dividing the limit tests whether count * cells would exceed it without forming that
        // product. With a limit of 100 and 30 cells so far, 100 / 30 is 3, so a count of 4 is
        // refused. As cells never grows past the limit, the divisor stays small and the
        // multiplication below cannot overflow.
        if (count > maxImages / cells) {
            if (reason)
                *reason = tr("A grid of %1 columns, %2 rows, %3 states and %4 animation frames is larger than the "
                             "%5 images a project can hold.")
                              .arg(counts[0])
                              .arg(counts[1])
                              .arg(counts[2])
                              .arg(counts[3])
                              .arg(maxImages);
            return false;
        }
        cells *= count;
    }
    return true;
}

// Counts below 1 are raised to 1. A grid over the limit is logged and refused, with the old grid
// left as it was and no signal sent.
void WzObjectProject::setDimensions(int columns, int rows, int states, int animations)
{
    columns = qMax(columns, 1);
    rows = qMax(rows, 1);
    states = qMax(states, 1);
    animations = qMax(animations, 1);
    QString reason;
    if (!gridFits(columns, rows, states, animations, &reason)) {
        qCWarning(lcProject).noquote() << reason;
        return;
    }
    // Images keep their list index, not their column and row. Going from 4 x 2 to 8 x 1, the image
    // at index 5 moves from column 1, row 1 to column 5, row 0.
    const qsizetype n = qsizetype(columns) * rows * states * animations;
    if (m_imageList.size() < n) {
        m_imageList.reserve(n);
        m_thumbnailList.reserve(n);
        while (m_imageList.size() < n)
            m_imageList.append(WzObjectImageSPtr::create(this));
    } else if (m_imageList.size() > n) {
        // Cells are cut from the end of the list, so the highest animation frames, states and rows
        // go first, whether or not they name a file.
        m_imageList.resize(n);
    }
    m_columns = columns;
    m_rows = rows;
    m_states = states;
    m_animations = animations;
    copyImagesToThumbnailList();
    emit dimensionsChanged();
}

WzObjectImageSPtr WzObjectProject::image(int column, int row, int state, int animation) const
{
    if (column < 0 || row < 0 || state < 0 || animation < 0 || column >= m_columns || row >= m_rows || state >= m_states
        || animation >= m_animations)
        return WzObjectImageSPtr();
    // With 4 columns, 3 rows and 2 states, column 1, row 2, state 1, animation 0 is 1 + 4 * (2 + 3
    // * 1) = 21. The range check above is needed because a column of 4 would otherwise land
    // silently in the next row.
    return imageAt(column + m_columns * (row + m_rows * (state + m_states * animation)));
}

// Gives null for an index outside the list, including the -1 that the index searches return for
// "not found".
WzObjectImageSPtr WzObjectProject::imageAt(int index) const
{
    return index >= 0 && index < m_imageList.size() ? m_imageList.at(index) : WzObjectImageSPtr();
}

// Lists absolute names in grid order. Cells without a file name are not missing anything and are
// skipped; a file named by two cells is listed twice.
QStringList WzObjectProject::missingImageFiles() const
{
    QStringList missing;
    for (const WzObjectImageSPtr &cell : m_imageList) {
        if (cell->fileName().isEmpty())
            continue;
        const QString file = cell->absoluteFileName();
        // file-gate: the project's photographs, which the image engine opens by name once the gate found a regular file
        // there (named when outside the project's folder)
        if (!QFileInfo(file).isFile())
            missing.append(file);
    }
    return missing;
}

int WzObjectProject::imageIndex(const WzObjectImageSPtr &image) const
{
    return imageIndexOf(image.data());
}

// Compares object addresses, not file names, so two cells showing the same photograph stay
// distinct. The search is linear.
int WzObjectProject::imageIndexOf(const WzObjectImage *image) const
{
    for (qsizetype i = 0; i < m_imageList.size(); ++i) {
        if (m_imageList.at(i).data() == image)
            return int(i);
    }
    return -1;
}

int WzObjectProject::imageRow(const WzObjectImageSPtr &image) const
{
    const int index = imageIndex(image);
    // Dividing removes the column and the remainder removes state and animation: with 4 columns
    // and 3 rows, index 21 gives 21 / 4 = 5 and 5 % 3 = 2.
    return (index / m_columns) % m_rows;
}

// An index outside the grid means "the first empty cell". A named image aimed at an empty cell
// simply takes it; an occupied target, or an empty image being inserted, makes the row shift right
// from that cell. The grid never grows here, and false means the image was not placed.
bool WzObjectProject::insertImage(const WzObjectImageSPtr &newImage, int index, bool columnOverflow)
{
    copyImagesToThumbnailList();
    if (!newImage)
        return false;
    int position = index;
    if (index < 0 || index >= m_imageList.size()) {
        position = firstEmptyIndex(-1, -1);
        if (position < 0)
            return false;
    } else if (newImage->fileName().isEmpty() || !m_imageList.at(index)->fileName().isEmpty()) {
        const int first = index - index % m_columns;
        const int last = first + m_columns - 1;
        // Rows are counted through all states, so the remainder finds the last one of each: with 4
        // columns and 3 rows, index 9 gives 9 / 4 + 1 = 3, and 3 % 3 is 0.
        const bool lastRowOfState = (index / m_columns + 1) % m_rows == 0;
        // The named image at the row's end moves to the start of the next row of its state, which
        // makes room there the same way, down the rows of the state.
        bool lastMoved = false;
        if (columnOverflow && !m_imageList.at(last)->fileName().isEmpty() && !lastRowOfState) {
            if (!insertImage(m_imageList.at(last), first + m_columns, true))
                return false;
            lastMoved = true;
        }
        int end = last;
        if (!lastMoved && !m_imageList.at(last)->fileName().isEmpty()) {
            // A named image would fall off the row: an empty cell of the row takes up the shift;
            // without one the image goes to the grid's first empty cell, and a full grid refuses
            // the insertion rather than lose a photograph.
            end = -1;
            for (int i = index + 1; i < last; ++i) {
                if (m_imageList.at(i)->fileName().isEmpty()) {
                    end = i;
                    break;
                }
            }
            if (end < 0) {
                // The row itself is left out of the search, but any other row, state or animation
                // frame may supply the cell.
                const int free = firstEmptyIndex(first, last);
                if (free < 0)
                    return false;
                m_imageList[free] = m_imageList.at(last);
                end = last;
            }
        }
        // Runs from right to left so that no cell is overwritten before it was copied. Inserting X
        // at the start of A B _ C D, with end at the gap, gives X A B C D; C and D stay where they
        // are.
        for (int i = end; i > index; --i)
            m_imageList[i] = m_imageList.at(i - 1);
    }
    m_imageList[position] = newImage;
    newImage->setProject(this);
    copyImagesToThumbnailList();
    return true;
}

// The skipped range includes both ends, and -1, -1 skips nothing because indexes start at 0.
// Returns -1 when no cell is free.
int WzObjectProject::firstEmptyIndex(int skipFirst, int skipLast) const
{
    for (qsizetype i = 0; i < m_imageList.size(); ++i) {
        if ((i < skipFirst || i > skipLast) && m_imageList.at(i)->fileName().isEmpty())
            return int(i);
    }
    return -1;
}

// Closes the gap within the image's row only: removing B from A B C D leaves A C D and a fresh
// empty cell, so other rows keep their columns.
void WzObjectProject::removeImage(const WzObjectImageSPtr &image)
{
    const int index = imageIndex(image);
    if (index >= 0) {
        const int last = index - index % m_columns + m_columns - 1;
        for (int i = index; i < last; ++i)
            m_imageList[i] = m_imageList.at(i + 1);
        m_imageList[last] = WzObjectImageSPtr::create(this);
        image->setProject(nullptr);
    }
    copyImagesToThumbnailList();
}

// An enabled crop gives its size straight from the configuration, without a loaded image.
// Otherwise the first image stands for the whole project.
QSize WzObjectProject::imageSize(bool cropped) const
{
    if (cropped && m_config) {
        const RtvConfigObjectCrop *crop = m_config->imageProcessing()->crop();
        if (crop->enable())
            return QSize(crop->width(), crop->height());
    }
    const QSize size = m_imageList.isEmpty() ? QSize() : m_imageList.first()->size();
    // A width of 10 pixels or less counts as not known yet and is returned as an invalid size,
    // whose isEmpty() is true.
    return size.width() > 10 ? size : QSize();
}

// When the size is unknown, the first image's thumbnail is made right here to find it, so the call
// can block on loading a file. It reads the project's settings and belongs in the project's
// thread. The result may still be empty if the image could not be read.
QSize WzObjectProject::readImageSize(bool cropped)
{
    if (!m_imageList.isEmpty() && imageSize(false).isEmpty())
        m_imageList.first()->updateThumbnail(WzProgressSPtr());
    return imageSize(cropped);
}

void WzObjectProject::noteImageSize()
{
    const WzObjectImageSPtr first = m_imageList.isEmpty() ? WzObjectImageSPtr() : m_imageList.first();
    const QSize size = imageSize(false);
    // Signals when either the first image or its size differs from what was last told, so a
    // replacement photograph of equal size is reported too. The weak reference recognises the old
    // image without keeping it alive.
    if (first == m_toldFirstImage.toStrongRef() && size == m_toldImageSize)
        return;
    m_toldFirstImage = first.toWeakRef();
    m_toldImageSize = size;
    emit imageSizeChanged();
}

int WzObjectProject::inputType() const
{
    return m_config ? m_config->input()->inputType() : 0;
}

// Returns the first stale image in grid order, or null when every thumbnail is up to date. A
// thumbnail's time is stamped when its update starts, so an image already being remade for the
// latest request is not handed out again.
WzObjectImageSPtr WzObjectProject::firstStaleImage() const
{
    for (const WzObjectImageSPtr &image : m_thumbnailList) {
        if (image->thumbnailTime() < m_thumbnailRequestTime || image->isThumbnailStale())
            return image;
    }
    return WzObjectImageSPtr();
}

// Both lists point to the same image objects, and the list data is shared until one of them is
// changed. Call this after every change to the layout, or the thumbnail search keeps walking the
// old one.
void WzObjectProject::copyImagesToThumbnailList()
{
    m_thumbnailList = m_imageList;
}

// Makes no thumbnail itself. It moves the request time forward, and firstStaleImage() then finds
// the images whose last update began earlier.
void WzObjectProject::updateThumbnails()
{
    // Strictly after every settings read so far: a thumbnail made from settings read in the
    // same millisecond as an edit before this call must count as stale.
    QDateTime now = QDateTime::currentDateTime();
    // If settings were last read at .500 and this call falls in the same millisecond, the request
    // becomes .501 and a thumbnail stamped .500 is older than it. The same test covers a system
    // clock that was set back.
    if (m_lastSettingsRead.isValid() && now <= m_lastSettingsRead)
        now = m_lastSettingsRead.addMSecs(1);
    m_thumbnailRequestTime = now;
}

void WzObjectProject::setAllImagesSelected(bool selected)
{
    for (const WzObjectImageSPtr &image : std::as_const(m_imageList))
        image->setSelected(selected);
}

WzObjectImages WzObjectProject::selectedImages() const
{
    WzObjectImages selected;
    for (const WzObjectImageSPtr &image : m_imageList) {
        if (image->isSelected())
            selected.append(image);
    }
    return selected;
}

// The position is stored unchecked. Outside the grid nothing ends up selected and
// currentViewIndex() gives -1. The view always refers to animation frame 0.
void WzObjectProject::setCurrentView(int column, int row, int state)
{
    m_currentColumn = column;
    m_currentRow = row;
    m_currentState = state;
    setAllImagesSelected(false);
    if (const WzObjectImageSPtr current = image(column, row, state, 0))
        current->setSelected(true);
    emit currentViewChanged();
}

int WzObjectProject::currentViewIndex() const
{
    // Checked on each call because the grid can shrink after the view was set.
    if (m_currentColumn < 0 || m_currentRow < 0 || m_currentState < 0 || m_currentColumn >= m_columns
        || m_currentRow >= m_rows || m_currentState >= m_states)
        return -1;
    return m_currentColumn + m_columns * (m_currentRow + m_rows * m_currentState);
}

bool WzObjectProject::isCurrentImage(const WzObjectImageSPtr &image) const
{
    const int index = imageIndex(image);
    // The first test matters: an image outside the grid and a view outside the grid both give -1
    // and would otherwise match.
    return index >= 0 && index == currentViewIndex();
}

void WzObjectProject::setActiveObjectElement(const WzObjectElementSPtr &element)
{
    if (element == m_activeElement)
        return;
    m_activeElement = element;
    emit activeObjectElementChanged(element);
}

void WzObjectProject::setActiveOutput(const QPointer<RtvConfigObjectOutputItem> &output, bool activatePanel)
{
    // Changing from one output to another drops the active element first, so its listeners are
    // called while the old output is still set. Going from no output to one keeps the element.
    if (m_activeOutput && m_activeOutput != output)
        setActiveObjectElement(WzObjectElementSPtr());
    m_activeOutput = output;
    emit activeOutputChanged(output, activatePanel);
}

void WzObjectProject::setCurrentImage(const WzImageSPtr &image)
{
    m_currentImage = image;
    emit currentImageChanged();
}

void WzObjectProject::setCaptureSequence(WzCaptureSequence *sequence)
{
    m_captureSequence = sequence;
    emit captureSequenceChanged();
}

// Finds the lowest free number, so with Point01 and Point03 taken the next point is Point02.
// Numbers have at least two digits, and 100 gives Point100. Types other than 1 to 3 yield a null
// string.
QString WzObjectProject::uniqueElementName(int type) const
{
    QString pattern;
    switch (type) {
    case 1:
        pattern = QStringLiteral("Point%1");
        break;
    case 2:
        pattern = QStringLiteral("Poly%1");
        break;
    case 3:
        pattern = QStringLiteral("Mask%1");
        break;
    default:
        return QString();
    }
    QSet<QString> taken;
    for (const WzObjectElementSPtr &element : m_elements) {
        // Masks are checked only against masks, while points and polygons share one set of taken
        // names.
        if (type == 3) {
            if (const auto *mask = qobject_cast<const WzObjectElementMaskPoly *>(element.data()))
                taken.insert(mask->id);
        } else if (const auto *hotspot = qobject_cast<const WzObjectElementHotspot *>(element.data())) {
            if (hotspot->elementType() == 1 || hotspot->elementType() == 2)
                taken.insert(hotspot->id);
        }
    }
    for (int i = 1;; ++i) {
        const QString candidate = pattern.arg(i, 2, 10, QLatin1Char('0'));
        if (!taken.contains(candidate))
            return candidate;
    }
}

void WzObjectProject::masksForImage(QList<QSharedPointer<WzObjectElementMaskPoly>> &list, int column, int row,
                                    int state) const
{
    list.clear();
    for (const WzObjectElementSPtr &element : m_elements) {
        const QSharedPointer<WzObjectElementMaskPoly> mask = element.objectCast<WzObjectElementMaskPoly>();
        // Each axis matches on its own, either by equal position or by its reuse flag. A mask at
        // column 3, row 0 with only reuseColumn set applies to column 7, row 0 but not to column
        // 7, row 1.
        if (mask && (mask->column == column || mask->reuseColumn) && (mask->row == row || mask->reuseRow)
            && (mask->state == state || mask->reuseState))
            list.append(mask);
    }
}

// Replaces all elements, hotspots first and masks after them; without a configuration the list
// ends up empty.
void WzObjectProject::readElementsFromConfig()
{
    m_elements.clear();
    if (!m_config)
        return;
    for (RtvConfigObjectHotspotItem *node : m_config->hotspots()->hotspots()) {
        WzObjectElementSPtr element;
        switch (node->itemType()) {
        case 1: {
            auto point = QSharedPointer<WzObjectElementPointHotspot>::create();
            point->readConfig(node);
            element = point;
            break;
        }
        case 2: {
            auto poly = QSharedPointer<WzObjectElementPolyHotspot>::create();
            poly->readConfig(node);
            element = poly;
            break;
        }
        // Other item types get no element. A new type needs a case here and in the type test of
        // writeElementsToConfig(), since writing rebuilds the hotspot nodes from the elements
        // alone.
        default:
            break;
        }
        if (element)
            m_elements.append(element);
    }
    for (RtvConfigObjectMaskPoly *node : m_config->imageProcessing()->masks()->maskPolys()) {
        auto mask = QSharedPointer<WzObjectElementMaskPoly>::create();
        mask->readConfig(node);
        m_elements.append(mask);
    }
}

void WzObjectProject::writeElementsToConfig()
{
    if (!m_config)
        return;
    RtvConfigObjectHotspots *hotspots = m_config->hotspots();
    RtvConfigObjectMasks *masks = m_config->imageProcessing()->masks();
    // Removed wrappers are ours to delete; nothing outside keeps the nodes of elements, which
    // are rewritten before every save and export.
    const QList<RtvConfigObjectHotspotItem *> oldHotspots = hotspots->hotspots();
    // Both lists are copied before the removal, because afterwards these copies are the only way
    // to reach the old nodes and delete them. Deleting comes after removal so that the
    // configuration never lists a deleted node.
    const QList<RtvConfigObjectMaskPoly *> oldMasks = masks->maskPolys();
    hotspots->removeAllHotspots();
    masks->removeAllMaskPolys();
    qDeleteAll(oldHotspots);
    qDeleteAll(oldMasks);
    for (const WzObjectElementSPtr &element : std::as_const(m_elements)) {
        if (const auto *mask = qobject_cast<const WzObjectElementMaskPoly *>(element.data())) {
            mask->writeConfig(masks->addMaskPoly());
        } else if (const auto *hotspot = qobject_cast<const WzObjectElementHotspot *>(element.data())) {
            if (hotspot->elementType() == 1 || hotspot->elementType() == 2)
                hotspot->writeConfig(hotspots->addHotspot());
        }
    }
}

// Writes the points without separators, for example (10,20)(-5,7), the form that
// parsePolygonPointList() reads back. No points give an empty string.
QString formatPointList(const QList<QPoint> &points)
{
    QString text;
    text.reserve(points.size() * 10);
    for (const QPoint &point : points)
        text += QStringLiteral("(%1,%2)").arg(point.x()).arg(point.y());
    return text;
}

// Appends to points without clearing it, so the caller passes an empty list to get only the
// polygon in the text. Text that does not look like a point is skipped.
void parsePolygonPointList(const QString &text, QList<QPoint> &points)
{
    // The writer puts a minus sign before negative coordinates (a point dragged past the image
    // edge), so the reader takes it too.
    static const QRegularExpression point(QStringLiteral("(\\(-?\\d+,-?\\d+\\)*)"));
    QRegularExpressionMatchIterator it = point.globalMatch(text);
    while (it.hasNext()) {
        const QString capture = it.next().captured(1).trimmed();
        // Cuts off the brackets: (10,20) becomes 10,20, and the parts around the comma become x
        // and y. A number too large for an int is read as 0.
        const QString inner = capture.mid(1, capture.size() - 2);
        const qsizetype comma = inner.indexOf(QLatin1Char(','));
        points.append(QPoint(inner.left(comma).toInt(), inner.mid(comma + 1).toInt()));
    }
}

// Null when there is no project or it has no configuration. The result belongs to that
// configuration, which the project deletes, so keep the project alive while using it.
RtvConfigObjectImageProcessing *imageProcessingOf(const WzObjectProjectSPtr &project)
{
    return project && project->config() ? project->config()->imageProcessing() : nullptr;
}
