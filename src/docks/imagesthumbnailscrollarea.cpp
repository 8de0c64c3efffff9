/*
 * Turns mouse drags into a selection band and dropped files into a list of image paths, and
 * reports both by signals. A press starts the band, moves stretch it and the release clears it,
 * with the overlay's active flag telling whether one is under way. The band's start and the
 * rectangle sent while dragging are in content coordinates (viewport position plus scroll offset),
 * whereas the overlay paints in viewport coordinates. The overlay lies above the viewport and also
 * draws the focus frame.
 */
#include "docks/imagesthumbnailscrollarea.h"

#include "docks/imagesthumbnailview.h"

#include "image/formats/wzimagereaderwriter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// The suffix after the last dot, in lower case; empty without a dot.
QString lowerSuffix(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // "a.b.JPG" gives "jpg"; a name ending in a dot gives an empty suffix.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool isImageFile(const QString &path)
{
    // The exact-case comparison relies on lowerSuffix having lowered the suffix. URLs that are not
    // local files arrive as empty paths and fail the first test.
    return !path.isEmpty() && supportedImageExtensions().contains(lowerSuffix(path), Qt::CaseSensitive);
}

} // namespace

ImagesThumbnailViewport::ImagesThumbnailViewport(QWidget *parent)
    : QWidget(parent)
{
}

void ImagesThumbnailViewport::paintEvent(QPaintEvent *)
{
    if (!active && !focused)
        return;
    QPainter painter(this);
    QColor colour = palette().color(QPalette::Highlight);
    if (focused) {
        painter.setPen(QPen(colour, 2));
        // A pen 2 wide straddles its line, so the frame is drawn one pixel inside to keep the
        // outer half from being cut off.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    if (!active)
        return;
    painter.setPen(QPen(colour, 2));
    painter.drawRect(bandRect);
    // Made translucent only after the outline is drawn, so the border stays solid while the
    // thumbnails show through the fill.
    colour.setAlpha(100);
    painter.fillRect(bandRect, colour);
}

ImagesThumbnailScrollArea::ImagesThumbnailScrollArea(const QSharedPointer<WzObjectProject> &project, QWidget *parent)
    : QScrollArea(parent)
    , m_project(project)
{
    m_overlay = new ImagesThumbnailViewport(this);
    m_overlay->setFocusPolicy(Qt::NoFocus);
    // The overlay covers the whole viewport and would otherwise catch the mouse events meant for
    // what lies below it.
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->setGeometry(viewport()->geometry());
    viewport()->setAttribute(Qt::WA_MouseTracking);
    setAcceptDrops(true);
    // Drops over the grid reach the viewport first; it hands them to the handlers here.
    viewport()->setAcceptDrops(true);
}

QSize ImagesThumbnailScrollArea::sizeHint() const
{
    QSize hint = QScrollArea::sizeHint();
    if (const auto *view = qobject_cast<const ImagesThumbnailView *>(widget()))
        hint.setHeight(view->pitch() + 2 * frameWidth() + horizontalScrollBar()->sizeHint().height());
    return hint;
}

QPoint ImagesThumbnailScrollArea::scrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void ImagesThumbnailScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // No layout places the overlay, so it has to copy the viewport's geometry after each resize.
    m_overlay->setGeometry(viewport()->geometry());
}

void ImagesThumbnailScrollArea::focusInEvent(QFocusEvent *event)
{
    QScrollArea::focusInEvent(event);
    m_overlay->focused = true;
    m_overlay->update();
}

void ImagesThumbnailScrollArea::focusOutEvent(QFocusEvent *event)
{
    QScrollArea::focusOutEvent(event);
    m_overlay->focused = false;
    m_overlay->update();
}

void ImagesThumbnailScrollArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    const QPoint pos = event->position().toPoint();
    // Kept in content coordinates so that the corner stays on its spot when the view scrolls: a
    // press at y = 30 with 200 scrolled is stored as 230, and after scrolling to 260 it is drawn
    // at -30.
    m_bandStart = pos + scrollOffset();
    m_overlay->active = true;
    m_overlay->bandRect = QRect(pos.x(), pos.y(), 0, 0);
    emit signalSelectionRectChanged(m_overlay->bandRect, event->modifiers() & Qt::ControlModifier);
    m_overlay->update();
}

void ImagesThumbnailScrollArea::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking delivers moves without a pressed button too; they must not count as a drag.
    if (!m_overlay->active)
        return;
    m_moved = true;
    const QPoint p = event->position().toPoint() + scrollOffset();
    // Sorting the corners allows dragging up or left: from (50, 80) to (20, 30) the band runs from
    // (20, 30) to (50, 80).
    const QRect band(QPoint(std::min(m_bandStart.x(), p.x()), std::min(m_bandStart.y(), p.y())),
                     QPoint(std::max(m_bandStart.x(), p.x()), std::max(m_bandStart.y(), p.y())));
    emit signalSelectionRectChanged(band, event->modifiers() & Qt::ControlModifier);
    m_overlay->bandRect = band.translated(-scrollOffset());
    m_overlay->update();
}

void ImagesThumbnailScrollArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    // A press and release without a move is a plain click. This has to be tested before m_moved is
    // reset below.
    if (!m_moved)
        emit signalDeselect(event->position().toPoint() + scrollOffset());
    m_overlay->bandRect = QRect(0, 0, 0, 0);
    emit signalSelectionRectChanged(QRect(0, 0, 0, 0), false);
    m_overlay->active = false;
    m_moved = false;
    m_overlay->update();
}

void ImagesThumbnailScrollArea::dragEnterEvent(QDragEnterEvent *event)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    const QMimeData *data = event->mimeData();
    if (!project || !project->isImageFilesInput() || !data || !data->hasUrls() || data->urls().isEmpty()) {
        event->ignore();
        return;
    }
    // Only the first URL decides whether the drag is accepted; dropEvent sifts the whole list.
    if (isImageFile(data->urls().constFirst().toLocalFile())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

QStringList ImagesThumbnailScrollArea::droppableImageFiles(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (isImageFile(path))
            paths.append(path);
    }
    // Makes the result independent of the order of the URLs. The comparison is by character, so
    // "img10.png" comes before "img2.png".
    std::sort(paths.begin(), paths.end());
    return paths;
}

void ImagesThumbnailScrollArea::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls()) {
        event->ignore();
        return;
    }
    const QStringList paths = droppableImageFiles(data->urls());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint() + scrollOffset();
    emit signalImagesDropped(paths, pos.x(), pos.y());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
