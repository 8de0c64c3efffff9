#pragma once

#include "image/wzimage.h"
#include "image/wzprogress.h"
#include "project/wzelementcommands.h"
#include "project/wzobjectproject.h"
#include "project/wzprocessingcommands.h"
#include "viewer/wzviewertypes.h"

#include <QColor>
#include <QPointer>
#include <QWeakPointer>
#include <QWidget>

#include <atomic>
#include <memory>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;
class AddGuideWidget;
class RulerWidget;
class WzObjectImageViewer;
class WzCaptureSequence;
class WzSwitchWidget;

// What the viewer needs of the window around it: its docks and a few of its actions. The main
// window implements it; without a host the viewer opens no dock and shows a shorter menu.
class WzViewerHost
{
public:
    virtual ~WzViewerHost() = default;
    virtual void openPropertiesDock() = 0;
    virtual void openHotspotListDock() = 0;
    // The actions of the context menu, in menu order: undo, redo, go to default view, set
    // default view; null entries are left out.
    virtual QList<QAction *> viewerContextActions() = 0;
};

// The centre of a main window: the current image of the project with the tool panel on the
// left and, on the right, the navigation bar, the rulers around the image frame, the warnings
// bar and the control bar. It changes the project only through its edit signals, which the
// window connects to the project controller; it sets the project's current view, active
// element and current image directly.
class WzObjectViewer : public QWidget
{
    Q_OBJECT

public:
    WzObjectViewer(const WzObjectProjectSPtr &project, WzViewerHost *host, QWidget *parent = nullptr);
    ~WzObjectViewer() override;

    void setStatusProgress(const WzProgressSPtr &progress) { m_statusProgress = progress; }

    ObjectViewerTool currentTool() const { return m_currentTool; }
    WzObjectImageViewer *imageViewer() const { return m_imageViewer; }
    QComboBox *zoomBox() const { return m_zoomBox; }
    QSpinBox *columnBox() const { return m_columnBox; }
    QSpinBox *rowBox() const { return m_rowBox; }
    QSpinBox *stateBox() const { return m_stateBox; }
    QAbstractButton *toolButton(ObjectViewerTool tool) const;
    WzSwitchWidget *enableSwitch(ObjectViewerTool tool) const;
    WzImageSPtr mainImage() const { return m_mainImage; }
    QList<float> mainImagePosition() const { return m_mainImagePos; }
    // Loads counted since construction (tests and benchmarks).
    int loadCount() const { return m_loadCount; }
    // Whether a picture is still to be loaded for what the navigation shows.
    bool hasPendingLoad() const { return m_pendingViewLoad || m_pendingHelperImages || m_loading; }

    QRect autoCropRect(QRect rect);
    void updateCropWarning();
    void updateDewobbleWarning(int row, int state);

signals:
    void viewerToolChanged(ObjectViewerTool tool);
    void objectClicked();
    void signalColorSampled(QColor originalColor, QColor processedColor);
    void signalCreateObjectElement(QString text, WzObjectElementSPtr objectEl, bool openProperties);
    void signalModifyObjectElement(QString text, WzObjectElementSPtr objectElOld, WzObjectElementSPtr objectElNew,
                                   ObjectElementProperty objectElProp);
    void signalDeleteObjectElement(QString text, WzObjectElementSPtr objectEl);
    void signalModifyGlobalGuides(QString text, Qt::Orientation orientation, QString guidesString);
    void signalAddGuide(QString text, WzGuide *guide);
    void signalModifyGuide(QString text, WzGuide *modifiedGuide);
    void signalDeleteGuide(QString text, WzGuide *guide);
    void signalModifyCrop(QString text, int x, int y, int width, int height, CropProperty modifiedProp);
    void signalModifyCropObject(QString text, WzObjectCrop *modifiedCrop, CropProperty modifiedProp);
    void signalModifyLevels(QString text, WzObjectLevels *modifiedLevels, LevelsProperty modifiedProp);
    void signalModifySharpen(QString text, WzObjectSharpen *modifiedSharpen, SharpenProperty modifiedProp);
    void signalModifyMasks(QString text, WzObjectMasks *modifiedMasks, MasksProperty modifiedProp);
    void signalEnableTransformations(QString text, bool enabled);
    void signalTurnOffTransformModes();
    // Column before row, as the project controller takes them.
    void signalModifyIndividualTransform(QString text, int x, int y, int column, int row, int state, bool mergable);
    void signalModifyDewobbleTransform(QString text, int anchorImage, int majorX, int majorY, int minorX, int minorY,
                                       int rowX, int rowY, int row, int state, bool mergable);
    void signalFocusDewobbleAnchorImage();
    void signalBeginUndoMacro(QString text);
    void signalEndUndoMacro();
    void addCaptureLogMsg(QString msg, bool error);

public slots:
    // Tools.
    void setCurrentTool(ObjectViewerTool tool);
    void toolSelected(QAbstractButton *toolButton, bool selected);
    void activeObjectElementChanged(WzObjectElementSPtr objectEl);
    void enableTools();
    void updateEnableSwitches();
    void hotspotsVisibility();
    void showContextMenu(QPoint pos);
    void slotDontShowContextMenu();
    void setEyedropperMode(bool eyedropperOn);

    // Navigation and project updates.
    void projectChanged();
    void projectInputModified();
    void updateCurrentView();
    void updateViewer(bool reload);
    void updateViewer();
    void updateGuides();
    void updateMaskPolys();
    void updateCrop();
    // The first photograph's size arrived: the crop frame and the rulers take it.
    void updateImageSize();
    void updateTransformations();
    void undoRedo();
    void changeColumn(int inc);
    void changeRow(int inc);
    void changeState(int inc);
    void setCurrentView(int column, int row, int state);
    void currentViewChanged();
    void setImage(WzImageSPtr image);
    void slotTimer();
    void takeShot();
    void showLiveView();
    void updateControlButtons();
    void addGuide();
    void guideAdded(WzGuide *guide);

    void emitSignalColorSampled(QColor originalColor, QColor processedColor);
    void emitSignalCreateObjectElement(QString text, WzObjectElementSPtr objectEl);
    void emitSignalModifyObjectElement(QString text, WzObjectElementSPtr objectEl, WzObjectElementSPtr modifiedEl,
                                       ObjectElementProperty modifiedProp);
    void emitSignalDeleteObjectElement(QString text, WzObjectElementSPtr objectEl);
    void emitSignalModifyGlobalGuides(QString text, Qt::Orientation orientation, QString guidesString);
    void emitSignalAddGuide(QString text, WzGuide *guide);
    void emitSignalModifyGuide(QString text, WzGuide *guide);
    void emitSignalDeleteGuide(QString text, WzGuide *guide);
    void emitSignalModifyCrop(int x, int y, int width, int height, CropProperty modifiedProp);
    void emitSignalModifyIndividualTransform(QString text, int x, int y, int column, int row, int state, bool mergable);
    void emitSignalModifyDewobbleTransform(QString text, int anchorImage, int majorX, int majorY, int minorX,
                                           int minorY, int rowX, int rowY, int row, int state, bool mergable);
    void emitSignalBeginUndoMacro(QString text);
    void emitSignalEndUndoMacro();
    void emitSignalObjectClicked();

    // Transformation modes, helper images and warnings.
    void setHelperImages();
    void toggleIndividualTransformMode(bool on);
    void toggleDewobbleMajorMode(bool on);
    void toggleDewobbleMinorMode(bool on);
    void toggleRowOffsetMode(bool on);
    void showWarnings(bool cropWarning, bool dewobbleWarning);
    void autoCrop();
    void focusDewobbleAnchorImage();

    // Control bar.
    void zoomIn();
    void zoomOut();
    void zoomFit();
    void zoom100();
    void zoomChanged();
    void displayModeChanged();
    void showRulers(bool show);
    void toggleRulers();
    void showHotspotHints(bool show);
    void configHotspotHints();
    void setHotspotHintsCheckboxes();
    void toggleViewerSettings(bool toggle);

private:
    // The project's capture sequence; null when there is none.
    WzCaptureSequence *captureSequence() const;
    void buildToolPanel(QWidget *panel, bool dark);
    void buildNavigationBar();
    void buildWarningsBar();
    void buildControlBar(bool dark);
    // Shows the rulers and guides as the ruler button asks, where the view shows photographs.
    void placeRulers();
    void connectImageViewer();
    void loadCurrentView();
    void loadImage(int column, int row, int state);
    void showLoadedImage(const WzObjectImageSPtr &cell, WzImageSPtr image, int column, int row, int state);
    // Column, row and state of the navigation bar; hidden boxes count as 0.
    void navigationView(int &column, int &row, int &state) const;
    // Whether the cell shown now holds another photograph than the one loaded.
    bool shownPhotographChanged() const;
    WzImageSPtr loadGridImage(const WzObjectProjectSPtr &project, int column, int row, int state,
                              const WzProgressSPtr &progress, bool placeholder);
    void setBoxWrapped(QSpinBox *box, int value, int count);

    QWeakPointer<WzObjectProject> m_project;
    WzViewerHost *m_host = nullptr;
    WzProgressSPtr m_statusProgress;
    ObjectViewerTool m_currentTool = NoTool;
    bool m_updating = false;
    bool m_individualMode = false;
    bool m_dewobbleMajorMode = false;
    bool m_dewobbleMinorMode = false;
    bool m_rowOffsetMode = false;
    bool m_pendingViewLoad = false;
    // The photograph shown is decoded beside the window; one asked for meanwhile waits, and the
    // decode under way is canceled.
    bool m_loading = false;
    QList<float> m_loadingPos;
    std::shared_ptr<std::atomic<bool>> m_loadCanceled;
    bool m_pendingHelperImages = false;
    bool m_timerBusy = false;
    bool m_fitOnNextLoad = true;
    bool m_showPointHotspots = true;
    bool m_showPolyHotspots = true;
    bool m_suppressContextMenu = false;
    bool m_cropWarning = false;
    bool m_dewobbleWarning = false;
    WzImageSPtr m_mainImage;
    // The cell and file the main image was loaded from: a reorder or a replaced file puts
    // another photograph in the cell shown.
    QWeakPointer<WzObjectImage> m_mainImageCell;
    QString m_mainImageFile;
    WzImageSPtr m_helperImage;
    QList<float> m_mainImagePos{-1, -1, -1, -1};
    QList<float> m_helperImagePos{-1, -1, -1, -1};
    int m_loadCount = 0;

    QButtonGroup *m_toolGroup = nullptr;
    QTimer *m_timer = nullptr;
    QToolButton *m_toolButtons[8] = {};
    WzSwitchWidget *m_switches[8] = {};
    QPushButton *m_pointVisibilityButton = nullptr;
    QPushButton *m_polyVisibilityButton = nullptr;
    QWidget *m_navigationBar = nullptr;
    QLabel *m_columnLabel = nullptr;
    QSpinBox *m_columnBox = nullptr;
    QLabel *m_rowLabel = nullptr;
    QSpinBox *m_rowBox = nullptr;
    QLabel *m_stateLabel = nullptr;
    QSpinBox *m_stateBox = nullptr;
    QLabel *m_animationLabel = nullptr;
    QSpinBox *m_animationBox = nullptr;
    QLabel *m_helperAlphaLabel = nullptr;
    QSlider *m_helperAlphaSlider = nullptr;
    QToolButton *m_shotButton = nullptr;
    QToolButton *m_liveViewButton = nullptr;
    RulerWidget *m_horizontalRuler = nullptr;
    RulerWidget *m_verticalRuler = nullptr;
    AddGuideWidget *m_addGuideWidget = nullptr;
    WzObjectImageViewer *m_imageViewer = nullptr;
    QWidget *m_warningsBar = nullptr;
    QLabel *m_warningIcon = nullptr;
    QLabel *m_cropWarningLabel = nullptr;
    QLabel *m_dewobbleWarningLabel = nullptr;
    QWidget *m_controlBar = nullptr;
    QToolButton *m_displayModeButton = nullptr;
    QAction *m_normalAction = nullptr;
    QAction *m_highlightsAction = nullptr;
    QToolButton *m_rulerButton = nullptr;
    QToolButton *m_hintsButton = nullptr;
    QAction *m_hintsRowsAction = nullptr;
    QAction *m_hintsColumnsAction = nullptr;
    QComboBox *m_zoomBox = nullptr;
};
