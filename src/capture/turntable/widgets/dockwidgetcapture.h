#pragma once

#include "capture/camera/base/wzcameracontrol.h"
#include "capture/turntable/wzturntablecontrol.h"
#include "capture/turntable/wzturntablesequence.h"
#include "docks/wzobjectdockwidget.h"
#include "image/wzimage.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>

class FocusEventFilter;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class WzObjectViewer;
class WzFileLabel;
class WzFrameDecoder;
class WzTurnTableView2;

// The "Capture" dock: connects a camera and a turntable script, shows where the table stands and
// how far the capture has come, and starts, pauses, steps and aborts the shooting sequence, which
// it builds anew from the capture settings at every start and keeps as the project's capture
// sequence. Camera pictures and live-view frames go to the window's viewer.
class DockWidgetCapture : public WzObjectDockWidget
{
    Q_OBJECT

public:
    explicit DockWidgetCapture(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);
    ~DockWidgetCapture() override;

    // The window's viewer, for pictures of the camera.
    QPointer<WzObjectViewer> viewer;

    // The connected camera of each camera row; null when none (or when it has gone).
    QList<WzCameraControl *> cameras() const;
    WzTurntableControl *table() const { return m_table; }
    WzTurnTableView2 *view() const { return m_view; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QPushButton *startButton() const { return m_startButton; }
    QPushButton *quickShootButton() const { return m_quickShootButton; }
    QPushButton *pauseButton() const { return m_pauseButton; }
    QPushButton *singleStepButton() const { return m_singleStepButton; }
    QPushButton *abortButton() const { return m_abortButton; }
    QPushButton *tableConnectButton() const { return m_tableConnectButton; }
    QPushButton *tablePanelButton() const { return m_tablePanelButton; }
    QComboBox *scriptCombo() const { return m_scriptCombo; }
    QComboBox *cameraCombo(int row) const { return m_cameraCombos.value(row); }
    QPushButton *cameraConnectButton(int row) const { return m_cameraConnectButtons.value(row); }
    QPushButton *cameraPanelButton(int row) const { return m_cameraPanelButtons.value(row); }
    QSpinBox *rowSpin() const { return m_rowSpin; }
    QSpinBox *stateSpin() const { return m_stateSpin; }
    QGroupBox *rowStateGroup() const { return m_rowStateGroup; }
    QLabel *cameraHint() const { return m_cameraHint; }
    WzFrameDecoder *liveViewFrames() const { return m_liveViewFrames; }
    QLabel *startHint() const { return m_startHint; }
    // Where the images of the next capture go (or stay, taken from the watched folder): the
    // caption, and the folder when there is one.
    QLabel *targetCaption() const { return m_targetCaption; }
    WzFileLabel *targetFolder() const { return m_targetFolder; }

signals:
    void toggleCameraControlPanel(WzCameraControl *cam);
    void removeCameraControlPanel(WzCameraControl *cam);
    void toggleTurntableControlPanel(WzTurntableControl *table);
    void removeTurntableControlPanel(WzTurntableControl *cam);
    void addLogMsg(QString msg, bool error);

public slots:
    void updateCameraList();
    void doLoadScript();
    void doUnloadScript();
    void connectCamera();
    void disconnectCamera(int id);
    void disconnectCamera();
    void emitToggleCameraControlPanel();
    void emitToggleTurntableControlPanel();
    void updateButtons();
    void emitAddLogMsg(const QString &text);
    void emitAddDebugLogMsg(const QString &text);
    void emitAddErrorLogMsg(const QString &text);
    void timer();
    void slotFocusIn();
    void newImage(const QByteArray &ba, const QString &fn);
    // Shows the cell a run has just filed in the viewer.
    void showFiledImage(int column, int row, int state);
    void newLiveViewImageRaw(const QByteArray &ba);
    void newLiveViewWzImage(WzImageSPtr img);

    void doSequence();
    void doQuickShoot();
    void pauseSequence();
    void singleStepSequence();
    void sequenceAbort();
    void sequenceFinished();
    void sequenceStateChanged();
    void currentImageChanged(int column, int row, int state);
    void projectChanged();
    void updateRowsColumns();

private:
    void buildDevices(QWidget *content, class QVBoxLayout *layout);
    void buildTableView(QWidget *content, class QVBoxLayout *layout);
    // The scripts of the turntable script folder, chosen the one at that path when it is there.
    void fillScriptCombo(const QString &chosen);
    void buildRowState(QWidget *content, class QVBoxLayout *layout);
    void buildCaptureControl(QWidget *content, class QVBoxLayout *layout);
    QPushButton *makeShootingButton(const QString &icon, const QString &tip, void (DockWidgetCapture::*slot)());
    void connectCameraRow(int row);
    // Closes the row's camera and forgets it; announces the removal when asked to.
    void releaseCamera(int row, bool announce);
    // Shows on the row's button and in a message why the camera could not be connected.
    void cameraOpenFailed(int row, WzCameraControl *camera, const QStringList &errors);
    // The row's camera went away or stopped answering: shown disconnected, with why.
    void cameraLost(int row, const QString &reason);
    // What the row's button tells until the next attempt to connect.
    void setCameraFailure(int row, const QString &text);
    // Deletes the project's capture sequence and stores sequence (may be null) in its place.
    void replaceCaptureSequence(WzTurntableSequence *sequence);
    WzTurntableSequence *captureSequence() const;
    WzTurntableSequence *prepareSequence();
    WzCameraControl *currentCameraControl() const;
    // A sequence that is never started: it makes the connected cameras known to the project,
    // whose viewer then offers test shots and live view. None without a camera.
    void useIdleSequence();
    bool isRunning() const;
    // The shooting buttons as they are when no run goes on.
    void restShootingButtons();
    void showStatus(const QString &text, const QString &toolTip = QString());
    // Why Start is unavailable; empty when it is not.
    QString startBlocker() const;
    // Whether a run may start now; tells the user why not.
    bool startAllowed();
    static QString cameraHintText();
    // Where the images of a capture go: beside a saved project, else in the folder chosen for it
    // or last chosen.
    QString captureFolder() const;
    static QString watchedFolderSetting();
    // Whether the capture settings take the files of the watched folder where they are.
    bool takesWatchedFilesInPlace() const;
    // Before a capture into a project without a folder of its own: the user saves the project
    // or chooses a folder for the images (kept for the project, and as the next project's
    // suggestion). False when neither.
    bool confirmCaptureFolder();
    // Whether the images of the next capture have a folder without asking the user.
    bool captureFolderKnown() const;
    void updateTargetFolder();
    QString renamePatternSetting() const;
    // The picture turned by the project's crop orientation, then shown in the viewer.
    void showInViewer(WzImageSPtr image);

    QList<QPointer<WzCameraControl>> m_cameras;
    // Per row: why the last connection failed or the camera went, shown on its button until the
    // next attempt.
    QStringList m_cameraFailures;
    // Why the last turntable script could not be loaded, shown on its button until the next.
    QString m_tableLoadFailure;
    int m_currentCamera = 0;
    int m_cameraCount = 1;
    QList<QComboBox *> m_cameraCombos;
    QList<QPushButton *> m_cameraConnectButtons;
    QList<QPushButton *> m_cameraPanelButtons;
    QPushButton *m_tablePanelButton = nullptr;
    QPushButton *m_tableConnectButton = nullptr;
    QComboBox *m_scriptCombo = nullptr;
    QLabel *m_rowStateSpacer = nullptr;
    QGroupBox *m_rowStateGroup = nullptr;
    QSpinBox *m_rowSpin = nullptr;
    QSpinBox *m_stateSpin = nullptr;
    WzTurnTableView2 *m_view = nullptr;
    QPointer<WzTurntableControl> m_table;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_startHint = nullptr;
    QLabel *m_targetCaption = nullptr;
    WzFileLabel *m_targetFolder = nullptr;
    QLabel *m_cameraHint = nullptr;
    // Live-view frames are decoded beside the window, the newest next.
    WzFrameDecoder *m_liveViewFrames = nullptr;
    QPushButton *m_quickShootButton = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_pauseButton = nullptr;
    QPushButton *m_singleStepButton = nullptr;
    QPushButton *m_abortButton = nullptr;
    FocusEventFilter *m_focusFilter = nullptr;
    QTimer *m_timer = nullptr;
    // Since the last look at the watched folder, and whether it was there then.
    QElapsedTimer m_watchedFolderCheck;
    bool m_watchedFolderThere = false;
    // The unsaved project whose images go to the folder the user chose for them.
    QWeakPointer<WzObjectProject> m_folderChosenFor;
    QString m_chosenFolder;
};
