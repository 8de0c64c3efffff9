// The viewer's navigation through the image grid, its reactions to project changes and the
// deferred loading of what the current view shows.
#include "viewer/wzobjectviewer.h"

#include "base/wzjobbudget.h"
#include "base/wzreaderkinds.h"
#include "base/wzworkeroutcome.h"

#include "config/rtvconfigobject.h"
#include "image/formats/wzimagereaderwriter.h"
#include "project/wzcapturesequence.h"
#include "project/wzprocessingsettings.h"
#include "viewer/rulerwidget.h"
#include "viewer/wzobjectimageviewer.h"
#include "viewer/wzviewerlog.h"
#include "widgets/controls/wzswitchwidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QtConcurrent/QtConcurrentRun>
#include <QToolButton>
#include <QVBoxLayout>

// Moves the viewer through a grid of columns, rows and states and loads the photograph that
// belongs to the position. A changed box or project does not load directly: it sets a pending
// flag, which slotTimer takes up later, so that quick changes collapse into one load. loadImage
// then decodes in a worker, one photograph at a time, and showLoadedImage takes the result over in
// the window's thread. The position, cell and file recorded there tell later calls whether the
// picture is still the right one. The methods at the end pass edits on as signals and leave
// carrying them out to the receivers.
void WzObjectViewer::buildNavigationBar()
{
    m_navigationBar = new QWidget(this);
    auto *lines = new QVBoxLayout(m_navigationBar);
    lines->setContentsMargins(7, 2, 7, 2);
    lines->setSpacing(2);
    auto *layout = new QHBoxLayout;
    lines->addLayout(layout);
    // Takes the member pointers by reference, so that one call creates the label and the box and
    // stores both. The connection is made while the box is fresh, and from then on an unblocked
    // change of value moves the view.
    auto addBox = [&](const QString &text, QLabel *&label, QSpinBox *&box) {
        label = new QLabel(text, m_navigationBar);
        box = new QSpinBox(m_navigationBar);
        box->setWrapping(true);
        layout->addWidget(label);
        layout->addWidget(box);
        connect(box, &QSpinBox::valueChanged, this, &WzObjectViewer::currentViewChanged);
    };
    addBox(tr("Column:"), m_columnLabel, m_columnBox);
    addBox(tr("Row:"), m_rowLabel, m_rowBox);
    addBox(tr("State:"), m_stateLabel, m_stateBox);
    addBox(tr("Animation:"), m_animationLabel, m_animationBox);
    // A line of its own, shown with the transformation tool: beside the boxes it made the
    // viewer, and so the window, wider than a small screen at a large scale.
    auto *helperLine = new QHBoxLayout;
    lines->addLayout(helperLine);
    m_helperAlphaLabel = new QLabel(tr("Helper Alpha:"), m_navigationBar);
    m_helperAlphaSlider = new QSlider(Qt::Horizontal, m_navigationBar);
    m_helperAlphaSlider->setRange(0, 100);
    m_helperAlphaSlider->setValue(30);
    m_helperAlphaSlider->setFixedWidth(150);
    m_helperAlphaLabel->hide();
    m_helperAlphaSlider->hide();
    helperLine->addWidget(m_helperAlphaLabel);
    helperLine->addWidget(m_helperAlphaSlider);
    helperLine->addStretch();
    layout->addStretch();
    m_shotButton = new QToolButton(m_navigationBar);
    m_shotButton->setIcon(QIcon(QStringLiteral(":/images/capture.png")));
    m_shotButton->setIconSize(QSize(32, 32));
    m_shotButton->setToolTip(tr("Take a test shot."));
    connect(m_shotButton, &QToolButton::clicked, this, &WzObjectViewer::takeShot);
    m_liveViewButton = new QToolButton(m_navigationBar);
    m_liveViewButton->setIcon(QIcon(QStringLiteral(":/images/liveview.png")));
    m_liveViewButton->setIconSize(QSize(32, 32));
    m_liveViewButton->setToolTip(tr("Toggle liveview."));
    connect(m_liveViewButton, &QToolButton::clicked, this, &WzObjectViewer::showLiveView);
    layout->addWidget(m_shotButton);
    layout->addWidget(m_liveViewButton);
}

// Reads the position from the boxes and counts a hidden box as 0. undoRedo hides a box without
// resetting its value: after a project with five rows left at row 3, a project with one row still
// finds 3 in the box, but has to get row 0. isHidden is asked, not isVisible, because the latter
// is also false while a parent is hidden.
void WzObjectViewer::navigationView(int &column, int &row, int &state) const
{
    column = m_columnBox->isHidden() ? 0 : m_columnBox->value();
    row = m_rowBox->isHidden() ? 0 : m_rowBox->value();
    state = m_stateBox->isHidden() ? 0 : m_stateBox->value();
}

// Tells whether the view asks for another photograph than the one on display. It answers false
// without a project, with a 3D model or before a first image.
bool WzObjectViewer::shownPhotographChanged() const
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || project->is3dModelInput() || !m_mainImage)
        return false;
    int column, row, state;
    navigationView(column, row, state);
    const WzObjectImageSPtr cell = project->image(column, row, state, 0);
    // The same cell can be given another file, so the file name recorded at loading is compared as
    // well as the cell.
    return cell != m_mainImageCell.toStrongRef() || (cell && cell->absoluteFileName() != m_mainImageFile);
}

// Passes the position in the boxes to the project and the image viewer, and notes what has to be
// loaded for it.
void WzObjectViewer::currentViewChanged()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    // While this is set, updateCurrentView returns at once, so a notification that comes back
    // during the calls below cannot start a second round.
    m_updating = true;
    int column, row, state;
    navigationView(column, row, state);
    project->setCurrentView(column, row, state);
    m_imageViewer->setCurrentImage(column, row, state);
    // In individual mode both the photograph and its helper follow the position. In the dewobble
    // and row offset modes setHelperImages chooses the main image itself, and a view load would
    // put the current cell in its place.
    if (m_individualMode) {
        m_pendingViewLoad = true;
        m_pendingHelperImages = true;
    } else if (m_dewobbleMajorMode || m_dewobbleMinorMode || m_rowOffsetMode) {
        m_pendingHelperImages = true;
    } else {
        m_pendingViewLoad = true;
    }
    m_updating = false;
}

// Sets the three boxes silently and then reports once. With their signals on, the view would pass
// through mixed positions, such as the new column with the old row.
void WzObjectViewer::setCurrentView(int column, int row, int state)
{
    const QSignalBlocker c(m_columnBox), r(m_rowBox), s(m_stateBox);
    m_columnBox->setValue(column);
    m_rowBox->setValue(row);
    m_stateBox->setValue(state);
    currentViewChanged();
}

// The opposite direction of currentViewChanged: takes the position from the project into the
// boxes.
void WzObjectViewer::updateCurrentView()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || m_updating)
        return;
    setCurrentView(project->currentColumn(), project->currentRow(), project->currentState());
}

// Puts a value that ran past an end back into the range. With 36 columns, 36 gives remainder 0 and
// the first column, while -1 keeps its sign in C++ and leads to the maximum, 35. A count of 0 or
// less returns early, since the remainder would divide by zero.
void WzObjectViewer::setBoxWrapped(QSpinBox *box, int value, int count)
{
    if (count <= 0)
        return;
    const int wrapped = value % count;
    // A negative remainder is below the box's minimum, which a wrapping box turns into its maximum.
    box->setValue(wrapped < 0 ? box->maximum() : wrapped);
}

// In the crop, dewobble and individual modes the step moves what is being edited by inc; otherwise
// it changes the column.
void WzObjectViewer::changeColumn(int inc)
{
    const ViewerMode mode = m_imageViewer->viewerMode();
    if (mode == ViewerModeCrop || mode == ViewerModeDewobble || mode == ViewerModeIndividual) {
        m_imageViewer->nudge(inc, 0);
        return;
    }
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    // In both dewobble axis modes the anchor image decides which columns are shown, so stepping is
    // refused, just as the column box is disabled.
    if (!project || m_dewobbleMajorMode || m_dewobbleMinorMode)
        return;
    setBoxWrapped(m_columnBox, m_columnBox->value() + inc, project->columns());
}

void WzObjectViewer::changeRow(int inc)
{
    const ViewerMode mode = m_imageViewer->viewerMode();
    if (mode == ViewerModeCrop || mode == ViewerModeDewobble || mode == ViewerModeIndividual) {
        // The sign is turned: a step of +1 in rows becomes -1 for the nudge.
        m_imageViewer->nudge(0, -inc);
        return;
    }
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    // A hidden row box means fewer than two rows, so there is nowhere to go.
    if (!project || m_rowBox->isHidden())
        return;
    setBoxWrapped(m_rowBox, m_rowBox->value() + inc, project->rows());
}

// Has no nudge branch, so it changes the state in the editing modes too. With a single state the
// remainder is 0, which keeps the first one.
void WzObjectViewer::changeState(int inc)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    setBoxWrapped(m_stateBox, m_stateBox->value() + inc, project->states());
}

// Fits the boxes to the present size of the grid and refreshes what depends on the project. Boxes
// for a dimension with fewer than two entries are hidden; the column box stays.
void WzObjectViewer::undoRedo()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    {
        // setRange may clamp the value and would then report a changed view in the middle of the
        // update. The block ends with these braces, so the signal works again for the code below.
        const QSignalBlocker blocker(m_columnBox);
        // The lower bound of 0 keeps the range valid for a project without columns, where
        // columns() - 1 would be -1.
        m_columnBox->setRange(0, std::max(0, project->columns() - 1));
    }
    const struct
    {
        QLabel *label;
        QSpinBox *box;
        int count;
    } grid[] = {{m_rowLabel, m_rowBox, project->rows()},
                {m_stateLabel, m_stateBox, project->states()},
                {m_animationLabel, m_animationBox, project->animations()}};
    for (const auto &entry : grid) {
        if (entry.count < 2) {
            entry.label->hide();
            entry.box->hide();
        } else {
            const QSignalBlocker blocker(entry.box);
            entry.box->setRange(0, entry.count - 1);
            entry.label->show();
            entry.box->show();
        }
    }
    m_imageViewer->setCropRectangle();
    updateEnableSwitches();
}

// Resets the viewer for another project: tool, guides, masks, box ranges and position. The loading
// itself is left to slotTimer.
void WzObjectViewer::projectChanged()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    // Stays set until a real photograph has been shown, so a placeholder does not use up the first
    // fit.
    m_fitOnNextLoad = true;
    m_pendingViewLoad = true;
    setCurrentTool(NoTool);
    // The guides are cleared before the two rulers load theirs, the same order as in updateGuides.
    m_imageViewer->slotClearGuides();
    m_horizontalRuler->loadGuides();
    m_verticalRuler->loadGuides();
    project->updateThumbnails();
    m_imageViewer->updateMaskPolygons();
    // The ranges are fitted to the new grid before the position returns to the first cell.
    undoRedo();
    setCurrentView(0, 0, 0);
    projectInputModified();
    m_imageViewer->showThreeWidget(project->is3dModelInput());
}

// Switches the viewer between photographs and a 3D model. The navigation, the tools listed below
// and the polygon hotspots work on photographs and disappear with a model.
void WzObjectViewer::projectInputModified()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    const bool three = project->is3dModelInput();
    m_navigationBar->setVisible(!three);
    // A newly chosen model file shows at once, not only at the next change of view.
    if (three)
        m_imageViewer->showThreeModel(project->config()->input()->modelFilename());
    else
        m_imageViewer->showThreeWidget(false);
    for (ObjectViewerTool tool : {CropTool, LevelsTool, SharpenTool, MasksTool}) {
        m_toolButtons[tool]->setVisible(!three);
        m_switches[tool]->setVisible(!three);
    }
    m_toolButtons[PolygonHotspotTool]->setVisible(!three);
    m_polyVisibilityButton->setVisible(!three);
    placeRulers();
    // Old warnings were worked out for the previous input. The flags and the widgets are reset
    // together so that they keep saying the same.
    m_cropWarning = false;
    m_dewobbleWarning = false;
    m_warningIcon->hide();
    m_cropWarningLabel->hide();
    m_dewobbleWarningLabel->hide();
    m_warningsBar->hide();
}

// Loads again if asked to or if the view now needs another photograph; otherwise a new layout is
// enough and the decoding is saved.
void WzObjectViewer::updateViewer(bool reload)
{
    if (reload || shownPhotographChanged())
        m_pendingViewLoad = true;
    else
        m_imageViewer->updateGeometry();
}

void WzObjectViewer::updateViewer()
{
    updateViewer(true);
}

void WzObjectViewer::updateGuides()
{
    m_imageViewer->slotClearGuides();
    m_horizontalRuler->loadGuides();
    m_verticalRuler->loadGuides();
    m_imageViewer->canvas()->update();
}

void WzObjectViewer::updateMaskPolys()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    project->updateThumbnails();
    m_imageViewer->updateMaskPolygons();
}

void WzObjectViewer::updateCrop()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    project->copyImagesToThumbnailList();
    project->updateThumbnails();
    updateCropWarning();
}

void WzObjectViewer::updateImageSize()
{
    m_imageViewer->setCropRectangle();
}

// Refreshes what depends on the transformations. The dewobble check comes second and hides the
// crop warning whenever the row and state have dewobble settings; without them it returns early
// and the crop warning stays.
void WzObjectViewer::updateTransformations()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    project->updateThumbnails();
    updateCropWarning();
    updateDewobbleWarning(m_rowBox->value(), m_stateBox->value());
    m_imageViewer->setCurrentImage(m_columnBox->value(), m_rowBox->value(), m_stateBox->value());
}

// Carries out the pending loads, the view before the helper images.
void WzObjectViewer::slotTimer()
{
    // Work started below can let events run, for example through a progress dialog, and bring the
    // timer back here; the nested call then leaves at once.
    if (m_timerBusy)
        return;
    m_timerBusy = true;
    if (m_pendingViewLoad) {
        // Cleared before the work, so that a request arriving during the load is kept for the next
        // round and not wiped out afterwards.
        m_pendingViewLoad = false;
        loadCurrentView();
    }
    if (m_pendingHelperImages) {
        m_pendingHelperImages = false;
        setHelperImages();
    }
    m_timerBusy = false;
}

void WzObjectViewer::loadCurrentView()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    if (project->is3dModelInput()) {
        m_imageViewer->showThreeModel(project->config()->input()->modelFilename());
        return;
    }
    int column, row, state;
    navigationView(column, row, state);
    loadImage(column, row, state);
}

// Starts decoding the photograph of a cell in a worker thread. An empty cell returns early and
// leaves the displayed picture as it is. The fourth coordinate is 0 throughout.
void WzObjectViewer::loadImage(int column, int row, int state)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    const WzObjectImageSPtr cell = project->image(column, row, state, 0);
    if (!cell)
        return;
    const QList<float> position{float(column), float(row), float(state), 0};
    if (m_loading) {
        // Loaded again once this one is shown; when the view moved on to another cell, the
        // photograph under way is not wanted any more.
        if (position != m_loadingPos)
            *m_loadCanceled = true;
        // The request stays pending while a load runs: each timer round comes back here and sets
        // it again, until m_loading is cleared and the load can start.
        m_pendingViewLoad = true;
        return;
    }
    ++m_loadCount;
    m_loadingPos = position;
    if (m_statusProgress) {
        m_statusProgress->setProcessEvents(true);
        m_statusProgress->start();
    }
    m_loading = true;
    // A new flag for each load, shared with the worker and the handler below. Reusing the old one
    // could revive a canceled load or cancel a fresh one.
    m_loadCanceled = std::make_shared<std::atomic<bool>>(false);
    // The settings are read here; the decode beside the window touches no configuration, and
    // spends from a photograph's budget, which the next view's load cancels.
    using Loaded = WzWorkerOutcome<std::pair<WzImageSPtr, QDateTime>>;
    auto *loading = new QFutureWatcher<Loaded>(this);
    // Connected before setFuture, so that even a very quick load cannot finish unnoticed. The
    // handler runs in the viewer's thread and may touch widgets and members.
    connect(loading, &QFutureWatcherBase::finished, this,
            [this, loading, weak = cell.toWeakRef(), column, row, state, canceled = m_loadCanceled] {
                loading->deleteLater();
                // Cleared before the early return below, since a canceled load must also make room
                // for the next one.
                m_loading = false;
                const Loaded loaded = loading->result();
                // The cell was held weakly while the worker ran, so it may be gone by now; its
                // result is then dropped like a canceled one.
                const WzObjectImageSPtr shown = weak.toStrongRef();
                if (loaded.failed())
                    qCWarning(lcViewer).noquote() << "The photograph was not read:" << loaded.failure;
                if (*canceled || !shown) {
                    if (m_statusProgress)
                        m_statusProgress->finish();
                    return;
                }
                // The file time is set here and not in the worker, so that the cell is changed in
                // this thread.
                if (!loaded.failed() && loaded.value->first)
                    shown->setFileTime(loaded.value->second);
                showLoadedImage(shown, loaded.failed() ? WzImageSPtr() : loaded.value->first, column, row, state);
            });
    // The settings are copied into the task while still in this thread. The captured shared
    // pointer keeps the flag alive, of which the budget gets just the raw address.
    loading->setFuture(QtConcurrent::run([settings = cell->processingSettings(), canceled = m_loadCanceled] {
        return WzWorker::runCaught([&] {
            WzJobBudget budget(pictureJobBounds(PhotographBounds), canceled.get());
            const WzJobBudgetScope job(budget);
            QDateTime time;
            // The image is created in the worker and belongs to that thread. Qt lets an object be
            // pushed to another thread only from its own, so the move has to happen here and not
            // in the finished handler.
            WzImageSPtr image = WzProcessingChain::loadImage(settings, nullptr, &time);
            // It lives on in the window's thread, where the view is.
            if (image)
                image->moveToThread(QCoreApplication::instance()->thread());
            return std::pair{image, time};
        });
    }));
}

// Makes a decoded photograph the main image and shows it. A null image stands for a failed load
// and is replaced by the cell's placeholder.
void WzObjectViewer::showLoadedImage(const WzObjectImageSPtr &cell, WzImageSPtr image, int column, int row, int state)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    m_mainImage = image;
    bool placeholder = false;
    if (!m_mainImage) {
        m_mainImage = cell->placeholderImage(m_statusProgress);
        placeholder = true;
    }
    // This record is what others compare with: setHelperImages checks the position, and
    // shownPhotographChanged the cell and the file. It has to be renewed together with
    // m_mainImage.
    m_mainImagePos = {float(column), float(row), float(state), 0};
    m_mainImageCell = cell;
    m_mainImageFile = cell->absoluteFileName();
    m_imageViewer->setImage(m_mainImage);
    project->setCurrentImage(m_mainImage);
    // zoomFit measures m_mainImage, so the fit has to come after the assignment above.
    if (m_fitOnNextLoad) {
        if (placeholder) {
            // The placeholder says the photograph is missing: whole in the view, never enlarged.
            // The photograph, once there, is fitted anew.
            zoomFit();
            // If a small placeholder would fit at 300%, for instance, it is set back to 100%.
            if (m_zoomBox->currentData().toDouble() > 1.0)
                zoom100();
        } else {
            zoomFit();
            updateCropWarning();
            m_fitOnNextLoad = false;
        }
    }
    if (m_statusProgress)
        m_statusProgress->finish();
}

// Shows a picture without making it the main image, so the recorded position, cell and file still
// describe the last photograph taken over.
void WzObjectViewer::setImage(WzImageSPtr image)
{
    m_imageViewer->setImage(image);
}

// Triggers a single shot. Without a capture sequence nothing happens; without a camera a log
// message says why.
void WzObjectViewer::takeShot()
{
    const bool toRam = QSettings().value(QStringLiteral("capture/shoottoram"), false).toBool();
    WzCaptureSequence *sequence = captureSequence();
    if (!sequence)
        return;
    if (!sequence->hasCamera()) {
        emit addCaptureLogMsg(tr("Trigger: No camera connected!"), false);
        return;
    }
    // The shot comes back through the capture dock, which shows it here.
    sequence->takeShot(toRam);
}

void WzObjectViewer::showLiveView()
{
    WzCaptureSequence *sequence = captureSequence();
    if (sequence && sequence->hasCamera())
        sequence->toggleLiveView();
}

// May return null, because the project is held weakly and may be gone, so callers have to check
// the result.
WzCaptureSequence *WzObjectViewer::captureSequence() const
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    return project ? project->captureSequence() : nullptr;
}

// Shows the shot and live view buttons while a camera is present; call it again when that changes.
void WzObjectViewer::updateControlButtons()
{
    const WzCaptureSequence *sequence = captureSequence();
    const bool camera = sequence && sequence->hasCamera();
    m_shotButton->setVisible(camera);
    m_liveViewButton->setVisible(camera);
}

// The dialog lives on the stack and exec waits for it, so an edited guide reaches guideAdded
// before this method returns.
void WzObjectViewer::addGuide()
{
    EditGuideDialog dialog(nullptr, this);
    connect(&dialog, &EditGuideDialog::guideEdited, this, &WzObjectViewer::guideAdded);
    dialog.exec();
}

void WzObjectViewer::guideAdded(WzGuide *guide)
{
    // The orientations are crossed on purpose: a horizontal guide is fixed by its height, which is
    // read on the vertical ruler, and a vertical guide by its place on the horizontal one.
    if (guide->orientation == Qt::Horizontal)
        m_verticalRuler->addGuide(guide);
    else
        m_horizontalRuler->addGuide(guide);
}

// This and the following methods turn a call into a signal of the viewer, so that callers need not
// know who carries out the edit.
void WzObjectViewer::emitSignalColorSampled(QColor originalColor, QColor processedColor)
{
    emit signalColorSampled(originalColor, processedColor);
}

void WzObjectViewer::emitSignalCreateObjectElement(QString text, WzObjectElementSPtr objectEl)
{
    // The signal goes out first, so directly connected receivers have dealt with the new element
    // before it becomes the active one.
    emit signalCreateObjectElement(text, objectEl, true);
    if (const WzObjectProjectSPtr project = m_project.toStrongRef())
        project->setActiveObjectElement(objectEl);
}

void WzObjectViewer::emitSignalModifyObjectElement(QString text, WzObjectElementSPtr objectEl,
                                                   WzObjectElementSPtr modifiedEl, ObjectElementProperty modifiedProp)
{
    emit signalModifyObjectElement(text, objectEl, modifiedEl, modifiedProp);
}

void WzObjectViewer::emitSignalDeleteObjectElement(QString text, WzObjectElementSPtr objectEl)
{
    emit signalDeleteObjectElement(text, objectEl);
}

void WzObjectViewer::emitSignalModifyGlobalGuides(QString text, Qt::Orientation orientation, QString guidesString)
{
    emit signalModifyGlobalGuides(text, orientation, guidesString);
}

void WzObjectViewer::emitSignalAddGuide(QString text, WzGuide *guide)
{
    emit signalAddGuide(text, guide);
}

void WzObjectViewer::emitSignalModifyGuide(QString text, WzGuide *guide)
{
    emit signalModifyGuide(text, guide);
}

void WzObjectViewer::emitSignalDeleteGuide(QString text, WzGuide *guide)
{
    emit signalDeleteGuide(text, guide);
}

// Unlike its neighbours it supplies the description itself, so callers pass just the geometry and
// the changed property.
void WzObjectViewer::emitSignalModifyCrop(int x, int y, int width, int height, CropProperty modifiedProp)
{
    emit signalModifyCrop(tr("Modify Crop"), x, y, width, height, modifiedProp);
}

void WzObjectViewer::emitSignalModifyIndividualTransform(QString text, int x, int y, int column, int row, int state,
                                                         bool mergable)
{
    emit signalModifyIndividualTransform(text, x, y, column, row, state, mergable);
}

void WzObjectViewer::emitSignalModifyDewobbleTransform(QString text, int anchorImage, int majorX, int majorY,
                                                       int minorX, int minorY, int rowX, int rowY, int row, int state,
                                                       bool mergable)
{
    emit signalModifyDewobbleTransform(text, anchorImage, majorX, majorY, minorX, minorY, rowX, rowY, row, state,
                                       mergable);
}

// Every begin needs a matching emitSignalEndUndoMacro from the caller; nothing is counted or
// checked here.
void WzObjectViewer::emitSignalBeginUndoMacro(QString text)
{
    emit signalBeginUndoMacro(text);
}

void WzObjectViewer::emitSignalEndUndoMacro()
{
    emit signalEndUndoMacro();
}

void WzObjectViewer::emitSignalObjectClicked()
{
    emit objectClicked();
}
