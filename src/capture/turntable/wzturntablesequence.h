#pragma once

#include "capture/turntable/wzturntableposition.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <memory>

class WzCameraControl;
class WzObjectProjectController;
class WzTurntableControl;

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

// A live capture: turns the turntable from cell to cell of the shooting grid, triggers the camera
// at each stop and files every image that arrives (camera data or a new file in a watched folder)
// into the project's image grid, one undo step per image. It is a state machine in the GUI thread,
// driven by single-shot timers; waiting calls of the table's script and of the quick shoot run the
// event loop, so every slot first checks whether the sequence was aborted meanwhile.
//
// Cameras and the table are held by guarded pointers: a camera that goes away while the sequence
// runs makes the next trigger fail with "No camera" and abort instead of touching a dead object.
class WzTurntableSequence : public QObject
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

    States currentState() const { return m_state; }
    bool isPaused() const { return m_paused; }
    // The text of s, or of the current state when s is Unknown.
    QString stateText(States s = Unknown) const;

    void setStartPosition(int column, int row, int state);
    // The size of the shooting grid: of the table's position and of the download position.
    void setGridSize(int columns, int rows, int states);
    void setWatchFolder(const QString &path);
    void setRenamePattern(const QString &pattern) { m_renamePattern = pattern; }
    void setRenameFiles(bool on) { m_renameFiles = on; }
    void setCaptureFolder(const QString &folder) { m_captureFolder = folder; }
    void setTriggerMode(int mode) { m_triggerMode = mode; }
    void setDownloadMode(int mode) { m_downloadMode = mode; }
    void setFolderMode(int mode) { m_folderMode = mode; }
    void setInterleaved(bool on) { m_interleaved = on; }
    void setPreTriggerDelay(int ms) { m_preTriggerDelay = ms; }
    void setPostTriggerDelay(int ms) { m_postTriggerDelay = ms; }

    int triggerMode() const { return m_triggerMode; }
    int downloadMode() const { return m_downloadMode; }
    bool interleaved() const { return m_interleaved; }
    int preTriggerDelay() const { return m_preTriggerDelay; }
    int postTriggerDelay() const { return m_postTriggerDelay; }
    QString captureFolder() const { return m_captureFolder; }
    QString renamePattern() const { return m_renamePattern; }
    bool renameFiles() const { return m_renameFiles; }
    const WzTurntablePosition &downloadPosition() const { return m_downloadPosition; }
    const WzTurntablePosition &startPosition() const { return m_startPosition; }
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
    void currentTableChanged(int column, int row, int state);
    // Every image a camera delivered, with the project cell where it was filed or -1, -1, -1.
    void signalNewImage(const QByteArray &data, const QString &fileName, int column, int row, int state);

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
    void newImageFile(const QString &path);
    void preTriggerPauseEnded();
    void postTriggerPauseEnded();
    void directoryChanged(const QString &path);
    void slotFileTimer();

private:
    void setState(States s);
    void enterState(States s);
    void abortWithError(const QString &text);
    WzTurntablePosition *tablePosition() const;
    // The project image of the download position, or null (with "No current image!" when the
    // position is inside the grid but the project has no image there).
    QSharedPointer<class WzObjectImage> downloadImage();
    void advanceDownload();
    void emitCurrentImage();
    // The name the rename pattern gives the image's cell; empty when it cannot be evaluated.
    QString patternName(const QSharedPointer<class WzObjectImage> &image) const;
    // Where a file named name goes in the capture folder; empty (after an error message) when the
    // name would lead out of it. A second file of this run under one name gets a unique one.
    QString captureTarget(const QString &name);
    // The folder's files that can be read, in name order.
    QStringList folderFiles() const;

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
    QFileSystemWatcher m_watcher;
    QStringList m_knownFiles;
    QStringList m_pendingFiles;
    QString m_watchedFolder;
    QString m_renamePattern;
    bool m_renameFiles = false;
    QTimer m_fileTimer;
    QList<QPointer<WzCameraControl>> m_cameras;
    QPointer<WzTurntableControl> m_table;
    QString m_captureFolder;
    WzTurntablePosition m_downloadPosition;
    WzTurntablePosition m_startPosition;
    States m_state = Unknown;
    States m_nextState = Unknown;
    // The files this run has written, so that two cells never share one.
    QSet<QString> m_writtenFiles;
};
