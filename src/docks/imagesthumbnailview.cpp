/*
 * Lays out the project's images as a grid of square cells, paints them, and turns mouse input into
 * selection changes and reorder requests. cellImage() and gridRows() hide the choice between the
 * two layouts; imageAtPosition() turns pixels into cells and outlineRect() cells into pixels, both
 * from the same pitch. A press selects and records the reference image, a move finds the drop
 * target, and the release decides between range, drag and click before it resets the drag. The
 * project is held weakly, so its strong reference is tested before use.
 */
#include "docks/imagesthumbnailview.h"

#include "base/wzsystemutils.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/controls/wzrichtextguard.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace {

const QColor selectedOutline(0x73, 0xb2, 0x33);
const QColor plainOutline(127, 127, 127, 255);
const QColor dropMarker(18, 107, 255);

} // namespace

ImagesThumbnailView::ImagesThumbnailView(const QSharedPointer<WzObjectProject> &project, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
{
    // Nothing here listens to the project, so updateSize() has to be called again from outside
    // when its columns, rows or states change.
    updateSize();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ImagesThumbnailView::showContextMenu);
}

int ImagesThumbnailView::gridRows(const WzObjectProject &project) const
{
    return m_showStates ? project.states() : project.rows();
}

// In the states layout the grid row is the state and the image comes from row 0; otherwise it is
// the row, taken from the state in m_viewState.
WzObjectImageSPtr ImagesThumbnailView::cellImage(const WzObjectProject &project, int column, int gridRow) const
{
    return m_showStates ? project.image(column, 0, gridRow, 0) : project.image(column, gridRow, m_viewState, 0);
}

// The outline lies one pixel outside the thumbnail square. With the default cell size 120 and
// margin 10 the pitch is 140, so column 1 starts at 1 * 140 + 10 - 1 = 149 and is 121 wide.
QRect ImagesThumbnailView::outlineRect(int column, int gridRow) const
{
    const int p = pitch();
    return QRect(column * p + m_margin - 1, gridRow * p + m_margin - 1, m_cellSize + 1, m_cellSize + 1);
}

void ImagesThumbnailView::setThumbnailSize(int size)
{
    m_cellSize = size;
    updateSize();
}

void ImagesThumbnailView::updateSize()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    const int p = pitch();
    setFixedSize(p * project->columns(), p * gridRows(*project));
    update();
}

// Changes what gridRows() returns but only repaints; the fixed size is computed in updateSize().
void ImagesThumbnailView::setShowStates(bool v)
{
    m_showStates = v;
    update();
}

void ImagesThumbnailView::setViewState(int v)
{
    m_viewState = v;
    update();
}

WzObjectImageSPtr ImagesThumbnailView::imageAtPosition(int x, int y, bool anywhere) const
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    // Negative positions must go first: integer division rounds toward zero, so x = -5 would land
    // in column 0.
    if (!project || x < 0 || y < 0)
        return WzObjectImageSPtr();
    const int p = pitch();
    // With the default pitch of 140, x = 300 is column 2 at offset 20, on the thumbnail, while x =
    // 275 is column 1 at offset 135, in the margin.
    const int inX = x % p, inY = y % p;
    const bool onThumbnail =
        inX > m_margin && inX < m_margin + m_cellSize && inY > m_margin && inY < m_margin + m_cellSize;
    if (!onThumbnail && !anywhere)
        return WzObjectImageSPtr();
    const int column = x / p, gridRow = y / p;
    // Beside the grid there is no cell, also where the view is wider than the grid.
    if (column >= project->columns() || gridRow >= gridRows(*project))
        return WzObjectImageSPtr();
    return cellImage(*project, column, gridRow);
}

bool ImagesThumbnailView::isLeftHalf(int x) const
{
    if (!m_project.toStrongRef())
        return false;
    return x % pitch() < (m_margin + m_cellSize) / 2;
}

void ImagesThumbnailView::paintEvent(QPaintEvent *)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    QPainter painter(this);
    const int p = pitch();
    const int edge = project->thumbnailEdgeLength();
    // The current image gets the highlight only while at most one image is selected; in a larger
    // selection it would look like one more selected image.
    const bool singleSelection = project->selectedImages().size() <= 1;
    const int rows = gridRows(*project);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < project->columns(); ++c) {
            const WzObjectImageSPtr image = cellImage(*project, c, r);
            const bool highlighted =
                image && (image->isSelected() || (singleSelection && project->isCurrentImage(image)));
            painter.setPen(highlighted ? QPen(selectedOutline, 3) : QPen(plainOutline, 1));
            if (!image || image->isEmpty()) {
                painter.setBrush(QBrush(plainOutline, Qt::BDiagPattern));
                painter.drawRect(outlineRect(c, r));
            } else {
                // A copy taken under the image's lock: a thumbnail worker may be replacing it.
                const QImage thumbnail = image->thumbnail();
                if (!thumbnail.isNull() && edge > 0) {
                    // The project's edge length maps to the full cell, which keeps the aspect
                    // ratio: for an edge of 160, a 160 x 80 thumbnail in a 120 cell becomes 120 x
                    // 60, with dy = 30 above and below.
                    const int w = m_cellSize * thumbnail.width() / edge;
                    const int h = m_cellSize * thumbnail.height() / edge;
                    const int dx = (m_cellSize - w) / 2, dy = (m_cellSize - h) / 2;
                    painter.drawImage(
                        QRect(c * p + m_margin + dx, r * p + m_margin + dy, m_cellSize - 2 * dx, m_cellSize - 2 * dy),
                        thumbnail);
                }
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(c * p + m_margin - 1, r * p + m_margin - 1, m_cellSize + 2, m_cellSize + 2);
            }
            if (m_dragging && image && image == m_dropTarget) {
                const int half = p / 2;
                QColor strong = dropMarker, clear = dropMarker;
                strong.setAlpha(60);
                clear.setAlpha(0);
                if (m_dropOnLeftHalf) {
                    QLinearGradient gradient(c * p, 0, c * p + half, 0);
                    gradient.setColorAt(0, strong);
                    gradient.setColorAt(1, clear);
                    painter.fillRect(QRect(c * p, r * p, half, p - 1), gradient);
                } else {
                    // The fill covers the whole cell, but a gradient repeats its first colour
                    // before its start, so the left half stays fully transparent.
                    QLinearGradient gradient(c * p + half, 0, c * p + p, 0);
                    gradient.setColorAt(0, clear);
                    gradient.setColorAt(1, strong);
                    painter.fillRect(QRect(c * p, r * p, p - 1, p - 1), gradient);
                }
            }
        }
    }
}

bool ImagesThumbnailView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    auto *help = static_cast<QHelpEvent *>(event);
    const WzObjectImageSPtr image = project ? imageAtPosition(help->pos().x(), help->pos().y(), false) : nullptr;
    if (!image)
        return QWidget::event(event);
    QString text;
    const bool named = !image->isEmpty();
    if (named) {
        const QSize size = image->size();
        // One arg() for all: a name holding "%1" is no place for the size.
        text = tr("File: %1\nSize: %2 x %3")
                   .arg(image->fileName(), QString::number(size.width()), QString::number(size.height()))
               + QLatin1Char('\n');
    }
    // The index counts columns fastest, then rows, then states. With 12 columns, 2 rows and 3
    // states, index 29 gives 29 % 12 = 5, 29 / 12 % 2 = 0 and 29 / 24 % 3 = 1, shown as column 6,
    // row 1, state 2.
    const int i = project->imageIndex(image);
    if (i >= 0) {
        const int columns = project->columns(), rows = project->rows(), states = project->states();
        text += tr("Column %1, Row %2, State %3")
                    .arg(i % columns + 1)
                    .arg((i / columns) % rows + 1)
                    .arg((i / (columns * rows)) % states);
        if (named)
            text += QLatin1Char('\n') + tr("Double-click to show in viewer!");
    }
    WzRichTextGuard::showToolTip(help->globalPos(), text, this);
    return true;
}

void ImagesThumbnailView::showContextMenu(QPoint pos)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    QMenu menu(this);
    if (project->isImageFilesInput()) {
        menu.addAction(tr("Invert order"), this, &ImagesThumbnailView::invertOrder);
        menu.addAction(tr("Sort by filename"), this, &ImagesThumbnailView::sortFilenames);
    }
    menu.addAction(showInFileManagerText(), this, &ImagesThumbnailView::openInFinder);
    // Set before exec(), which blocks while the menu is open, because openInFinder() reads it.
    // Beside a thumbnail it becomes null and that action does nothing. It is also the anchor of
    // the next Shift range.
    m_referenceImage = imageAtPosition(pos.x(), pos.y(), false);
    menu.exec(mapToGlobal(pos));
}

void ImagesThumbnailView::invertOrder()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    const WzObjectImages selected = project->selectedImages();
    const qsizetype n = selected.size();
    if (n < 2) {
        QMessageBox::warning(this, tr("Warning"), tr("You first have to select a range of images."), QMessageBox::Ok);
        return;
    }
    emit signalBeginUndoMacro(tr("Invert Images Order"));
    // Swaps mirrored pairs from the middle outwards: with five images first 1 and 3, then 0 and 4,
    // while image 2 stays. The macro signals around the loop let the receiver group the swaps into
    // one undo step.
    for (qsizetype k = n / 2 - 1; k >= 0; --k)
        emit signalSwapImages(tr("Swap Images"), selected.at(k), selected.at(n - 1 - k));
    emit signalEndUndoMacro();
    update();
}

void ImagesThumbnailView::sortFilenames()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    // The exchanges are worked out first, so that a selection already in order (or too small
    // to sort) leaves no empty step on the undo stack.
    WzObjectImages list = project->selectedImages();
    QList<std::pair<WzObjectImageSPtr, WzObjectImageSPtr>> swaps;
    bool exchanged = true;
    // A bubble sort that records its exchanges: names c, a, b give the swaps (c, a) and (c, b),
    // then a pass without exchange ends it. The strict comparison leaves equal names alone,
    // without which the loop would never end. Names compare character by character, so "10.jpg"
    // comes before "2.jpg".
    while (list.size() >= 2 && exchanged) {
        exchanged = false;
        for (qsizetype i = 0; i + 1 < list.size(); ++i) {
            if (list.at(i + 1)->fileName() < list.at(i)->fileName()) {
                swaps.append({list.at(i), list.at(i + 1)});
                list.swapItemsAt(i, i + 1);
                exchanged = true;
            }
        }
    }
    if (!swaps.isEmpty()) {
        emit signalBeginUndoMacro(tr("Sort Images by Filename"));
        // The swaps must go out in the recorded order, since each one builds on the result of
        // those before it.
        for (const auto &[first, second] : std::as_const(swaps))
            emit signalSwapImages(tr("Swap Images"), first, second);
        emit signalEndUndoMacro();
    }
    update();
}

void ImagesThumbnailView::openInFinder()
{
    if (m_referenceImage && !m_referenceImage->fileName().isEmpty())
        revealOrShowPath(m_referenceImage->absoluteFileName(), this);
}

void ImagesThumbnailView::mousePressEvent(QMouseEvent *event)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || event->button() == Qt::RightButton) {
        // The context menu comes separately; the band must not start on it.
        event->setAccepted(event->button() == Qt::RightButton);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const WzObjectImageSPtr image = imageAtPosition(pos.x(), pos.y(), false);
    if (!image) {
        event->ignore();
        return;
    }
    m_pressed = true;
    // With Shift or Ctrl the selection waits for the release, and the reference image stays, so a
    // Shift range still starts at the earlier one. The ignored event goes on to the parent widget.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
        event->ignore();
    } else {
        m_referenceImage = image;
        // Pressing an image that is already selected keeps the others selected, so that the whole
        // group can be dragged.
        if (!image->isSelected())
            project->setAllImagesSelected(false);
        image->setSelected(true);
        event->accept();
    }
    update();
}

void ImagesThumbnailView::mouseMoveEvent(QMouseEvent *event)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project) {
        event->ignore();
        return;
    }
    if (!project->isImageFilesInput()) {
        event->accept();
        return;
    }
    if (!m_pressed) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_dropTarget = imageAtPosition(pos.x(), pos.y(), false);
    // Back on the image where the press began there is no drag, so a release there counts as a
    // click. Between thumbnails the target is null and no marker is painted.
    if (m_dropTarget == m_referenceImage) {
        m_dragging = false;
    } else {
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
        m_dropOnLeftHalf = isLeftHalf(pos.x());
    }
    event->accept();
    update();
}

int ImagesThumbnailView::moveIndex(const WzObjectProject &project, const WzObjectImages &moved,
                                   const WzObjectImageSPtr &target, int x) const
{
    const int d = project.imageIndex(target);
    // The insertion point before any correction. Moving images 2 and 3 to the right half of image
    // 6 in a row of ten gives 7; both lie before it in that row, so the result is 7 - 2 = 5, just
    // behind image 6 once they are taken out.
    int g = isLeftHalf(x) ? d : d + 1;
    // The move takes the images out before it inserts them, and taking one out shifts the rest
    // of its grid row one cell left: every moved image before the insertion point in the
    // target's row moves that point one cell back.
    const int line = d / project.columns();
    int before = 0;
    for (const WzObjectImageSPtr &image : moved) {
        const int index = project.imageIndex(image);
        if (index >= 0 && index < g && index / project.columns() == line)
            ++before;
    }
    return g - before;
}

void ImagesThumbnailView::mouseReleaseEvent(QMouseEvent *event)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || event->button() == Qt::RightButton) {
        event->setAccepted(event->button() == Qt::RightButton);
        return;
    }
    // Taken before the flags are cleared below, because a drag still needs the list of images to
    // move.
    const WzObjectImages selected = project->selectedImages();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A non-null selection rectangle means a band is in use, and its selection must survive the
    // release.
    if (!ctrl && m_selectionRect.isNull())
        project->setAllImagesSelected(false);
    const QPoint pos = event->position().toPoint();
    const WzObjectImageSPtr target = imageAtPosition(pos.x(), pos.y(), false);
    if (shift && m_referenceImage) {
        const int a = project->imageIndex(m_referenceImage);
        const int b = project->imageIndex(target);
        if (a >= 0 && b >= 0) {
            // The range runs in index order whichever end was clicked first: a = 7 and b = 4
            // select 4 to 7.
            for (int i = std::min(a, b); i <= std::max(a, b); ++i)
                project->imageAt(i)->setSelected(true);
        }
    } else if (m_dragging) {
        // A drop on one of the dragged images is tested after the clearing above, so it is the
        // flag left at this point that counts.
        if (target && !target->isSelected())
            emit signalMoveImages(tr("Rearrange Input Images"), selected,
                                  moveIndex(*project, selected, target, pos.x()));
    } else if (target && m_selectionRect.isNull()) {
        // Without Ctrl the flags were just cleared, so this selects the clicked image alone; with
        // Ctrl it flips that image and leaves the others.
        target->setSelected(!target->isSelected());
        const int i = project->imageIndex(target);
        const int columns = project->columns(), rows = project->rows(), states = project->states();
        emit signalSetCurrentView(i % columns, (i / columns) % rows, (i / (columns * rows)) % states);
    }
    update();
    // Ignored so that the parent widget gets the release too.
    event->ignore();
    m_pressed = false;
    m_dragging = false;
    m_dropTarget.reset();
    setCursor(Qt::ArrowCursor);
}

void ImagesThumbnailView::setSelectionRect(QRect selRect, bool ctrlPressed)
{
    m_selectionRect = selRect;
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (project) {
        // Without Ctrl each new rectangle rebuilds the selection, so images drop out as the band
        // shrinks; with Ctrl it only adds. A null rectangle intersects nothing and leaves the
        // selection as it is.
        if (!selRect.isNull() && !ctrlPressed)
            project->setAllImagesSelected(false);
        const int rows = gridRows(*project);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < project->columns(); ++c) {
                if (!selRect.intersects(outlineRect(c, r)))
                    continue;
                if (const WzObjectImageSPtr image = cellImage(*project, c, r))
                    image->setSelected(true);
            }
        }
    }
    update();
}

void ImagesThumbnailView::deselect(QPoint pos)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    // A position on a thumbnail is left to the mouse handlers; only the space around the
    // thumbnails clears the selection.
    if (!project || imageAtPosition(pos.x(), pos.y(), false))
        return;
    project->setAllImagesSelected(false);
    update();
}
