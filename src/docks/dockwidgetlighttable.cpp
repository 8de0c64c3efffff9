/*
 * Puts a grid of the project's images in a dock, with a slider for the cell size and a selector
 * for the state shown. The grid reports swaps, moves and undo brackets by signals, which are
 * passed to the project controller; dropped files and a change of the current view are emitted
 * again for whoever listens to the dock. Which controls are visible follows from the project's
 * rows, states and input type, and is worked out again when its dimensions change. The image
 * selection is kept in the project, so the select slots and the delete key work on it there and
 * the grid is only repainted.
 */
#include "docks/dockwidgetlighttable.h"

#include "docks/imagesthumbnailscrollarea.h"
#include "docks/imagesthumbnailview.h"
#include "image/wzbuiltinpicture.h"
#include "project/wzobjectprojectcontroller.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Read in the constructor and written in the destructor: both must use the same key, or the cell
// size is not carried over to the next run.
const QString cellSizeKey = QStringLiteral("lighttable/cellsize");
const QString imageIcon = QStringLiteral(":/images/image_icon.png");

// Fits the picture into a square of the given side without distorting it: one of 64 by 32 becomes
// 16 by 8 for a side of 16. The slider stands between a small and a larger one.
QLabel *sizeIcon(int side, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(WzBuiltIn::pixmap(imageIcon).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setAlignment(Qt::AlignVCenter);
    return label;
}

} // namespace

DockWidgetLightTable::DockWidgetLightTable(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzObjectDockWidget(controller, tr("Light Table"), QStringLiteral(":/images/Toolbar_LightTable.png"), parent)
{
    setObjectName(QStringLiteral("dockWidgetLighttable"));
    setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);

    // takeAt() takes the item out of the layout and leaves it to the caller to delete. If it wraps
    // a widget, only the wrapper goes, not the widget.
    delete titleBarLayout->takeAt(0);
    m_stateLabel = new QLabel(tr("State:"), this);
    m_stateSelector = new QComboBox(this);
    m_sizeTools = new QWidget(this);
    titleBarLayout->addSpacing(25);
    titleBarLayout->addWidget(m_stateLabel);
    titleBarLayout->addWidget(m_stateSelector);
    titleBarLayout->addStretch();
    titleBarLayout->addWidget(m_sizeTools);
    titleBarLayout->addSpacing(25);
    // The slot uses m_view, which does not exist yet. That holds because the selector is still
    // empty: items are first added by the setShowStates() call at the end of the constructor.
    connect(m_stateSelector, &QComboBox::currentIndexChanged, this, &DockWidgetLightTable::viewStateSelected);

    const int cellSize = QSettings().value(cellSizeKey, 120).toInt();
    m_sizeSlider = new QSlider(Qt::Horizontal, m_sizeTools);
    m_sizeSlider->setPageStep(10);
    // The range is set before the value, since a slider starts with a maximum of 99 and would cut
    // the default of 120 down to it. A stored 300 shows as 200 here.
    m_sizeSlider->setMinimum(20);
    m_sizeSlider->setMaximum(200);
    m_sizeSlider->setValue(cellSize);
    m_sizeSlider->setFixedWidth(150);
    m_sizeSlider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *sizeLayout = new QHBoxLayout(m_sizeTools);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    sizeLayout->setSpacing(4);
    sizeLayout->addWidget(sizeIcon(16, m_sizeTools), 0, Qt::AlignVCenter);
    sizeLayout->addWidget(m_sizeSlider);
    sizeLayout->addWidget(sizeIcon(26, m_sizeTools), 0, Qt::AlignVCenter);

    const WzObjectProjectSPtr proj = project();
    m_view = new ImagesThumbnailView(proj);
    // The stored size as stored: the slider clamps what it shows, the grid follows it only
    // once it moves.
    m_view->setThumbnailSize(cellSize);
    m_view->updateSize();
    connect(m_view, &ImagesThumbnailView::signalSwapImages, this, &DockWidgetLightTable::emitSignalSwapImages);
    connect(m_view, &ImagesThumbnailView::signalMoveImages, this, &DockWidgetLightTable::emitSignalMoveImages);
    connect(m_view, &ImagesThumbnailView::signalSetCurrentView, this, &DockWidgetLightTable::emitSignalSetCurrentView);
    connect(m_view, &ImagesThumbnailView::signalBeginUndoMacro, this, &DockWidgetLightTable::emitSignalBeginUndoMacro);
    connect(m_view, &ImagesThumbnailView::signalEndUndoMacro, this, &DockWidgetLightTable::emitSignalEndUndoMacro);
    // Connected after setValue() above, so the slider's initial, clamped value does not reach the
    // grid.
    connect(m_sizeSlider, &QSlider::valueChanged, m_view, &ImagesThumbnailView::setThumbnailSize);

    m_scrollArea = new ImagesThumbnailScrollArea(proj);
    m_scrollArea->setWidget(m_view);
    m_scrollArea->setWidgetResizable(true);
    connect(m_scrollArea, &ImagesThumbnailScrollArea::signalSelectionRectChanged, m_view,
            &ImagesThumbnailView::setSelectionRect);
    connect(m_scrollArea, &ImagesThumbnailScrollArea::signalDeselect, m_view, &ImagesThumbnailView::deselect);
    connect(m_scrollArea, &ImagesThumbnailScrollArea::signalImagesDropped, this, &DockWidgetLightTable::imagesDropped);

    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    // The grid's own margins are spacing enough; the dock stays low under the viewer.
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_scrollArea, 10);
    m_modelPanel = new QWidget(content);
    auto *modelLayout = new QHBoxLayout(m_modelPanel);
    auto *modelLabel = new QLabel(tr("3D Model Mode"), m_modelPanel);
    QFont font = modelLabel->font();
    font.setPointSize(40);
    modelLabel->setFont(font);
    modelLayout->addStretch();
    modelLayout->addWidget(modelLabel);
    modelLayout->addStretch();
    contentLayout->addWidget(m_modelPanel, 10);

    setWidget(content);
    // Needs the grid, the selector, the size tools and the model panel, so it comes after all of
    // them are built.
    setShowStates();
    if (proj)
        connect(proj.data(), &WzObjectProject::dimensionsChanged, this, &DockWidgetLightTable::setShowStates);
}

// The slider can still be read here: child widgets are deleted by the base class destructor, after
// this body has run.
DockWidgetLightTable::~DockWidgetLightTable()
{
    QSettings().setValue(cellSizeKey, m_sizeSlider->value());
}

void DockWidgetLightTable::slotVisibilityChanged(bool visible)
{
    if (visible && project())
        m_view->updateSize();
}

void DockWidgetLightTable::slotSelectAll()
{
    if (const WzObjectProjectSPtr proj = project()) {
        proj->setAllImagesSelected(true);
        m_view->update();
    }
}

void DockWidgetLightTable::slotDeselect()
{
    if (const WzObjectProjectSPtr proj = project()) {
        proj->setAllImagesSelected(false);
        m_view->update();
    }
}

void DockWidgetLightTable::projectChanged()
{
    updateLightTable();
}

// With 1 row and 3 states the grid shows all states and the selector stays hidden; with 2 rows and
// 3 states it is the reverse. With a single state neither applies. The selector's half of this
// rule is in updateLightTable(), so change both together.
void DockWidgetLightTable::setShowStates()
{
    // A single row with several states shows every state at once, one state per grid row.
    const WzObjectProjectSPtr proj = project();
    const bool states = proj && proj->states() >= 2 && proj->rows() == 1;
    m_view->setShowStates(states);
    m_view->update();
    updateLightTable();
}

void DockWidgetLightTable::updateLightTable()
{
    const WzObjectProjectSPtr proj = project();
    if (!proj)
        return;
    if (proj->is3dModelInput()) {
        m_sizeTools->hide();
        m_scrollArea->hide();
        m_stateLabel->hide();
        m_stateSelector->hide();
        m_modelPanel->show();
        return;
    }
    m_modelPanel->hide();
    m_sizeTools->show();
    m_scrollArea->show();
    const bool selector = proj->rows() >= 2 && proj->states() >= 2;
    m_stateSelector->setVisible(selector);
    m_stateLabel->setVisible(selector);

    // Saved first, because clear() drops the index to -1 and the first addItem() sets it to 0.
    // Each change runs viewStateSelected(), so the grid passes through state 0 before the saved
    // state returns. A saved index of 2 survives if there are still 4 states, but falls back to 0
    // if only 2 are left.
    const int remembered = m_stateSelector->currentIndex();
    m_stateSelector->clear();
    for (int s = 0; s < proj->states(); ++s)
        m_stateSelector->addItem(tr("State %1").arg(s), s);
    m_stateSelector->setCurrentIndex(remembered >= 0 && remembered < m_stateSelector->count() ? remembered : 0);
    m_view->updateSize();
}

// Emits the index of the image found at the drop position, or -1 when there is none there.
void DockWidgetLightTable::imagesDropped(QStringList filenames, int x, int y)
{
    const WzObjectProjectSPtr proj = project();
    if (!proj)
        return;
    const WzObjectImageSPtr image = m_view->imageAtPosition(x, y, true);
    emit signalImagesDropped(filenames, image ? proj->imageIndex(image) : -1);
}

// Reads the state from the item's data and ignores the index passed in. While the selector is
// being cleared there is no current item, the data is invalid and state 0 is used.
void DockWidgetLightTable::viewStateSelected(int)
{
    const QVariant data = m_stateSelector->currentData(Qt::UserRole);
    m_view->setViewState(data.isValid() ? data.toInt() : 0);
    m_view->update();
}

void DockWidgetLightTable::emitSignalSwapImages(QString text, WzObjectImageSPtr img1, WzObjectImageSPtr img2)
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotSwapInputImages(text, img1, img2);
}

void DockWidgetLightTable::emitSignalMoveImages(QString text, WzObjectImages images, int index)
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotMoveInputImages(text, images, index);
}

void DockWidgetLightTable::emitSignalSetCurrentView(int column, int row, int state)
{
    emit signalSetCurrentView(column, row, state);
}

// Opens an undo group in the controller; each call needs a matching emitSignalEndUndoMacro().
void DockWidgetLightTable::emitSignalBeginUndoMacro(QString text)
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotBeginUndoMacro(text);
}

void DockWidgetLightTable::emitSignalEndUndoMacro()
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotEndUndoMacro();
}

void DockWidgetLightTable::keyPressEvent(QKeyEvent *event)
{
    // Keys end here: none of them is passed on to the dock's own handling.
    event->accept();
    if (event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete)
        return;
    const WzObjectProjectSPtr proj = project();
    const WzObjectProjectControllerSPtr c = controller();
    if (!proj || !c)
        return;
    // Taken once before anything is removed, so the loop runs over this list instead of asking the
    // project again while its images go.
    const WzObjectImages selected = proj->selectedImages();
    // Nothing selected: no step, rather than an empty one the user would have to undo.
    if (selected.isEmpty())
        return;
    // All early returns lie above this point, so the macro opened here is closed below. The
    // removals between the two calls form one undo step, named in the singular for one image.
    c->slotBeginUndoMacro(selected.size() < 2 ? tr("Remove Input Image") : tr("Remove Input Images"));
    for (const WzObjectImageSPtr &image : selected)
        c->slotRemoveInputImage(image);
    c->slotEndUndoMacro();
}
