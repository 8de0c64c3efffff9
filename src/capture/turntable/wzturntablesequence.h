#pragma once

#include "capture/turntable/wzfilestamp.h"
#include "capture/turntable/wzfolderwatch.h"
#include "capture/turntable/wzreadingpool.h"
#include "capture/turntable/wzshotcopy.h"
#include "capture/turntable/wzshotregistry.h"
#include "capture/turntable/wzturntableposition.h"
#include "project/wzcapturesequence.h"

#include <QElapsedTimer>
#include <QFileDevice>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class WzCameraControl;
class WzObjectProject;
class WzObjectProjectController;
class WzTurntableControl;

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

// A live capture: turns the turntable from cell to cell of the shooting grid, triggers the camera
// at each stop and files every image that arrives (camera data or a new file in a watched folder)
// into the project's image grid, one undo step per image. It is a state machine in the GUI thread,
// driven by single-shot timers; waiting calls of the table's script and of the quick shoot run the
// event loop, so every slot first checks whether the sequence was aborted meanwhile.
//
// Cameras and the table are held by guarded pointers. A camera or table that goes away, stops
// answering or whose script is stopped ends a run at once, naming the device and why; a camera
// deleted without a word makes the next trigger fail with "No camera" instead of touching a dead
// object.
class WzTurntableSequence : public QObject, public WzCaptureSequence
{
    Q_OBJECT

public:
    enum States {
        Unknown = 0,
        Paused = 1,
        Start = 2,
        QuickShoot = 3,
        CapturingImage = 4,
        DownloadImage = 5,
        CapturePause = 6,
        Moving = 7,
        MovePause = 8,
        Finished = 4096,
        Aborted = 8192,
    };
    Q_ENUM(States)

    enum TriggerMode { TriggerCameras = 0, TriggerByTable = 1, TriggerByHand = 2 };
    enum DownloadMode { DownloadFromCamera = 0, DownloadFromFolder = 1, NoDownload = 2 };
    enum FolderMode { UseInPlace = 0, CopyToCaptureFolder = 1, MoveToCaptureFolder = 2 };

    WzTurntableSequence(const std::shared_ptr<WzObjectProjectController> &controller,
                        const QList<WzCameraControl *> &cameras, WzTurntableControl *table, QObject *parent = nullptr);
    ~WzTurntableSequence() override;

    // The sequence that fills the project; null without a project or a sequence.
    static WzTurntableSequence *ofProject(const QSharedPointer<WzObjectProject> &project);

    bool hasCamera() const override;
    void takeShot(bool saveToRam) override;
    void toggleLiveView() override;

    States currentState() const { return m_state; }
    bool isPaused() const { return m_paused; }
    // Whether a step of the run waits for its timer. While none does, a paused or ended run does
    // nothing more until it is told to: no move, no trigger.
    bool hasStepWaiting() const { return m_stepsWaiting > 0; }
    // The text of s, or of the current state when s is Unknown.
    QString stateText(States s = Unknown) const;

    void setStartPosition(int column, int row, int state);
    // The size of the shooting grid: of the table's position and of the download position.
    void setGridSize(int columns, int rows, int states);
    // Watches path for new image files until the run ends; the files it holds already, or brings
    // when it appears later, are no shots. A shot is known by its picture (the image data, not
    // the tags around it). A file counts once its writer is done with it (no process has it open
    // for writing, and it did not change for one check interval): from then on that version is
    // held open, read once into a hidden copy in the capture folder, and decoded from the copy; a
    // file that changed while it was read is looked at again as a new version. A version that
    // decodes completely is filed, unless its picture is one of a file that was there when the run
    // began or of a shot this run has filed, under whatever name, time or tags; the copy then
    // takes its name in the capture folder (or the file is used where it is, if it still is that
    // version). A name whose file is written anew or in place is looked at again. One that stays
    // incomplete for the incomplete-file time-out stops the run. Temporary and hidden names, files
    // that are no plain files (FIFOs, sockets), files the image readers do not take (sidecars, raw
    // files) and files that do not begin as an image of their suffix are named in the log and left
    // alone, as is every file that is not filed; nothing is ever written into the folder. A
    // watched folder that is the capture folder has its files used where they are. The log says
    // when the folder goes, when it is there again and when another folder has taken its place.
    // After the run has finished, new files are only named in the log as not filed.
    void setWatchFolder(const QString &path);
    // Whether new files of the watched folder become shots: from the watch's start until the run
    // ends.
    bool takesFiles() const { return m_watching; }
    // Whether the pictures of the files that were in the watched folder before the run are
    // known: until then no new file is filed.
    bool knowsEarlierFiles() const { return m_shots.isReady(); }
    // How far the files that were in the watched folder before the run are read, for the user;
    // empty once they are known.
    QString readingText() const;
    // Called on the reading thread with a shot's path once its bytes are read, before it is
    // known whether they were one version of the file.
    void setReadHook(const WzShotCopy::ReadHook &hook) { m_readHook = hook; }
    void setFileCheckInterval(int ms) { m_fileTimer.setInterval(ms); }
    void setIncompleteFileTimeout(int ms) { m_incompleteFileTimeout = ms; }
    // Whether a file named by the rename pattern may replace a file of that name that is there
    // before the run (the user agreed to it). Without, such a shot stops the run.
    void setReplaceExisting(bool on) { m_replaceExisting = on; }
    void setRenamePattern(const QString &pattern) { m_renamePattern = pattern; }
    void setRenameFiles(bool on) { m_renameFiles = on; }
    void setCaptureFolder(const QString &folder) { m_captureFolder = folder; }
    void setTriggerMode(int mode) { m_triggerMode = mode; }
    void setDownloadMode(int mode) { m_downloadMode = mode; }
    void setFolderMode(int mode) { m_folderMode = mode; }
    void setInterleaved(bool on) { m_interleaved = on; }
    void setPreTriggerDelay(int ms) { m_preTriggerDelay = ms; }
    void setPostTriggerDelay(int ms) { m_postTriggerDelay = ms; }

    // Why the sequence stopped by itself; empty while it runs and after a user's abort.
    QString abortReason() const { return m_abortReason; }
    int triggerMode() const { return m_triggerMode; }
    int downloadMode() const { return m_downloadMode; }
    bool interleaved() const { return m_interleaved; }
    int preTriggerDelay() const { return m_preTriggerDelay; }
    int postTriggerDelay() const { return m_postTriggerDelay; }
    QString captureFolder() const { return m_captureFolder; }
    QString renamePattern() const { return m_renamePattern; }
    bool renameFiles() const { return m_renameFiles; }
    const WzTurntablePosition &downloadPosition() const { return m_downloadPosition; }
    // The cameras as given; an entry is null when there was none or the camera has gone.
    QList<WzCameraControl *> cameras() const;
    WzTurntableControl *table() const;

signals:
    void debugLog(const QString &text);
    void errorLog(const QString &text);
    void messageLog(const QString &text);
    void stateChanged(WzTurntableSequence::States state);
    void finished();
    void aborted();
    // The project cell of the download position.
    void currentImageChanged(int column, int row, int state);
    // An image was filed into this cell of the project.
    void imageFiled(int column, int row, int state);
    void currentTableChanged(int column, int row, int state);
    // More of the files that were in the watched folder before the run were read (readingText).
    void readingChanged();

public slots:
    void reset();
    void start();
    void pause();
    void abort();
    void resume();
    void finish();
    void quickShoot();
    void triggerCamera();
    void startTable();
    void moveTable();
    void reshoot(int column, int row, int state);
    void singleStep();
    void newImageNotify();
    void newImage(const QByteArray &data, const QString &fileName);
    void preTriggerPauseEnded();
    void postTriggerPauseEnded();
    void directoryChanged(const QString &path);
    // Files of the watched folder the kernel told of, by their names there: those written to
    // while they wait are followed as the others that wait are, at the next look.
    void folderFilesChanged(const QList<QByteArray> &names, bool writtenOnly = false);
    void slotFileTimer();

private:
    // The device and inode of a folder; none when there is no folder.
    using FolderIdentity = std::optional<std::pair<quint64, quint64>>;

    // A new file of the watched folder, with the file it was at the last check.
    struct PendingFile
    {
        PendingFile(const QString &filePath, const WzFileStamp &fileStamp)
            : path(filePath)
            , stamp(fileStamp)
        {
        }

        QString path;
        WzFileStamp stamp;
        // Looked at by a check: the next one tells whether it stood unchanged since.
        bool checked = false;
        // The version held open to be taken; the name is handed on again only once it changes.
        std::optional<WzFileStamp> handed;
        // The version the name showed at the last look, held open from the first look at it, and
        // since when: replaced before it stood still, it is still taken whole.
        std::shared_ptr<WzHeldVersion> seen;
        QElapsedTimer seenFor;
        // Set once the file did not decode completely: the file then, why, and since when it has
        // stood so.
        WzFileStamp checkedStamp;
        QString problem;
        QElapsedTimer incompleteFor;
        // The log was told that a writer still has it open, or that it waits for the files from
        // before the run to be read.
        bool toldOpen = false;
        bool toldWaiting = false;
    };
    // A version of a file that stood still, or that another file replaced before it could, held
    // open until it is taken.
    struct SettledVersion
    {
        QString path;
        std::shared_ptr<WzHeldVersion> version;
        // How long it stood under its name before another file replaced it or it was deleted;
        // none while it stands.
        std::optional<qint64> goneAfterMs;
        // Deleted before it stood still: read only to tell whether it was whole, never filed.
        bool deleted = false;
    };
    // A cell whose file is used where it is in the watched folder.
    struct CellInPlace
    {
        QPoint cell;
        QWeakPointer<class WzObjectImage> image;
    };

    void setState(States s);
    void enterState(States s);
    // Runs step from the event loop after delayMs, counted in m_stepsWaiting until it runs.
    void scheduleStep(int delayMs, void (WzTurntableSequence::*step)());
    // A step that was waiting for its timer finds the run over: aborted, or finished meanwhile
    // (a watched folder that filled every cell before the table got there).
    bool isOver() const { return m_aborted || m_state == Finished; }
    // Stops the run, saying why (in the log too, unless it was told there already); nothing more
    // once it was stopped.
    void abortWithError(const QString &text, bool told = false);
    // A camera or the table can no longer be used: a run under way stops, saying why.
    void deviceFailed(const QString &reason, bool told = false);
    // The text of a failed table call, with why the table can no longer be used when it knows.
    QString tableFailure(const QString &text) const;
    WzTurntablePosition *tablePosition() const;
    // The project image of the download position, or null (with "No current image!" when the
    // position is inside the grid but the project has no image there).
    QSharedPointer<class WzObjectImage> downloadImage();
    void advanceDownload();
    void emitCurrentImage();
    // The project cell of the download position, counted from 1 as the user counts.
    QPoint downloadCell() const;
    // The state's text with the cell the next image fills (%1 its column, %2 its row), or the
    // text without a cell when the grid has none left.
    QString withDownloadCell(const QString &withoutCell, const QString &withCell) const;
    // The name the rename pattern gives the image's cell; empty when it cannot be evaluated.
    QString patternName(const QSharedPointer<class WzObjectImage> &image) const;
    // Where the image of a cell goes in the capture folder; empty, and the run stopped, when the
    // name would lead out of it or a pattern's file that was not there before the run would be
    // replaced. A name that is taken (by this run, by a file the project shows, or any file when
    // the name is the camera's or the folder's own) becomes a unique one.
    QString captureTarget(const QString &name, bool byPattern, const QSharedPointer<class WzObjectImage> &image);
    bool isShownByOtherImage(const QString &path, const QSharedPointer<class WzObjectImage> &image) const;
    // Whether a new file of the watched folder kept its (non-empty) file since the last check;
    // records it for the next.
    static bool hasSettled(PendingFile &file, const WzFileStamp &now);
    // Writes a captured file: a new one that never takes the name of a file that is there, except
    // the cell's own file (ownFile) and a pattern's file the user agreed to lose.
    bool writeCaptureFile(const QString &target, const std::function<bool(QFileDevice &)> &fill, bool ownFile) const;
    // Gives the copy of a watched file the target's name, which it takes only as writeCaptureFile
    // does; a move then deletes the watched file if it still is the version copied. False with the
    // system's reason, when it gives one, in reason.
    bool fileIntoPlace(WzShotCopy &copy, const QString &target, bool move, QString &reason) const;
    // A file of the watched folder that cannot be taken at all, and what the log says of it (%1
    // its path).
    struct Untaken
    {
        QString path;
        WzFileStamp stamp;
        QString text;
    };
    // The folder's readable entries with the file each names, in the order they came (by the time
    // their file last changed, then by name); in untaken, those that cannot be read and those
    // whose names are in another encoding than the system's.
    // Looks at one file of the folder as it is now: a new one, or another under a name seen before.
    void lookAtFile(const QString &path, const WzFileStamp &stamp);
    QList<std::pair<QString, WzFileStamp>> folderFiles(QList<Untaken> *untaken = nullptr) const;
    // Starts taking new files of the watched folder, unless it does so already; what the folder
    // holds now is no shot.
    void watch();
    // Files that were in the folder before the watch began: each name is looked at as it is, and
    // the bytes of those that may become shots under another name are known from now on.
    void takeEarlierFiles(const QList<std::pair<QString, WzFileStamp>> &files);
    // Takes no more files: those still awaited are named in the log as not filed, and new ones
    // are from now on. The folder stays watched for that.
    void stopTakingFiles();
    void stopWatching();
    // Whether the watched folder is there; the log says when it goes, comes back, or another
    // folder takes its place. Files of a folder that comes that were there before the watch began
    // are no shots.
    bool followFolder();
    static FolderIdentity folderIdentity(const QString &path);
    // Looks at a name of the watched folder whose file is new or has changed: waits for an image
    // file, names any other in the log.
    void noteNewFile(const QString &path, const WzFileStamp &stamp);
    // Tells text (%1 the path) of a file that is no shot, unless it was told of that file.
    void tellOnce(const QString &path, const WzFileStamp &stamp, const QString &text);
    // Looks at the new files of the watched folder: those gone, no plain files or no images are
    // told and dropped. The indexes of those that stood still since the last look.
    QList<qsizetype> lookAtPendingFiles();
    // The name of a new file shows now (none when it went away): a version not seen before is
    // held open at once; the one seen before, when another file replaced it whole, is taken all
    // the same, and one deleted is read to tell whether it was whole. True for one deleted.
    bool followVersion(PendingFile &file, const std::optional<WzFileStamp> &now);
    // How many versions are held open, seen or settled.
    qsizetype heldVersions() const;
    // A file that stood still and is closed: its version is held open to be taken, unless it was
    // taken already or stays incomplete (which stops the run after the time-out).
    void handOn(PendingFile &file);
    // The files from before the run are read: new ones can be told from them.
    void earlierFilesKnown();
    // Takes the next held version on the reading thread, unless one is being taken.
    void takeNextVersion();
    void versionTaken(const std::shared_ptr<WzShotCopy> &copy, const SettledVersion &taken);
    // Files a new picture, or tells that it is known.
    void judgeShot(WzShotCopy &copy, bool current);
    // Files the copy into the next cell.
    void fileShot(WzShotCopy &copy);
    // What the log says of a file whose picture is known.
    static QString knownPictureText(const QString &path, const WzShotContent &content,
                                    const WzShotRegistry::Holder &holder);
    // The cell's thumbnail is made anew: its file in the watched folder holds another picture.
    void refreshCellInPlace(const QString &path);
    PendingFile *pendingFile(const QString &path);
    void removePendingFile(const QString &path);
    // Takes nothing more, and forgets the versions held.
    void dropSettledVersions();
    // Whether files of the watched folder are used where they are rather than copied or moved.
    bool takesFilesInPlace() const;
    // Every cell of a watched-folder run has its file: the table need not go on.
    bool folderRunFilled() const;
    // The table has turned through its whole grid.
    bool turnDone() const;

    std::weak_ptr<WzObjectProjectController> m_controller;
    bool m_singleShot = false;
    bool m_singleStepPending = false;
    int m_triggerMode = TriggerCameras;
    int m_downloadMode = DownloadFromCamera;
    int m_folderMode = UseInPlace;
    bool m_interleaved = false;
    int m_preTriggerDelay = 3000;
    int m_postTriggerDelay = 5000;
    bool m_paused = false;
    bool m_aborted = false;
    bool m_quickShootActive = false;
    WzFolderWatch m_folderWatch;
    bool m_watching = false;
    // The watched folder when last seen, none while it is not there; and the folder of the run,
    // the first that was there.
    FolderIdentity m_folderIdentity;
    FolderIdentity m_runFolder;
    // When the watch began: files changed before are no shots, wherever they come from.
    qint64 m_watchSinceNs = 0;
    WzShotRegistry m_shots;
    QList<PendingFile> m_pendingFiles;
    QList<SettledVersion> m_settled;
    // One version is taken at a time, in the order they stood still, on a thread of its own.
    WzReadingPool m_takingPool{1};
    bool m_taking = false;
    quint64 m_takingGeneration = 0;
    std::shared_ptr<std::atomic<bool>> m_takingCanceled;
    WzShotCopy::ReadHook m_readHook;
    // Whether the log was told that the files from before the run are being read.
    bool m_toldReading = false;
    // Files of the watched folder that cells of this run use where they are, with their cells.
    QHash<QString, CellInPlace> m_filedInPlace;
    // Per path of a file that is no shot: the file (its inode) and what the log said of it.
    QHash<QString, std::pair<quint64, QString>> m_toldFiles;
    QString m_watchedFolder;
    QString m_renamePattern;
    bool m_renameFiles = false;
    bool m_replaceExisting = false;
    QString m_abortReason;
    QTimer m_fileTimer;
    int m_incompleteFileTimeout;
    QList<QPointer<WzCameraControl>> m_cameras;
    QPointer<WzTurntableControl> m_table;
    QString m_captureFolder;
    WzTurntablePosition m_downloadPosition;
    WzTurntablePosition m_startPosition;
    States m_state = Unknown;
    States m_nextState = Unknown;
    int m_stepsWaiting = 0;
    // The files this run has written, so that two cells never share one.
    QSet<QString> m_writtenFiles;
};
