#include "capture/turntable/wzturntablesequence.h"

#include "base/wzchosenfiles.h"
#include "base/wzsavefile.h"
#include "capture/camera/base/wzcameracontrol.h"
#include "capture/turntable/wznewfile.h"
#include "capture/turntable/wzturntablecontrol.h"
#include "project/wzfilenameexpression.h"
#include "project/wzobjectproject.h"
#include "project/wzobjectprojectcontroller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <functional>

Q_LOGGING_CATEGORY(lcCapture, "rotavista.capture", QtInfoMsg)

namespace {

// How often new files of the watched folder are looked at until their writer is done.
constexpr int fileRetryMs = 1000;
// How long a file of the watched folder may stand unchanged without decoding completely before
// the run stops: long enough for a writer that closes the file and appends the rest later (a
// network share, a server writing as another user).
constexpr int incompleteFileTimeoutMs = 30000;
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

// name_2.ext, name_3.ext, ... : the first that is neither on disk nor taken.
QString uniqueName(const QString &path, const std::function<bool(const QString &)> &taken)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = info.path() + u'/' + info.completeBaseName() + u'_';
    QString unique;
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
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
    , m_takingCanceled(std::make_shared<std::atomic<bool>>(false))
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
        // The table tells its own log why; the run only stops.
        connect(table, &WzTurntableControl::failed, this,
                [this](const QString &reason) { deviceFailed(reason, true); });
    connect(&m_folderWatch, &WzFolderWatch::filesChanged, this,
            [this](const QList<QByteArray> &names) { folderFilesChanged(names); });
    connect(&m_folderWatch, &WzFolderWatch::filesWritten, this,
            [this](const QList<QByteArray> &names) { folderFilesChanged(names, true); });
    connect(&m_folderWatch, &WzFolderWatch::lost, this, [this] { directoryChanged(m_watchedFolder); });
    m_fileTimer.setSingleShot(true);
    m_fileTimer.setInterval(fileRetryMs);
    connect(&m_fileTimer, &QTimer::timeout, this, &WzTurntableSequence::slotFileTimer);
    connect(&m_shots, &WzShotRegistry::progress, this, &WzTurntableSequence::readingChanged);
    connect(&m_shots, &WzShotRegistry::ready, this, &WzTurntableSequence::earlierFilesKnown);
    connect(&m_shots, &WzShotRegistry::refused, this, [this](const QString &path, const QString &reason) {
        emit errorLog(QStringLiteral("Not known: '%1', which was in the watched folder before the run: it could not be "
                                     "read: %2")
                          .arg(path, reason));
    });
    if (const WzObjectProjectSPtr project = controller ? controller->project() : WzObjectProjectSPtr()) {
        if (WzTurntablePosition *position = tablePosition())
            position->setSize(project->columns(), project->rows(), project->states());
        m_downloadPosition.setSize(project->columns(), project->rows(), project->states());
        m_startPosition.setSize(project->columns(), project->rows(), project->states());
    }
}

WzTurntableSequence::~WzTurntableSequence()
{
    // A shot being taken stops at its next piece, without the window waiting for it.
    *m_takingCanceled = true;
}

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
        scheduleStep(0, &WzTurntableSequence::startTable);
        break;
    case CapturingImage:
        scheduleStep(0, &WzTurntableSequence::triggerCamera);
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
        scheduleStep(m_postTriggerDelay, &WzTurntableSequence::postTriggerPauseEnded);
        break;
    case Moving:
        scheduleStep(0, &WzTurntableSequence::moveTable);
        break;
    case MovePause:
        scheduleStep(m_preTriggerDelay, &WzTurntableSequence::preTriggerPauseEnded);
        break;
    case Finished:
        scheduleStep(0, &WzTurntableSequence::finish);
        break;
    default:
        break;
    }
}

void WzTurntableSequence::scheduleStep(int delayMs, void (WzTurntableSequence::*step)())
{
    ++m_stepsWaiting;
    QTimer::singleShot(delayMs, this, [this, step] {
        --m_stepsWaiting;
        (this->*step)();
    });
}

void WzTurntableSequence::abortWithError(const QString &text, bool told)
{
    // The first reason stands: what fails after the stop is its consequence.
    if (m_aborted)
        return;
    if (!told)
        emit errorLog(text);
    // Set before the abort is announced, so that its receivers can tell the user why.
    m_abortReason = text;
    abort();
}

void WzTurntableSequence::deviceFailed(const QString &reason, bool told)
{
    // A resting sequence (the viewer's test shots) has no run to stop.
    if (m_state == Unknown || isOver())
        return;
    abortWithError(reason, told);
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
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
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

bool WzTurntableSequence::writeCaptureFile(const QString &target, const std::function<bool(QFileDevice &)> &fill,
                                           bool ownFile) const
{
    if (!ownFile && !(m_renameFiles && m_replaceExisting))
        return writeNewFile(target, fill);
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    WzSaveFile file(target);
    return file.open() && fill(file) && file.commit();
}

bool WzTurntableSequence::folderRunFilled() const
{
    return m_downloadMode == DownloadFromFolder && !m_singleShot && m_downloadPosition.isPastEnd();
}

bool WzTurntableSequence::turnDone() const
{
    return m_table && m_table->position()->isPastEnd();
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
