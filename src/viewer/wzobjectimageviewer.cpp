/*
 * Shows one image of the project in a scrollable, zoomable frame and keeps the canvas, two scroll
 * bars and attached rulers in step. Changes of zoom, image, crop or size go through
 * updateScrollBars, which fits the bars and ends in render; render works out which part of the
 * image is visible, emits the ruler limits and hands the processed pixels to the canvas. A second
 * helper image is cut to match by generateVisibleBackImage, which relies on the geometry the last
 * render stored. Scroll positions are kept in unscaled image pixels, while the bars count screen
 * pixels.
 */
#include "viewer/wzobjectimageviewer.h"

#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "image/wzcolormanagement.h"
#include "image/wzimageutils.h"
#include "viewer/wzobjectthreewidget.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

// The project is held weakly, so the methods that need it take a strong reference first and do
// nothing once it is gone.
WzObjectImageViewer::WzObjectImageViewer(const WzObjectProjectSPtr &project, QWidget *parent)
    : QFrame(parent)
    , m_project(project)
{
    setFrameStyle(QFrame::StyledPanel);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // No image is known yet, so the crop is asked for with a null one. If its width and height
    // come back as zero, setImage later replaces it with the full image area.
    if (project)
        m_cropRect = project->cropRect(WzImageSPtr());
    m_canvas = new WzObjectImageWidget(project, this);
    m_horizontalBar = new QScrollBar(Qt::Horizontal, this);
    m_verticalBar = new QScrollBar(Qt::Vertical, this);
    // The explicit hide matters: the rest of the class reads isHidden() as "this axis does not
    // scroll". isVisible() would not do, as it is also false while the whole window is not shown.
    m_horizontalBar->hide();
    m_verticalBar->hide();
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_canvas, 0, 0);
    m_layout->addWidget(m_verticalBar, 0, 1);
    m_layout->addWidget(m_horizontalBar, 1, 0);
    // Both bars share one slot, which reads the two values itself. It also fires when
    // updateScrollBars changes a range or value, hence the m_updating guard there.
    connect(m_horizontalBar, &QScrollBar::valueChanged, this, &WzObjectImageViewer::scrollBarsChanged);
    connect(m_verticalBar, &QScrollBar::valueChanged, this, &WzObjectImageViewer::scrollBarsChanged);

    // Signals that need no work here are passed straight on to the viewer's own signals. Those
    // that alter what is drawn or the ruler limits go through a slot that refreshes them.
    connect(m_canvas, &WzObjectImageWidget::signalCropChanged, this, &WzObjectImageViewer::signalCropChanged);
    connect(m_canvas, &WzObjectImageWidget::signalCropChanging, this, &WzObjectImageViewer::slotCropChanging);
    connect(m_canvas, &WzObjectImageWidget::signalCreateObjectElement, this,
            &WzObjectImageViewer::slotCreateObjectElement);
    connect(m_canvas, &WzObjectImageWidget::signalDeleteObjectElement, this,
            &WzObjectImageViewer::slotDeleteObjectElement);
    connect(m_canvas, &WzObjectImageWidget::signalModifyObjectElement, this,
            &WzObjectImageViewer::slotModifyObjectElement);
    connect(m_canvas, &WzObjectImageWidget::signalModifyIndividualTransform, this,
            &WzObjectImageViewer::signalModifyIndividualTransform);
    connect(m_canvas, &WzObjectImageWidget::signalModifyDewobbleTransform, this,
            &WzObjectImageViewer::signalModifyDewobbleTransform);
    connect(m_canvas, &WzObjectImageWidget::signalDewobbleChanged, this,
            &WzObjectImageViewer::slotDewobbleTransformChanged);
    connect(m_canvas, &WzObjectImageWidget::signalIndOffChanged, this, &WzObjectImageViewer::slotIndTransChanging);
    connect(m_canvas, &WzObjectImageWidget::signalColorSampled, this, &WzObjectImageViewer::signalColorSampled);
    connect(m_canvas, &WzObjectImageWidget::signalDontShowContextMenu, this,
            &WzObjectImageViewer::signalDontShowContextMenu);
    connect(m_canvas, &WzObjectImageWidget::signalObjectClicked, this, &WzObjectImageViewer::signalObjectClicked);
}

WzObjectImageViewer::~WzObjectImageViewer() = default;

// Decides whether the scroll range covers the whole image or just the crop rectangle. Unlike
// fullImageForRegion it ignores the dewobble type, so dewobble mode with the transform enabled
// counts as full even for DewobbleNone.
bool WzObjectImageViewer::fullImageForSizing(const WzObjectProjectSPtr &project) const
{
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    const bool transform = ip && ip->transform()->enable();
    return m_mode == ViewerModeCrop || ((m_mode == ViewerModeDewobble || m_mode == ViewerModeIndividual) && transform);
}

// Decides whether render cuts from the whole image or from the crop rectangle. Dewobble mode
// counts as full only with the transform enabled and a type other than DewobbleNone, so render's
// last branch can assume a chosen type.
bool WzObjectImageViewer::fullImageForRegion(const WzObjectProjectSPtr &project) const
{
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    const bool transform = ip && ip->transform()->enable();
    return m_mode == ViewerModeCrop || (m_mode == ViewerModeIndividual && transform)
           || (m_mode == ViewerModeDewobble && transform && m_dewobbleType != DewobbleNone);
}

void WzObjectImageViewer::setViewerMode(ViewerMode mode)
{
    // Mode and dewobble type must be set before updateScrollBars, because both the content size
    // and the render it ends with depend on them.
    m_mode = mode;
    if (mode != ViewerModeDewobble)
        m_dewobbleType = DewobbleNone;
    updateScrollBars();
    if (mode == ViewerModeCrop)
        m_canvas->setFocus();
    if (mode == ViewerModeIndividual)
        generateVisibleBackImage();
    emit signalRulersCropMode(mode == ViewerModeCrop);
    m_canvas->updateToolHint();
    m_canvas->update();
}

// Leaving dewobble mode goes to ViewerModeNone, whatever mode was active before. The mode and type
// are stored first because generateVisibleBackImage picks its offset formula from them.
void WzObjectImageViewer::setDewobbleMode(bool dewobbleMode, DewobbleType dewobbleType)
{
    m_dewobbleType = dewobbleType;
    m_mode = dewobbleMode ? ViewerModeDewobble : ViewerModeNone;
    if (dewobbleMode)
        generateVisibleBackImage();
    m_canvas->setDewobbleMode(dewobbleMode, dewobbleType);
    m_canvas->updateToolHint();
    m_canvas->update();
    emit signalRulersCropMode(false);
}

void WzObjectImageViewer::setPointHsHints(bool columns, bool rows)
{
    m_canvas->setPointHsHints(columns, rows);
    m_canvas->update();
}

void WzObjectImageViewer::setHelperAlpha(int alpha)
{
    m_canvas->setHelperAlpha(alpha);
    generateVisibleBackImage();
    m_canvas->update();
}

void WzObjectImageViewer::setDisplayMode(DisplayMode displayMode)
{
    // The mode is applied to the pixels in processRegion, so a repaint alone would not show it;
    // the region has to be processed again.
    m_displayMode = displayMode;
    render(true);
}

void WzObjectImageViewer::setCropRectangle()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    m_cropRect = project->cropRect(WzImageSPtr());
    // The canvas must have the new rectangle before updateScrollBars runs, since the content size
    // is taken from the canvas's cropRectForImage.
    m_canvas->setCropRectangle();
    emit signalCropChanging(m_cropRect);
    updateScrollBars();
}

// Runs while the crop is still being changed, so only the ruler limits are recomputed;
// render(false) skips the costly processing of pixels.
void WzObjectImageViewer::slotCropChanging(QRect cropRect)
{
    m_cropRect = cropRect;
    render(false);
    emit signalCropChanging(cropRect);
}

void WzObjectImageViewer::slotDewobbleTransformChanged()
{
    m_canvas->reloadDewobble();
    // render(false) refreshes the ruler limits and the stored visible geometry, which
    // generateVisibleBackImage then reads. The main image is not processed again, just the helper
    // behind it.
    render(false);
    generateVisibleBackImage();
    m_canvas->update();
}

void WzObjectImageViewer::slotIndTransChanged()
{
    m_canvas->slotIndTransChanged();
    render(false);
    generateVisibleBackImage();
    m_canvas->update();
}

// An offset still in motion shifts the ruler's zero point but not the main image's pixels, so
// updating the limits is enough.
void WzObjectImageViewer::slotIndTransChanging()
{
    render(false);
}

void WzObjectImageViewer::slotCreateObjectElement(QString text, WzObjectElementSPtr objectEl)
{
    // The signal goes out before the render so that directly connected receivers have already
    // changed the project when the image is processed again. The delete and modify slots keep the
    // same order.
    emit signalCreateObjectElement(text, objectEl);
    render(true);
}

void WzObjectImageViewer::slotDeleteObjectElement(QString text, WzObjectElementSPtr objectEl)
{
    emit signalDeleteObjectElement(text, objectEl);
    render(true);
}

void WzObjectImageViewer::slotModifyObjectElement(QString text, WzObjectElementSPtr objectEl,
                                                  WzObjectElementSPtr modifiedEl, ObjectElementProperty modifiedProp)
{
    emit signalModifyObjectElement(text, objectEl, modifiedEl, modifiedProp);
    render(true);
}

void WzObjectImageViewer::slotAddNewGuide(WzGuide *guide)
{
    m_canvas->addGuide(guide);
    m_canvas->update();
}

// The guide is found by its id here, whereas adding and removing pass the record's pointer.
void WzObjectImageViewer::slotMoveGuide(QString id, double position)
{
    m_canvas->moveGuide(id, position);
    m_canvas->update();
}

void WzObjectImageViewer::slotRemoveGuide(WzGuide *guide)
{
    m_canvas->removeGuide(guide);
    m_canvas->update();
}

void WzObjectImageViewer::slotClearGuides()
{
    m_canvas->clearGuides();
    m_canvas->update();
}

void WzObjectImageViewer::slotShowGuides(bool show)
{
    m_canvas->setShowGuides(show);
}

void WzObjectImageViewer::setCurrentImage(int column, int row, int state)
{
    m_canvas->setCurrentImage(column, row, state);
}

void WzObjectImageViewer::updateMaskPolygons()
{
    m_canvas->reloadMasks();
}

void WzObjectImageViewer::nudge(int dx, int dy)
{
    m_canvas->nudge(dx, dy);
}

void WzObjectImageViewer::setEyedropperMode(bool on)
{
    m_canvas->setEyedropperMode(on);
}

// Returns the image reduced to the current zoom. At zoom 1 or above, or for a null image, the
// result is an empty image rather than a null pointer, and callers recognise it by its zero width.
// Each side is at least one pixel: a width of 3 at zoom 0.25 truncates to 0 and is raised to 1.
WzImageSPtr WzObjectImageViewer::scaledCopy(const WzImageSPtr &image) const
{
    WzImageSPtr scaled(new WzImage());
    if (image && m_zoom < 1.0f) {
        const int w = std::max(1, int(float(image->width()) * m_zoom));
        const int h = std::max(1, int(float(image->height()) * m_zoom));
        scaled->scaled(image, WzProgressSPtr(), w, h);
    }
    return scaled;
}

void WzObjectImageViewer::setZoom(float zoom)
{
    // Stored first, as scaledCopy and updateScrollBars both read it.
    m_zoom = zoom;
    m_canvas->setZoom(zoom);
    emit signalRulerZoom(zoom);
    // At zoom 1 or above the old reduced copies stay in place unused, because processRegion then
    // works from the full image. They are rebuilt as soon as the zoom falls below 1 again.
    if (zoom < 1.0f) {
        m_scaledImage = scaledCopy(m_image);
        if (m_helperImage)
            m_scaledHelperImage = scaledCopy(m_helperImage);
    }
    updateScrollBars();
}

// Accepts a null image: the canvas gets it too, and updateScrollBars then returns without
// rendering.
void WzObjectImageViewer::setImage(const WzImageSPtr &image)
{
    m_image = image;
    if (image) {
        m_canvas->setImageSize(image->width(), image->height());
        // A crop of zero width and height means none has been set, so the whole image becomes the
        // crop. An existing crop is kept when images change.
        if (m_cropRect.width() == 0 && m_cropRect.height() == 0)
            m_cropRect = QRect(0, 0, image->width(), image->height());
    }
    m_canvas->setSourceImage(image);
    m_scaledImage = scaledCopy(image);
    updateScrollBars();
}

void WzObjectImageViewer::setHelperImage(const WzImageSPtr &image)
{
    m_helperImage = image;
    // Emptied so that no reduced copy of the previous helper survives; generateVisibleBackImage
    // rebuilds it on finding zero width. A null helper is cleared from the canvas at once, while a
    // new one appears when generateVisibleBackImage next runs.
    m_scaledHelperImage.reset(new WzImage());
    if (!image) {
        m_visibleHelperImage.reset();
        m_canvas->setHelperImage(WzImageSPtr());
    } else if (m_zoom < 1.0f) {
        m_scaledHelperImage = scaledCopy(image);
    }
}

// Fits the range, page and visibility of both bars to the content, then renders. The content is
// the scaled image or crop plus a margin on both sides: 2000 pixels at zoom 0.5 with a margin of
// 10 give 1020, so an 800 pixel wide canvas gets a range of 0 to 220. Without a project or an
// image nothing changes.
void WzObjectImageViewer::updateScrollBars()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || !m_image)
        return;
    const QRect r = m_canvas->cropRectForImage(true);
    const int m = margin();
    const float z = m_zoom;
    const int W = m_canvas->width();
    if (fullImageForSizing(project)) {
        m_contentWidth = roundToInt(float(m_image->width()) * z) + 2 * m;
        m_contentHeight = roundToInt(float(m_image->height()) * z) + 2 * m;
    } else {
        // A crop larger than the image must not add empty scroll range, so the smaller of the two
        // sizes counts.
        m_contentWidth = roundToInt(std::min(float(m_image->width()) * z, float(r.width()) * z)) + 2 * m;
        m_contentHeight = roundToInt(std::min(float(m_image->height()) * z, float(r.height()) * z)) + 2 * m;
    }
    m_viewportHeight = m_canvas->height();
    // Setting ranges and values makes the bars emit valueChanged. Without this flag
    // scrollBarsChanged would overwrite the scroll position with half-updated values and render in
    // between.
    m_updating = true;
    const bool horizontalNeeded = m_contentWidth > W;
    const bool horizontalWasVisible = !m_horizontalBar->isHidden();
    if (horizontalNeeded) {
        m_horizontalBar->setMinimum(0);
        m_horizontalBar->setMaximum(m_contentWidth - W);
        m_horizontalBar->setPageStep(W);
        // The stored position is in image pixels, so the same image point stays at the edge after
        // a zoom: position 440 gives a bar value of 220 at zoom 0.5 and 440 at zoom 1.
        m_horizontalBar->setValue(int(float(m_scrollX) * z));
    } else {
        // An axis without a bar must sit at zero, or render would shift content that fits
        // completely.
        m_scrollX = 0;
        m_canvas->setScrollOffset(0, m_scrollY);
    }
    // The canvas height was read before the horizontal bar changes visibility, so the bar's height
    // is added or taken off in advance. A 600 pixel canvas that gains a 15 pixel bar has 585 left.
    if (horizontalWasVisible && !horizontalNeeded)
        m_viewportHeight += m_horizontalBar->sizeHint().height();
    else if (!horizontalWasVisible && horizontalNeeded)
        m_viewportHeight -= m_horizontalBar->sizeHint().height();
    m_horizontalBar->setVisible(horizontalNeeded);

    const bool verticalNeeded = m_contentHeight > m_canvas->height();
    const bool verticalWasVisible = !m_verticalBar->isHidden();
    if (verticalNeeded) {
        m_verticalBar->setMinimum(0);
        m_verticalBar->setMaximum(m_contentHeight - m_viewportHeight);
        m_verticalBar->setPageStep(m_viewportHeight);
        m_verticalBar->setValue(int(float(m_scrollY) * z));
    } else {
        m_scrollY = 0;
        m_canvas->setScrollOffset(m_scrollX, 0);
    }
    // The horizontal range was computed from the width before the vertical bar came or went. If a
    // 15 pixel wide bar appears, the canvas loses that width and a maximum of 220 must grow to 235
    // for the right edge to stay reachable.
    if (horizontalNeeded) {
        const int barWidth = m_verticalBar->sizeHint().width();
        if (verticalWasVisible && !verticalNeeded)
            m_horizontalBar->setMaximum(m_horizontalBar->maximum() - barWidth);
        else if (!verticalWasVisible && verticalNeeded)
            m_horizontalBar->setMaximum(m_horizontalBar->maximum() + barWidth);
    }
    m_updating = false;
    m_verticalBar->setVisible(verticalNeeded);
    render(true);
}

// Turns bar values back into image pixels: 220 at zoom 0.5 becomes 440. An axis whose bar is
// hidden keeps its stored position.
void WzObjectImageViewer::scrollBarsChanged()
{
    if (m_updating)
        return;
    if (!m_horizontalBar->isHidden())
        m_scrollX = roundToInt(double(m_horizontalBar->value()) / double(m_zoom));
    if (!m_verticalBar->isHidden())
        m_scrollY = roundToInt(double(m_verticalBar->value()) / double(m_zoom));
    m_canvas->setScrollOffset(m_scrollX, m_scrollY);
    render(true);
}

// Processes the visible part of an image for the screen. start and visibleImage are in image
// pixels, visible is in screen pixels, and an empty size gives a null result. Metadata is carried
// over to an enlarged result only on request, which render makes for the main image and
// generateVisibleBackImage does not for the helper.
WzImageSPtr WzObjectImageViewer::processRegion(const WzObjectProjectSPtr &project, const WzImageSPtr &full,
                                               const WzImageSPtr &scaled, QPoint start, QSize visible,
                                               QSize visibleImage, int column, int row, int state, bool copyMetadata)
{
    const float z = m_zoom;
    WzImageSPtr result;
    if (visible.isEmpty() || visibleImage.isEmpty())
        return result;
    if (z < 1.0f) {
        // Below zoom 1 the region is expressed in pixels of the reduced copy: a start of 300 at
        // zoom 0.5 becomes 150, and the size is already the screen size. Fewer pixels are
        // processed than at full size.
        const QRect region(int(float(start.x()) * z), int(float(start.y()) * z), visible.width(), visible.height());
        result = project->processImage(scaled && scaled->width() > 0 ? scaled : full, region, z, column, row, state,
                                       QPointF());
    } else {
        // From zoom 1 up the region is processed at its original size and enlarged afterwards. At
        // zoom 2 an 800 pixel wide view processes 400 image pixels and then doubles them.
        const QRect region(start, visibleImage);
        result = project->processImage(full, region, 1.0f, column, row, state, QPointF());
        if (result && z > 1.0f) {
            WzImageSPtr enlarged(new WzImage());
            enlarged->fastScaled(result, WzProgressSPtr(), visible.width(), visible.height());
            if (copyMetadata)
                enlarged->copyMetadataFrom(result);
            result = enlarged;
        }
    }
    // Overexposure is judged on the finished display image in the screen's colour profile, so this
    // step has to come after processing and scaling.
    if (result && m_displayMode == DisplayHighlights) {
        const QImage highlights = overexposureImage(result->toDisplayImage(displayColorProfile(this)));
        WzImageSPtr shown(new WzImage());
        shown->setQImage(highlights, 1);
        result = shown;
    }
    return result;
}

// Computes the visible part of the image, publishes the ruler limits and stores the geometry; with
// draw set it also processes the pixels and passes them to the canvas. It relies on content size
// and viewport height left by updateScrollBars.
void WzObjectImageViewer::render(bool draw)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || !m_image)
        return;
    const QRect r = m_canvas->cropRectForImage(true);
    const int column = m_canvas->currentColumn(), row = m_canvas->currentRow(), state = m_canvas->currentState();
    const QPoint offset = project->imageOffset(row, column, state);
    const int m = margin();
    const float z = m_zoom;
    const int W = m_canvas->width(), V = m_viewportHeight;
    // These are the parts of the four margins still on screen, in screen pixels. With a margin of
    // 10 the left one shrinks from 10 to 0 as the view scrolls. The right one reappears at the
    // end: scroll 440 at zoom 0.5, canvas 800 and content 1020 give 220 + 10 + 800 - 1020 = 10.
    const int lm = std::max(0, int(float(m) - float(m_scrollX) * z));
    const int tm = std::max(0, int(float(m) - float(m_scrollY) * z));
    const int rm = std::max(0, int(float(m_scrollX) * z + float(m + W - m_contentWidth)));
    const int bm = std::max(0, int(float(m_scrollY) * z + float(m + V - m_contentHeight)));
    const bool full = fullImageForRegion(project);
    int visW, visWi, visH, visHi;
    // With a bar, the canvas minus the visible margins sets the screen size and the image size
    // follows from it. Without one, the whole image or crop fits, so the calculation runs the
    // other way.
    if (!m_horizontalBar->isHidden()) {
        visW = W - rm - lm;
        visWi = roundToInt(float(visW) / z);
    } else {
        visWi = full ? m_image->width() : r.width();
        visW = roundToInt(float(visWi) * z);
    }
    if (!m_verticalBar->isHidden()) {
        visH = V - bm - tm;
        visHi = roundToInt(float(visH) / z);
    } else {
        visHi = full ? m_image->height() : r.height();
        visH = roundToInt(float(visHi) * z);
    }
    // The scroll position counts the margin as well, so it is subtracted to get the first visible
    // image pixel. Continuing the example, 440 - 10 / 0.5 = 420, and the 1580 image pixels that
    // fit in 790 screen pixels end exactly at 2000.
    const int sx = lm > 0 ? 0 : m_scrollX - roundToInt(float(m) / z);
    const int sy = tm > 0 ? 0 : m_scrollY - roundToInt(float(m) / z);
    QPoint start;
    int lowX, lowY;
    const QRect c = m_cropRect;
    if (!full) {
        // Only the crop is shown, so the start is relative to its corner. Ruler zero is the crop's
        // centre: an unscrolled crop 1000 wide runs from -500 to 500.
        start = QPoint(r.x() + sx, r.y() + sy);
        lowX = sx - r.width() / 2;
        lowY = sy - r.height() / 2;
    } else if (m_mode == ViewerModeCrop) {
        // The image's offset moves the pixels under a fixed crop rectangle, so it goes into the
        // start and not into the ruler. A crop at x 200 with width 1000 gives a low limit of -700,
        // which puts zero on the crop's centre at 700.
        start = QPoint(sx + offset.x(), sy + offset.y());
        lowX = sx - c.width() / 2 - c.x();
        lowY = sy - c.height() / 2 - c.y();
    } else if (m_mode == ViewerModeIndividual || m_dewobbleType == DewobbleRowOffset) {
        // Here the image stays put and the offsets move the ruler's zero instead. The row part
        // comes from the project in individual mode, but from the canvas while the row offset
        // itself is being edited, so that unsaved changes count.
        start = QPoint(sx, sy);
        const QPoint dewobble = project->dewobbleOffset(row, column, state);
        int indX, indY, rowX, rowY;
        m_canvas->individualOffset(indX, indY);
        if (m_mode == ViewerModeIndividual) {
            const QPoint rowOffset = project->rowOffset(row, column, state);
            rowX = rowOffset.x();
            rowY = rowOffset.y();
        } else {
            m_canvas->dewobbleAxisOffset(rowX, rowY);
        }
        lowX = sx - c.width() / 2 - rowX - dewobble.x() - indX - c.x();
        lowY = sy - c.height() / 2 - rowY - dewobble.y() - indY - c.y();
    } else {
        // Handles the remaining dewobble types. The axis offset comes from the canvas, and the
        // major axis adds the offset of the first reference image.
        start = QPoint(sx, sy);
        int axisX, axisY, refX = 0, refY = 0;
        m_canvas->dewobbleAxisOffset(axisX, axisY);
        if (m_dewobbleType == DewobbleMajorAxis)
            m_canvas->firstReferenceOffset(refX, refY);
        lowX = sx - c.width() / 2 - axisX - refX - c.x();
        lowY = sy - c.height() / 2 - axisY - refY - c.y();
    }
    emit signalRulerLimitsHor(lowX, lowX + visWi, lm);
    emit signalRulerLimitsVert(lowY, lowY + visHi, tm);
    // Stored before the early return, so that generateVisibleBackImage finds current geometry
    // after render(false) too.
    m_visibleStart = QPoint(sx, sy);
    m_visibleSize = QSize(visW, visH);
    m_visibleImageSize = QSize(visWi, visHi);
    if (!draw)
        return;
    m_visibleImage = processRegion(project, m_image, m_scaledImage, start, QSize(visW, visH), QSize(visWi, visHi),
                                   column, row, state, true);
    m_canvas->setImageOrigin(lm, tm);
    m_canvas->setVisibleImage(m_visibleImage);
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    // The helper is renewed last because it uses the geometry just stored; otherwise it would lag
    // behind the main image when scrolling.
    if ((m_mode == ViewerModeDewobble || m_mode == ViewerModeIndividual) && ip && ip->transform()->enable())
        generateVisibleBackImage();
    m_canvas->update();
}

// Cuts the helper image to the view of the last render and shifts it by an offset that depends on
// the mode, so that it can be laid over the current image. Without a helper image it does nothing.
void WzObjectImageViewer::generateVisibleBackImage()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || !m_helperImage || !m_image)
        return;
    const int column = m_canvas->currentColumn(), row = m_canvas->currentRow(), state = m_canvas->currentState();
    const int columns = std::max(1, project->columns()), rows = std::max(1, project->rows());
    const float z = m_zoom;
    int visWi = m_horizontalBar->isHidden() ? m_image->width() : m_visibleImageSize.width();
    int visHi = m_verticalBar->isHidden() ? m_image->height() : m_visibleImageSize.height();
    const int visW = m_horizontalBar->isHidden() ? roundToInt(float(visWi) * z) : m_visibleSize.width();
    const int visH = m_verticalBar->isHidden() ? roundToInt(float(visHi) * z) : m_visibleSize.height();
    QPoint start(std::max(0, m_visibleStart.x()), std::max(0, m_visibleStart.y()));
    int indX, indY, axisX, axisY;
    m_canvas->individualOffset(indX, indY);
    m_canvas->dewobbleAxisOffset(axisX, axisY);
    const QPoint dewobble = project->dewobbleOffset(row, column, state);
    QPoint offset;
    if (m_mode == ViewerModeDewobble && (m_dewobbleType == DewobbleMajorAxis || m_dewobbleType == DewobbleMinorAxis)) {
        int refX, refY;
        m_canvas->secondReferenceOffset(refX, refY);
        // The axis offset counts twice here: a reference offset of 6 and an axis offset of 2 move
        // the start by 2 pixels.
        offset = QPoint(refX - 2 * axisX, refY - 2 * axisY);
    } else if (m_mode == ViewerModeDewobble) {
        // Rows wrap around, so with 12 rows the neighbour of row 0 is row 11. Columns wrap the
        // same way below.
        const int previousRow = row == 0 ? rows - 1 : row - 1;
        offset =
            project->imageOffset(previousRow, column, state) - QPoint(indX, indY) - QPoint(axisX, axisY) - dewobble;
    } else {
        const int previousColumn = column == 0 ? columns - 1 : column - 1;
        offset = project->imageOffset(row, previousColumn, state) - project->rowOffset(row, column, state)
                 - QPoint(indX, indY) - dewobble;
    }
    start += offset;
    int refRow, refColumn;
    // The canvas fills in row before column, while processRegion takes column before row; swapping
    // them would process the helper as the wrong image.
    m_canvas->secondReferenceImage(refRow, refColumn);
    if (z < 1.0f && (!m_scaledHelperImage || m_scaledHelperImage->width() == 0))
        m_scaledHelperImage = scaledCopy(m_helperImage);
    m_visibleHelperImage = processRegion(project, m_helperImage, m_scaledHelperImage, start, QSize(visW, visH),
                                         QSize(visWi, visHi), refColumn, refRow, state, false);
    m_canvas->setHelperImage(m_visibleHelperImage);
}

void WzObjectImageViewer::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateScrollBars();
}

void WzObjectImageViewer::mousePressEvent(QMouseEvent *event)
{
    // Panning needs the Ctrl key. Ignoring other presses lets Qt pass them on to the parent
    // widget.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    setCursor(Qt::ClosedHandCursor);
    m_lastMousePos = event->position().toPoint();
}

void WzObjectImageViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QPoint d = pos - m_lastMousePos;
    m_lastMousePos = pos;
    // The movement is subtracted so that the image follows the pointer: dragging 30 pixels right
    // lowers the bar value by 30. The bars clamp the value and trigger scrollBarsChanged, which
    // renders.
    if (!m_verticalBar->isHidden())
        m_verticalBar->setValue(m_verticalBar->value() - d.y());
    if (!m_horizontalBar->isHidden())
        m_horizontalBar->setValue(m_horizontalBar->value() - d.x());
}

// Resets the cursor without checking Ctrl, since the key may be let go before the button.
void WzObjectImageViewer::mouseReleaseEvent(QMouseEvent *)
{
    setCursor(Qt::ArrowCursor);
}

void WzObjectImageViewer::wheelEvent(QWheelEvent *event)
{
    // Accepting the event without acting on it keeps the wheel from reaching the parent widget.
    event->accept();
}

void WzObjectImageViewer::showThreeWidget(bool on)
{
    if (m_showingThree == on)
        return;
    // Created on first use and then kept; the viewer owns it as its parent.
    if (!m_threeWidget)
        m_threeWidget = new WzObjectThreeWidget(m_project.toStrongRef(), this);
    m_showingThree = on;
    QWidget *leaving = on ? static_cast<QWidget *>(m_canvas) : m_threeWidget;
    QWidget *coming = on ? static_cast<QWidget *>(m_threeWidget) : m_canvas;
    // Both views share the same grid cell. Removing a widget from the layout neither hides nor
    // deletes it, so it is hidden separately and stays a child, ready for the switch back.
    m_layout->removeWidget(leaving);
    leaving->hide();
    m_layout->addWidget(coming, 0, 0);
    coming->show();
}

bool WzObjectImageViewer::showThreeModel(const QString &fileName)
{
    // Switching first creates the widget if needed, so it exists when the file name is handed
    // over.
    showThreeWidget(true);
    if (m_threeWidget)
        m_threeWidget->setModelFileName(fileName);
    return true;
}
