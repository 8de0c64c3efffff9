#include "capture/turntable/wzturntablesequence.h"

#include "base/wzchosenfiles.h"
#include "base/wzsavefile.h"
#include "capture/camera/base/wzcameracontrol.h"
#include "capture/turntable/wzfilewriters.h"
#include "capture/turntable/wznewfile.h"
#include "capture/turntable/wzturntablecontrol.h"
#include "image/formats/wzimagefilecheck.h"
#include "project/wzfilenameexpression.h"
#include "project/wzobjectproject.h"
#include "project/wzobjectprojectcontroller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcCapture, "rotavista.capture", QtInfoMsg)

namespace {

// How often new files of the watched folder are looked at until their writer is done.
constexpr int fileRetryMs = 1000;
// How long a file of the watched folder may stand unchanged without decoding completely before
// the run stops: long enough for a writer that closes the file and appends the rest later (a
// network share, a server writing as another user).
constexpr int incompleteFileTimeoutMs = 30000;
// Names under which transfer programs write a file before they rename it into place.
const QStringList temporarySuffixes{
    QStringLiteral("tmp"),        QStringLiteral("temp"),     QStringLiteral("part"),     QStringLiteral("partial"),
    QStringLiteral("crdownload"), QStringLiteral("download"), QStringLiteral("filepart"), QStringLiteral("swp")};
// Reading a watched file for a copy goes in pieces of this size.
constexpr qint64 copyChunkBytes = 1 << 20;
// The quick shoot's wait for images ends after this many passes without a new one, each at least
// quickShootIdleSleepMs long.
constexpr int quickShootIdlePasses = 3000;
constexpr unsigned long quickShootIdleSleepMs = 10;

// A camera's name for a file reduced to a plain base name: no folders, no "." or "..", no control
// characters. Empty when nothing usable is left.
QString safeBaseName(const QString &cameraName)
{
    QString name = cameraName;
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

// The path of name inside folder; empty when it would lie outside.
QString pathInside(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return QString();
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(root + u'/' + name);
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return path.startsWith(prefix) && path.size() > prefix.size() ? path : QString();
}

bool isTemporaryName(const QString &name)
{
    if (name.startsWith(u'.') || name.endsWith(u'~'))
        return true;
    const QString suffix = QFileInfo(name).suffix().toLower();
    return temporarySuffixes.contains(suffix);
}

// name_2.ext, name_3.ext, ... : the first that is neither on disk nor taken.
QString uniqueName(const QString &path, const std::function<bool(const QString &)> &taken)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = info.path() + u'/' + info.completeBaseName() + u'_';
    QString unique;
    for (int n = 2; unique.isEmpty() || taken(unique) || QFileInfo::exists(unique); ++n)
        unique = stem + QString::number(n) + suffix;
    return unique;
}

// A camera as the user knows it: its name and kind.
QString cameraName(const WzCameraControl *camera)
{
    return QStringLiteral("%1 (%2)").arg(camera->name(), camera->typeName());
}

} // namespace

WzTurntableSequence::WzTurntableSequence(const std::shared_ptr<WzObjectProjectController> &controller,
                                         const QList<WzCameraControl *> &cameras, WzTurntableControl *table,
                                         QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_incompleteFileTimeout(incompleteFileTimeoutMs)
    , m_table(table)
{
    for (WzCameraControl *camera : cameras) {
        m_cameras.append(camera);
        if (!camera)
            continue;
        connect(camera, &WzCameraControl::newImage, this, &WzTurntableSequence::newImage);
        connect(camera, &WzCameraControl::newImageNotify, this, &WzTurntableSequence::newImageNotify);
        // Named here: the camera may be gone when the run stops.
        const QString name = cameraName(camera);
        connect(camera, &WzCameraControl::lost, this, [this, name](const QString &reason) {
            deviceFailed(QStringLiteral("The camera %1 went away: %2").arg(name, reason));
        });
        connect(camera, &WzCameraControl::captureFailed, this, [this, name](const QString &reason) {
            deviceFailed(QStringLiteral("The camera %1 took no picture: %2").arg(name, reason));
        });
    }
    if (table)
        connect(table, &WzTurntableControl::failed, this, &WzTurntableSequence::deviceFailed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &WzTurntableSequence::directoryChanged);
    m_fileTimer.setSingleShot(true);
    m_fileTimer.setInterval(fileRetryMs);
    connect(&m_fileTimer, &QTimer::timeout, this, &WzTurntableSequence::slotFileTimer);
    if (const WzObjectProjectSPtr project = controller ? controller->project() : WzObjectProjectSPtr()) {
        if (WzTurntablePosition *position = tablePosition())
            position->setSize(project->columns(), project->rows(), project->states());
        m_downloadPosition.setSize(project->columns(), project->rows(), project->states());
        m_startPosition.setSize(project->columns(), project->rows(), project->states());
    }
}

WzTurntableSequence::~WzTurntableSequence() = default;

WzTurntableSequence *WzTurntableSequence::ofProject(const QSharedPointer<WzObjectProject> &project)
{
    return project ? dynamic_cast<WzTurntableSequence *>(project->captureSequence()) : nullptr;
}

bool WzTurntableSequence::hasCamera() const
{
    return cameras().value(0) != nullptr;
}

void WzTurntableSequence::takeShot(bool saveToRam)
{
    WzCameraControl *camera = cameras().value(0);
    if (!camera)
        return;
    if (camera->isLiveViewActive())
        camera->stopLiveView();
    camera->setSaveToRam(saveToRam);
    // The shot comes back through the capture dock, which shows it in the viewer.
    camera->trigger();
}

void WzTurntableSequence::toggleLiveView()
{
    WzCameraControl *camera = cameras().value(0);
    if (!camera)
        return;
    if (camera->isLiveViewActive())
        camera->stopLiveView();
    else
        camera->startLiveView();
}

QList<WzCameraControl *> WzTurntableSequence::cameras() const
{
    QList<WzCameraControl *> list;
    for (const QPointer<WzCameraControl> &camera : m_cameras)
        list.append(camera.data());
    return list;
}

WzTurntableControl *WzTurntableSequence::table() const
{
    return m_table;
}

WzTurntablePosition *WzTurntableSequence::tablePosition() const
{
    return m_table ? m_table->position() : nullptr;
}

QString WzTurntableSequence::stateText(States s) const
{
    if (s == Unknown)
        s = m_state;
    switch (s) {
    case Unknown:
        return tr("Unknown");
    case Paused:
        return tr("Paused");
    case Start:
        return tr("Start");
    case QuickShoot:
        return tr("Quick Shoot");
    case CapturingImage:
        return withDownloadCell(tr("Capturing Image"), tr("Capturing Image (%1/%2)"));
    case DownloadImage:
        return withDownloadCell(tr("Download Image"), tr("Download Image (%1/%2)"));
    case CapturePause:
        return tr("Capture Pause");
    case Moving:
        return withDownloadCell(tr("Moving"), tr("Moving (%1/%2)"));
    case MovePause:
        return tr("Move Pause");
    case Finished:
        return tr("Finished");
    case Aborted:
        return tr("Aborted");
    }
    return QString();
}

// Every line of the log names a cell as the project counts it, from 1: the cell the next image
// fills. The table's own position would count the run's stops, which lag behind the cells when
// one stop brings two files, and would leave out the row chosen to shoot into.
QString WzTurntableSequence::withDownloadCell(const QString &withoutCell, const QString &withCell) const
{
    if (m_downloadPosition.isPastEnd())
        return withoutCell;
    const QPoint cell = downloadCell();
    return withCell.arg(cell.x()).arg(cell.y());
}

void WzTurntableSequence::setStartPosition(int column, int row, int state)
{
    m_startPosition.setPosition(column, row, state);
}

void WzTurntableSequence::setGridSize(int columns, int rows, int states)
{
    if (WzTurntablePosition *position = tablePosition())
        position->setSize(columns, rows, states);
    m_downloadPosition.setSize(columns, rows, states);
}

void WzTurntableSequence::setState(States s)
{
    const States next = m_aborted ? Aborted : s;
    if (next == m_state)
        return;
    const QString text = stateText(next);
    qCDebug(lcCapture) << "Set State: " << text;
    emit messageLog(QStringLiteral("State: ") + text);
    if (m_paused) {
        // The first change after a pause request is held back; the sequence waits in Paused.
        if (m_state != Paused) {
            m_nextState = next;
            m_state = Paused;
            emit stateChanged(Paused);
        }
        return;
    }
    m_state = next;
    m_nextState = Unknown;
    // A run that has ended takes no more files.
    if (next == Finished)
        stopTakingFiles();
    else if (next == Aborted)
        stopWatching();
    emit stateChanged(next);
    if (!m_aborted)
        enterState(next);
}

void WzTurntableSequence::enterState(States s)
{
    switch (s) {
    case Start:
        QTimer::singleShot(0, this, &WzTurntableSequence::startTable);
        break;
    case CapturingImage:
        QTimer::singleShot(0, this, &WzTurntableSequence::triggerCamera);
        break;
    case DownloadImage:
        if (m_downloadMode == NoDownload && !m_quickShootActive) {
            advanceDownload();
            emitCurrentImage();
            setState(CapturePause);
        } else if (m_interleaved && m_downloadMode == DownloadFromFolder && !m_quickShootActive && !turnDone()) {
            setState(CapturePause);
        }
        break;
    case CapturePause:
        QTimer::singleShot(m_postTriggerDelay, this, &WzTurntableSequence::postTriggerPauseEnded);
        break;
    case Moving:
        QTimer::singleShot(0, this, &WzTurntableSequence::moveTable);
        break;
    case MovePause:
        QTimer::singleShot(m_preTriggerDelay, this, &WzTurntableSequence::preTriggerPauseEnded);
        break;
    case Finished:
        QTimer::singleShot(0, this, &WzTurntableSequence::finish);
        break;
    default:
        break;
    }
}

void WzTurntableSequence::abortWithError(const QString &text)
{
    // The first reason stands: what fails after the stop is its consequence.
    if (m_aborted)
        return;
    emit errorLog(text);
    // Set before the abort is announced, so that its receivers can tell the user why.
    m_abortReason = text;
    abort();
}

void WzTurntableSequence::deviceFailed(const QString &reason)
{
    // A resting sequence (the viewer's test shots) has no run to stop.
    if (m_state == Unknown || isOver())
        return;
    abortWithError(reason);
}

QString WzTurntableSequence::tableFailure(const QString &text) const
{
    const QString reason = m_table ? m_table->failure() : QString();
    return reason.isEmpty() ? text : QStringLiteral("%1: %2").arg(text, reason);
}

void WzTurntableSequence::reset()
{
    m_aborted = false;
    m_abortReason.clear();
    m_quickShootActive = false;
    m_singleShot = false;
    m_singleStepPending = false;
    if (WzTurntablePosition *position = tablePosition())
        position->setPosition(0, 0, 0);
    m_downloadPosition.setPosition(0, 0, 0);
}

void WzTurntableSequence::start()
{
    const auto controller = m_controller.lock();
    if (!controller || !controller->project())
        return;
    reset();
    m_writtenFiles.clear();
    watch();
    if (m_downloadMode == DownloadFromFolder && m_folderMode != UseInPlace && takesFilesInPlace())
        emit messageLog(QStringLiteral("The watched folder is the capture folder: its images are used where they are"));
    if (m_table)
        m_table->startSequence(m_table->position()->columns, m_table->position()->rows);
    setState(Start);
}

void WzTurntableSequence::startTable()
{
    if (isOver())
        return;
    if (m_table && m_table->hasMoveTo() && !m_table->hasStep()) {
        const WzTurntablePosition *position = m_table->position();
        if (!m_table->moveTo(position->column, position->row)) {
            abortWithError(tableFailure(QStringLiteral("Could not move table")));
            return;
        }
    }
    setState(CapturingImage);
}

void WzTurntableSequence::triggerCamera()
{
    if (isOver())
        return;
    switch (m_triggerMode) {
    case TriggerCameras:
        // Copied: a camera call runs the event loop, in which the list may be looked at.
        for (const QPointer<WzCameraControl> &entry : QList<QPointer<WzCameraControl>>(m_cameras)) {
            QPointer<WzCameraControl> camera = entry;
            // A retired camera's device has gone; the object goes a moment later.
            if (!camera || camera->isRetired()) {
                abortWithError(QStringLiteral("No camera"));
                continue;
            }
            // Before the call: the image may arrive while it runs.
            setState(DownloadImage);
            if (camera->trigger() != 0)
                abortWithError(QStringLiteral("Error triggering camera"));
        }
        break;
    case TriggerByTable:
        if (m_table && m_table->hasTriggerCamera()) {
            setState(DownloadImage);
            if (!m_table->triggerCamera())
                abortWithError(tableFailure(QStringLiteral("Error while triggering camera from the turntable")));
        } else {
            abortWithError(QStringLiteral("Unable to trigger the camera from the turntable"));
        }
        break;
    default:
        emit messageLog(QStringLiteral("Please trigger the camera."));
        setState(DownloadImage);
        break;
    }
}

void WzTurntableSequence::newImageNotify()
{
    if (!m_interleaved || m_quickShootActive || m_state != DownloadImage)
        return;
    emit debugLog(QStringLiteral("Interleaved download (%1/%2)").arg(downloadCell().x()).arg(downloadCell().y()));
    setState(CapturePause);
    QCoreApplication::processEvents();
}

QSharedPointer<WzObjectImage> WzTurntableSequence::downloadImage()
{
    const auto controller = m_controller.lock();
    const WzObjectProjectSPtr project = controller ? controller->project() : WzObjectProjectSPtr();
    if (!project || m_downloadPosition.index() < 0)
        return {};
    WzObjectImageSPtr image = project->imageAt(m_startPosition.index() + m_downloadPosition.index());
    if (!image)
        emit errorLog(QStringLiteral("No current image!"));
    return image;
}

void WzTurntableSequence::advanceDownload()
{
    m_downloadPosition.advance();
}

QPoint WzTurntableSequence::downloadCell() const
{
    return {m_startPosition.column + m_downloadPosition.column + 1, m_startPosition.row + m_downloadPosition.row + 1};
}

void WzTurntableSequence::emitCurrentImage()
{
    emit currentImageChanged(m_startPosition.column + m_downloadPosition.column,
                             m_startPosition.row + m_downloadPosition.row,
                             m_startPosition.state + m_downloadPosition.state);
}

QString WzTurntableSequence::patternName(const WzObjectImageSPtr &image) const
{
    const WzObjectProject *project = image->project();
    if (!project)
        return QString();
    return evaluateFileNameExpression(m_renamePattern, image->column(), image->row(), image->state(), 0,
                                      project->columns(), project->rows(), project->states(), project->animations(),
                                      project->config());
}

bool WzTurntableSequence::isShownByOtherImage(const QString &path, const WzObjectImageSPtr &image) const
{
    const auto controller = m_controller.lock();
    const WzObjectProjectSPtr project = controller ? controller->project() : WzObjectProjectSPtr();
    if (!project)
        return false;
    const QString cleanPath = QDir::cleanPath(path);
    for (const WzObjectImageSPtr &other : project->imageList()) {
        if (other != image && !other->fileName().isEmpty() && QDir::cleanPath(other->absoluteFileName()) == cleanPath)
            return true;
    }
    return false;
}

QString WzTurntableSequence::captureTarget(const QString &name, bool byPattern, const WzObjectImageSPtr &image)
{
    QString path = pathInside(m_captureFolder, name);
    if (path.isEmpty()) {
        abortWithError(QStringLiteral("Not a file name in the capture folder: '%1'").arg(name));
        return QString();
    }
    const auto takenByRun = [this](const QString &candidate) { return m_writtenFiles.contains(candidate); };
    const bool exists = QFileInfo::exists(path);
    if (byPattern && exists && !m_replaceExisting && !takenByRun(path)) {
        // The pattern's names were asked about before the run; this file came later.
        abortWithError(QStringLiteral("The file '%1' exists already and is not overwritten").arg(path));
        return QString();
    }
    const bool taken = takenByRun(path) || (exists && (!byPattern || isShownByOtherImage(path, image)));
    if (taken) {
        // Never over an image of this run or one that the project shows: the new image gets a
        // name of its own.
        const QString unique = uniqueName(path, takenByRun);
        emit errorLog(QStringLiteral("The file '%1' exists already; the image was written as '%2'").arg(path, unique));
        path = unique;
    }
    return path;
}

void WzTurntableSequence::newImage(const QByteArray &data, const QString &fileName)
{
    auto *camera = qobject_cast<WzCameraControl *>(sender());
    qCDebug(lcCapture) << "Camera Index: " << (camera ? m_cameras.indexOf(camera) : -1);
    QString name = safeBaseName(fileName);
    const bool wanted = !m_aborted && !data.isEmpty() && m_downloadMode == DownloadFromCamera
                        && (!m_downloadPosition.isPastEnd() || !m_interleaved)
                        && (m_state == DownloadImage || m_interleaved);
    const WzObjectImageSPtr image = wanted ? downloadImage() : WzObjectImageSPtr();
    if (image) {
        const WzObjectProjectSPtr project = m_controller.lock()->project();
        if (name.isEmpty())
            name = patternName(image);
        // An image sequence keeps its file names: the new image replaces the file.
        const bool inPlace = project->inputType() == 3;
        const QString target = inPlace ? image->absoluteFileName()
                                       : captureTarget(m_renameFiles ? patternName(image) : name, m_renameFiles, image);
        bool written = false;
        if (!target.isEmpty()) {
            emit messageLog(QStringLiteral("Writing (%2/%3) file '%1'")
                                .arg(target)
                                .arg(downloadCell().x())
                                .arg(downloadCell().y()));
            const auto fill = [&data](QFileDevice &out) { return out.write(data) == data.size(); };
            written = writeCaptureFile(target, fill, inPlace);
            if (!written)
                abortWithError(QStringLiteral("Error writing '%1'").arg(target));
        }
        if (written) {
            m_writtenFiles.insert(target);
            // Shot into the folder the user gave the capture: the project publishes it wherever it
            // lies, also after the program has started again.
            project->choices().remember(QFileInfo(target).absolutePath());
            // Only a file that is complete on disk becomes the cell's image. The command has the
            // cell's thumbnail made anew; a file replaced in place keeps its name and needs it here.
            if (!inPlace)
                m_controller.lock()->slotReplaceInputImage(image, target);
            else
                image->markThumbnailStale();
            emit imageFiled(image->column(), image->row(), image->state());
            if (m_quickShootActive)
                emit stateChanged(m_state);
            else if (!m_interleaved)
                setState(CapturePause);
            project->emitImagesUpdated();
            advanceDownload();
            emitCurrentImage();
            QCoreApplication::processEvents();
        }
    }
}

QList<std::pair<QString, WzFileStamp>> WzTurntableSequence::folderFiles() const
{
    // Also what is no plain file (a FIFO): the log names it instead of passing over it.
    const QDir folder(m_watchedFolder);
    const QStringList names = folder.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::Readable, QDir::Name);
    QList<std::pair<QString, WzFileStamp>> files;
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        if (const std::optional<WzFileStamp> stamp = WzFileStamp::of(path))
            files.append({path, *stamp});
    }
    // Several new files of one look are taken in the order they came, not by name (a counter
    // that restarts, a tool that names its files otherwise).
    std::stable_sort(files.begin(), files.end(),
                     [](const auto &a, const auto &b) { return a.second.changedNs < b.second.changedNs; });
    return files;
}

void WzTurntableSequence::setWatchFolder(const QString &path)
{
    stopWatching();
    m_watchedFolder = path;
    watch();
}

void WzTurntableSequence::watch()
{
    if (m_watching || m_watchedFolder.isEmpty())
        return;
    m_watching = true;
    m_watchSinceNs = WzFileStamp::clockNs();
    m_folderIdentity = folderIdentity(m_watchedFolder);
    m_runFolder = m_folderIdentity;
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    if (m_folderIdentity)
        m_watcher.addPath(m_watchedFolder);
    else
        emit messageLog(QStringLiteral("The watched folder '%1' is not there: waiting for it").arg(m_watchedFolder));
    // What is there already is no shot of this run, under whatever name it comes again.
    m_shots.clear();
    m_pendingFiles.clear();
    m_filedInPlace.clear();
    takeEarlierFiles(folderFiles());
    m_fileTimer.start();
}

void WzTurntableSequence::takeEarlierFiles(const QList<std::pair<QString, WzFileStamp>> &files)
{
    WzShotRegistry::Files earlier;
    for (const auto &[path, stamp] : files) {
        const QString name = QFileInfo(path).fileName();
        m_shots.setLookedAt(name, stamp);
        // Only what may become a shot under another name needs its bytes read.
        if (stamp.regular && (WzImageFileCheck::hasImageName(name) || isTemporaryName(name)))
            earlier.append({path, stamp});
    }
    m_shots.addEarlierFiles(earlier);
}

void WzTurntableSequence::stopTakingFiles()
{
    m_watching = false;
    m_fileTimer.stop();
    for (const PendingFile &file : std::as_const(m_pendingFiles)) {
        emit messageLog(QStringLiteral("Not filed: '%1': the run has finished").arg(file.path));
        m_shots.setLookedAt(QFileInfo(file.path).fileName(), file.stamp);
    }
    m_pendingFiles.clear();
}

void WzTurntableSequence::stopWatching()
{
    m_watching = false;
    m_fileTimer.stop();
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_pendingFiles.clear();
}

WzTurntableSequence::FolderIdentity WzTurntableSequence::folderIdentity(const QString &path)
{
    struct stat info = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return std::pair<quint64, quint64>{info.st_dev, info.st_ino};
}

bool WzTurntableSequence::followFolder()
{
    const FolderIdentity identity = folderIdentity(m_watchedFolder);
    if (identity == m_folderIdentity)
        return identity.has_value();
    // Gone for now (moved away, a share unmounted), back, or another folder in its place: what
    // this run has seen stays known.
    const bool wasThere = m_folderIdentity.has_value();
    m_folderIdentity = identity;
    if (m_watching) {
        const QString what =
            !identity                                 ? QStringLiteral("went away: waiting for it")
            : !m_runFolder || identity == m_runFolder ? QStringLiteral("is there: new files in it are shots")
            : wasThere ? QStringLiteral("was replaced by another folder: new files in it are shots")
                       : QStringLiteral("is there, but it is another folder: new files in it are shots");
        emit messageLog(QStringLiteral("The watched folder '%1' %2").arg(m_watchedFolder, what));
    }
    if (!identity)
        return false;
    if (!m_runFolder)
        m_runFolder = identity;
    // The watch of a folder that was moved away follows it: the one now there is watched anew.
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_watcher.addPath(m_watchedFolder);
    // A file that was there before the watch began (in a stand-in folder, say) is no shot.
    QList<std::pair<QString, WzFileStamp>> earlier;
    for (const auto &[path, stamp] : folderFiles()) {
        if (stamp.changedNs < m_watchSinceNs && !m_shots.isUnchanged(QFileInfo(path).fileName(), stamp))
            earlier.append({path, stamp});
    }
    takeEarlierFiles(earlier);
    return true;
}

void WzTurntableSequence::noteNewFile(const QString &path, const WzFileStamp &stamp)
{
    // Every file is looked at once as it is; the log says what became of those that are no shot.
    const QString name = QFileInfo(path).fileName();
    if (!m_watching) {
        emit messageLog(QStringLiteral("Not filed: '%1': the run has finished").arg(path));
        return;
    }
    if (!stamp.regular) {
        emit messageLog(QStringLiteral("Ignored '%1': not a plain file").arg(path));
        return;
    }
    if (isTemporaryName(name)) {
        emit messageLog(QStringLiteral("Ignored '%1': a hidden or temporary file").arg(path));
        return;
    }
    if (!WzImageFileCheck::hasImageName(name)) {
        emit messageLog(QStringLiteral("Skipped '%1': not an image file").arg(path));
        return;
    }
    qCDebug(lcCapture) << "New File " << path;
    m_pendingFiles.append(PendingFile(path, stamp));
    if (!m_fileTimer.isActive())
        m_fileTimer.start();
}

void WzTurntableSequence::directoryChanged(const QString &)
{
    if (m_aborted || !followFolder())
        return;
    for (const auto &[path, stamp] : folderFiles()) {
        // A name is looked at again whenever its file is another or has changed: written anew,
        // written in place, renamed over, given another time.
        const QString name = QFileInfo(path).fileName();
        if (m_shots.isUnchanged(name, stamp))
            continue;
        const auto isPath = [&path](const PendingFile &pending) { return pending.path == path; };
        if (std::any_of(m_pendingFiles.cbegin(), m_pendingFiles.cend(), isPath))
            continue;
        m_shots.setLookedAt(name, stamp);
        noteNewFile(path, stamp);
    }
}

bool WzTurntableSequence::hasSettled(PendingFile &file, const WzFileStamp &now)
{
    const bool settled = file.checked && now.size > 0 && now == file.stamp;
    file.stamp = now;
    file.checked = true;
    return settled;
}

bool WzTurntableSequence::isWholeImage(PendingFile &file)
{
    // Decoding costs: a file is looked at again only once it has changed.
    if (file.incompleteFor.isValid() && file.stamp == file.checkedStamp) {
        // The problem names the file.
        if (file.incompleteFor.elapsed() >= m_incompleteFileTimeout)
            abortWithError(QStringLiteral("A shot did not become a whole image: %1").arg(file.problem));
        return false;
    }
    const WzImageFileCheck check = WzImageFileCheck::of(file.path);
    if (check.result == WzImageFileCheck::Complete)
        return true;
    // Perhaps its writer closed it and appends the rest later: it gets time to change.
    emit debugLog(QStringLiteral("Waiting for the rest of a shot: %1").arg(check.problem));
    file.checkedStamp = file.stamp;
    file.problem = check.problem;
    file.incompleteFor.start();
    return false;
}

QStringList WzTurntableSequence::takeCompleteFiles(const QList<qsizetype> &settled)
{
    QStringList complete;
    QList<qsizetype> done;
    for (const qsizetype i : settled) {
        PendingFile &file = m_pendingFiles[i];
        if (!m_shots.isReady()) {
            if (!std::exchange(file.toldWaiting, true))
                emit debugLog(QStringLiteral("Waiting for '%1': the files that were in the watched folder before the "
                                             "run are still being read")
                                  .arg(file.path));
            continue;
        }
        if (file.digest.isEmpty() || !(file.digestStamp == file.stamp)) {
            file.digest = contentDigest(file.path, file.stamp);
            file.digestStamp = file.stamp;
        }
        const QString holder = file.digest.isEmpty() ? QString() : m_shots.holderOf(file.digest);
        if (!holder.isEmpty()) {
            emit messageLog(
                holder == file.path
                    ? QStringLiteral("Not filed: '%1': it holds the picture it held before").arg(file.path)
                    : QStringLiteral("Not filed: '%1': it holds the same picture as '%2'").arg(file.path, holder));
            done.append(i);
            continue;
        }
        // A file that changed while it was read is read again once it stands still; one that
        // cannot be read stays until the decoder's verdict stops the run.
        if (!isWholeImage(file) || file.digest.isEmpty()) {
            if (m_aborted)
                return {};
            continue;
        }
        if (const auto cell = m_filedInPlace.constFind(file.path); cell != m_filedInPlace.cend())
            emit errorLog(QStringLiteral("The shot of cell (%1/%2) was written over: '%3' holds another picture now")
                              .arg(cell->x())
                              .arg(cell->y())
                              .arg(file.path));
        // Known from now on: the same bytes later in this look are no second shot.
        m_shots.addShot(file.digest, file.path);
        complete.append(file.path);
        done.append(i);
    }
    for (auto it = done.crbegin(); it != done.crend(); ++it) {
        m_shots.setLookedAt(QFileInfo(m_pendingFiles.at(*it).path).fileName(), m_pendingFiles.at(*it).stamp);
        m_pendingFiles.removeAt(*it);
    }
    return complete;
}

void WzTurntableSequence::slotFileTimer()
{
    if (m_aborted || !m_watching)
        return;
    // The folder is also looked through here: a network or FUSE mount tells no one of new files.
    directoryChanged(m_watchedFolder);
    if (!m_folderIdentity) {
        // Its files are looked at when it is back.
        m_fileTimer.start();
        return;
    }
    QList<qsizetype> settled;
    for (qsizetype i = 0; i < m_pendingFiles.size();) {
        PendingFile &file = m_pendingFiles[i];
        const std::optional<WzFileStamp> now = WzFileStamp::of(file.path);
        const QString name = QFileInfo(file.path).fileName();
        if (!now) {
            // Renamed or deleted by its writer before it was done: nothing to take.
            emit messageLog(QStringLiteral("Ignored '%1': it went away before it was complete").arg(file.path));
            m_pendingFiles.removeAt(i);
            continue;
        }
        if (!now->regular) {
            emit messageLog(QStringLiteral("Ignored '%1': not a plain file").arg(file.path));
            m_shots.setLookedAt(name, *now);
            m_pendingFiles.removeAt(i);
            continue;
        }
        if (WzImageFileCheck::startOf(file.path) == WzImageFileCheck::Start::NotAsImage) {
            // It will never decode, however long it is waited for.
            emit messageLog(QStringLiteral("Skipped '%1': not an image file").arg(file.path));
            m_shots.setLookedAt(name, *now);
            m_pendingFiles.removeAt(i);
            continue;
        }
        if (hasSettled(file, *now))
            settled.append(i);
        ++i;
    }
    // Looking through the processes' open files costs more: only for files that look done.
    const QSet<QString> writing = settled.isEmpty() ? QSet<QString>() : filesOpenForWriting(m_watchedFolder);
    QList<qsizetype> closed;
    for (const qsizetype i : std::as_const(settled)) {
        PendingFile &file = m_pendingFiles[i];
        if (!writing.contains(QFileInfo(file.path).canonicalFilePath())) {
            closed.append(i);
            continue;
        }
        if (!std::exchange(file.toldOpen, true))
            emit debugLog(QStringLiteral("Waiting for '%1': it is open for writing").arg(file.path));
    }
    const QStringList complete = takeCompleteFiles(closed);
    if (m_aborted)
        return;
    // Filing runs the event loop, which may bring more files: the list is done with first.
    for (const QString &path : complete)
        newImageFile(path);
    if (m_watching && !m_aborted)
        m_fileTimer.start();
}

bool WzTurntableSequence::writeCaptureFile(const QString &target, const std::function<bool(QFileDevice &)> &fill,
                                           bool ownFile) const
{
    if (!ownFile && !(m_renameFiles && m_replaceExisting))
        return writeNewFile(target, fill);
    WzSaveFile file(target);
    return file.open() && fill(file) && file.commit();
}

bool WzTurntableSequence::fileIntoPlace(const QString &source, const QString &target, bool move, QString &reason) const
{
    // A plain rename cannot leave half a file, and it refuses to replace one.
    if (move && renameWithoutReplacing(source, target))
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        reason = in.errorString();
        return false;
    }
    // Either file a capture writes finishes each write or fails with the system's reason.
    const auto copy = [&in, &reason](QFileDevice &out) {
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(copyChunkBytes);
            if (chunk.isEmpty()) {
                reason = in.errorString();
                return false;
            }
            if (out.write(chunk) != chunk.size()) {
                reason = out.errorString();
                return false;
            }
        }
        return true;
    };
    if (!writeCaptureFile(target, copy, false)) {
        if (reason.isEmpty() && QFileInfo::exists(target))
            reason = QStringLiteral("a file of that name came in meanwhile");
        else if (reason.isEmpty() && !QFileInfo(QFileInfo(target).absolutePath()).isWritable())
            reason = QStringLiteral("the capture folder cannot be written to");
        return false;
    }
    if (move && !in.remove()) {
        reason = in.errorString();
        return false;
    }
    return true;
}

bool WzTurntableSequence::takesFilesInPlace() const
{
    if (m_folderMode == UseInPlace)
        return true;
    // Copying a file into the folder it is in would only give it a second name.
    const QString watched = QFileInfo(m_watchedFolder).canonicalFilePath();
    return !watched.isEmpty() && watched == QFileInfo(m_captureFolder).canonicalFilePath();
}

bool WzTurntableSequence::folderRunFilled() const
{
    return m_downloadMode == DownloadFromFolder && !m_singleShot && m_downloadPosition.isPastEnd();
}

bool WzTurntableSequence::turnDone() const
{
    return m_table && m_table->position()->isPastEnd();
}

void WzTurntableSequence::newImageFile(const QString &path)
{
    if (m_aborted || m_downloadMode != DownloadFromFolder)
        return;
    if (m_downloadPosition.index() < 0) {
        emit messageLog(QStringLiteral("Not filed: '%1' came after the last cell was filled").arg(path));
        return;
    }
    const WzObjectImageSPtr image = downloadImage();
    const auto controller = m_controller.lock();
    if (!image || !controller)
        return;
    QString filed = path;
    if (!takesFilesInPlace()) {
        const QString target =
            captureTarget(m_renameFiles ? patternName(image) : QFileInfo(path).fileName(), m_renameFiles, image);
        if (target.isEmpty())
            return;
        const bool move = m_folderMode == MoveToCaptureFolder;
        QString reason;
        if (!fileIntoPlace(path, target, move, reason)) {
            // The cell keeps its file rather than naming one that is not there.
            const QString error = move ? QStringLiteral("Error moving file '%1' to '%2'")
                                       : QStringLiteral("Error copying file '%1' to '%2'");
            abortWithError(reason.isEmpty() ? error.arg(path, target)
                                            : (error + QStringLiteral(": %3")).arg(path, target, reason));
            return;
        }
        m_writtenFiles.insert(target);
        // A pattern that names the watched folder must not make its copy a shot of its own.
        if (QFileInfo(target).absolutePath() == QFileInfo(path).absolutePath()) {
            if (const std::optional<WzFileStamp> copy = WzFileStamp::of(target))
                m_shots.setLookedAt(QFileInfo(target).fileName(), *copy);
        }
        filed = target;
    } else {
        m_filedInPlace.insert(path, downloadCell());
    }
    emit messageLog(filed == path
                        ? QStringLiteral("Filed (%1/%2) '%3'").arg(downloadCell().x()).arg(downloadCell().y()).arg(path)
                        : QStringLiteral("Filed (%1/%2) '%3' as '%4'")
                              .arg(downloadCell().x())
                              .arg(downloadCell().y())
                              .arg(path, filed));
    // Shot into the folders the user gave the capture: the project publishes it wherever it
    // lies, also after the program has started again.
    if (const WzObjectProjectSPtr project = controller->project())
        project->choices().remember(QFileInfo(filed).absolutePath());
    // The command also has the cell's thumbnail made anew.
    controller->slotReplaceInputImage(image, filed);
    emit imageFiled(image->column(), image->row(), image->state());
    if (!m_singleShot) {
        advanceDownload();
        emitCurrentImage();
    }
    if (const WzObjectProjectSPtr project = controller->project())
        project->emitImagesUpdated();
    if (m_quickShootActive)
        emit stateChanged(m_state);
    else if (m_state == DownloadImage && !m_interleaved && !turnDone())
        setState(CapturePause);
    else if (folderRunFilled())
        // More files than shots: every cell is filled, wherever the table stands.
        setState(Finished);
}

void WzTurntableSequence::postTriggerPauseEnded()
{
    if (isOver())
        return;
    if (!m_singleShot) {
        setState(Moving);
        return;
    }
    m_paused = true;
    setState(Finished);
    m_downloadPosition.setPosition(m_downloadPosition.columns, m_downloadPosition.rows - 1, 0);
    emitCurrentImage();
}

void WzTurntableSequence::moveTable()
{
    if (isOver())
        return;
    QPointer<WzTurntableControl> table = m_table;
    if (!table) {
        abortWithError(QStringLiteral("No turn table"));
        return;
    }
    bool moved = false;
    if (table->hasStep()) {
        moved = table->step();
    } else if (table->hasMoveTo()) {
        WzTurntablePosition *position = table->position();
        position->advance();
        moved = table->moveTo(position->column, position->row);
    }
    if (!table) {
        abortWithError(QStringLiteral("No turn table"));
        return;
    }
    if (!moved) {
        abortWithError(tableFailure(QStringLiteral("Could not move table")));
        return;
    }
    if (m_aborted)
        return;
    const WzTurntablePosition *position = table->position();
    emit currentTableChanged(position->column, position->row, position->state);
    if (position->isPastEnd() && m_downloadMode == DownloadFromFolder && !m_singleShot && !folderRunFilled()) {
        // Shots of a folder may come after the table's last move: the run ends with every cell.
        emit messageLog(QStringLiteral("The table has turned through every cell: waiting for the remaining shots"));
        setState(DownloadImage);
        return;
    }
    if (position->isPastEnd() || folderRunFilled()) {
        setState(Finished);
        return;
    }
    if (m_singleStepPending && !m_paused) {
        m_paused = true;
        m_singleStepPending = false;
    }
    setState(MovePause);
}

void WzTurntableSequence::preTriggerPauseEnded()
{
    if (isOver())
        return;
    setState(CapturingImage);
}

void WzTurntableSequence::finish()
{
    emit finished();
}

void WzTurntableSequence::pause()
{
    if (m_paused)
        return;
    m_paused = true;
    m_singleStepPending = false;
}

void WzTurntableSequence::resume()
{
    if (m_aborted || !m_paused)
        return;
    m_paused = false;
    if (m_nextState != Unknown) {
        const States next = m_nextState;
        qCDebug(lcCapture) << "Next State: " << stateText(next);
        setState(next);
    }
}

void WzTurntableSequence::singleStep()
{
    if (m_aborted)
        return;
    m_quickShootActive = false;
    m_singleShot = false;
    m_singleStepPending = true;
    if (m_paused) {
        resume();
        return;
    }
    m_interleaved = false;
    if (m_state != MovePause)
        setState(MovePause);
}

void WzTurntableSequence::abort()
{
    m_paused = false;
    m_aborted = true;
    if (m_state != Aborted) {
        qCDebug(lcCapture) << "Set State: " << stateText(Aborted);
        emit messageLog(QStringLiteral("State: ") + stateText(Aborted));
        m_state = Aborted;
        m_nextState = Unknown;
        stopWatching();
        emit stateChanged(Aborted);
    }
    emit aborted();
}

void WzTurntableSequence::quickShoot()
{
    const auto controller = m_controller.lock();
    if (!controller || !controller->project())
        return;
    m_quickShootActive = true;
    m_singleShot = false;
    m_singleStepPending = false;
    m_writtenFiles.clear();
    watch();
    if (WzTurntablePosition *position = tablePosition())
        position->setPosition(0, 0, 0);
    m_downloadPosition.setPosition(0, 0, 0);
    if (m_downloadMode == DownloadFromCamera) {
        for (const QPointer<WzCameraControl> &camera : m_cameras) {
            if (camera)
                camera->clearQueue();
        }
    }
    setState(DownloadImage);
    m_aborted = false;
    m_abortReason.clear();
    QPointer<WzTurntableControl> table = m_table;
    const int columns = table ? table->position()->columns : m_downloadPosition.columns;
    const int rows = table ? table->position()->rows : m_downloadPosition.rows;
    if (!table || !table->quickShoot(columns, rows)) {
        emit errorLog(QStringLiteral("Unable to activate quick shoot."));
    } else if (table) {
        table->updateTablePosition(columns, rows - 1, 0);
        if (m_downloadMode == NoDownload) {
            m_downloadPosition.setPosition(columns, rows - 1, 0);
            emitCurrentImage();
        } else {
            QPointer<WzTurntableSequence> self(this);
            int idle = quickShootIdlePasses;
            int lastIndex = m_downloadPosition.index();
            bool lastPastEnd = m_downloadPosition.isPastEnd();
            while (self && idle > 0 && !m_aborted) {
                const int index = m_downloadPosition.index();
                const bool pastEnd = m_downloadPosition.isPastEnd();
                if (index == lastIndex && pastEnd == lastPastEnd) {
                    QThread::msleep(quickShootIdleSleepMs);
                } else {
                    lastIndex = index;
                    lastPastEnd = pastEnd;
                    idle = quickShootIdlePasses;
                    if (pastEnd)
                        break;
                }
                QCoreApplication::processEvents();
                --idle;
            }
            if (!self)
                return;
        }
    }
    setState(m_aborted ? Aborted : Finished);
}

void WzTurntableSequence::reshoot(int column, int row, int state)
{
    m_aborted = false;
    m_abortReason.clear();
    m_quickShootActive = false;
    m_singleShot = true;
    m_singleStepPending = false;
    m_paused = false;
    m_interleaved = false;
    QPointer<WzTurntableControl> table = m_table;
    if (!table) {
        emit errorLog(QStringLiteral("No turn table"));
        return;
    }
    watch();
    if (!table->moveTo(column, row) || !table) {
        abortWithError(QStringLiteral("Could not move table"));
        return;
    }
    table->position()->setPosition(column, row, state);
    m_downloadPosition.setPosition(column, row, state);
    emit currentTableChanged(column, row, state);
    emitCurrentImage();
    setState(MovePause);
}
