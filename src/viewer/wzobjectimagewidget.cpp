/*
 * Paints the visible part of an image with its overlays (crop frame, transform frames, masks,
 * hotspots and guides) and converts widget positions to image coordinates. Each repaint starts
 * from the image, scroll offset, zoom and origin last set from outside, while mode and dewobble
 * axis are asked from the viewer. Crop and transform offsets are cached in members:
 * setCurrentImage() and the reload methods refill them from the project, and they must run again
 * when the project's values change. The project is held weakly, so methods take a strong reference
 * first and do little or nothing when it is gone. Most overlay positions derive from
 * cropRectForImage().
 */
#include "viewer/wzobjectimagewidget.h"

#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "image/wzbuiltinpicture.h"
#include "image/wzcolormanagement.h"
#include "viewer/wzobjectimageviewer.h"
#include "viewer/wzviewerlog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QStatusTipEvent>

#include <cmath>

namespace {

// Puts the hot spot at the centre of the picture, so a 32 by 32 pixmap gets 16, 16. The caller
// owns the returned cursor; the widget's destructor deletes the five made here.
QCursor *cursorFrom(const QString &path)
{
    const QPixmap pixmap = WzBuiltIn::pixmap(path);
    return new QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

// Wraps a column or row number around the turntable-like range 0 to count - 1. In C++ the
// remainder of a negative number is negative, hence the added count: for -1 and 36, -1 + 36 gives
// 35. A count of zero or less gives 0, which avoids a division by zero.
int wrapIndex(int value, int count)
{
    if (count <= 0)
        return 0;
    return ((value % count) + count) % count;
}

} // namespace

WzObjectImageWidget::WzObjectImageWidget(const WzObjectProjectSPtr &project, WzObjectImageViewer *viewer)
    : QWidget(viewer)
    , m_viewer(viewer)
    , m_project(project)
{
    // At this point no image is loaded, so the crop rectangle is requested with a null image;
    // setCropRectangle() replaces it later from the crop settings.
    if (project)
        m_cropRect = project->cropRect(WzImageSPtr());
    m_handleImage = QImage(QStringLiteral(":/images/resizehandle.png"));
    m_markerImage = QImage(QStringLiteral(":/images/hotspot_blue.png"));
    m_activeMarkerImage = QImage(QStringLiteral(":/images/hotspot_red.png"));
    m_hintImage = QImage(QStringLiteral(":/images/hotspot_grey.png"));
    // Loads masks and offsets for the first image. It relies on m_project and m_viewer, which the
    // initialiser list has already set.
    setCurrentImage(0, 0, 0);
    // Without tracking, Qt delivers move events only while a button is held, and hover feedback
    // would stop working.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::ClickFocus);
    m_cursorAll = cursorFrom(QStringLiteral(":/images/cursors/size_all_cursor_win.png"));
    m_cursorBDiag = cursorFrom(QStringLiteral(":/images/cursors/size_bdiag_cursor_win.png"));
    m_cursorFDiag = cursorFrom(QStringLiteral(":/images/cursors/size_fdiag_cursor_win.png"));
    m_cursorHor = cursorFrom(QStringLiteral(":/images/cursors/size_hor_cursor_win.png"));
    m_cursorVer = cursorFrom(QStringLiteral(":/images/cursors/size_ver_cursor_win.png"));
}

WzObjectImageWidget::~WzObjectImageWidget()
{
    // Deleting a null pointer does nothing, so this holds whether or not an info frame is open.
    // The cursors are plain heap objects without a Qt parent and have to be deleted by hand.
    delete m_infoFrame.data();
    delete m_cursorAll;
    delete m_cursorBDiag;
    delete m_cursorFDiag;
    delete m_cursorHor;
    delete m_cursorVer;
}

ViewerMode WzObjectImageWidget::mode() const
{
    return m_viewer ? m_viewer->viewerMode() : ViewerModeNone;
}

// The mask text depends on the masks setting as well as the mode, so updateToolHint() has to run
// after either changes. Modes without a hint return an empty string, which clears the previous
// tip.
QString WzObjectImageWidget::toolHint() const
{
    switch (mode()) {
    case ViewerModePointHotspots:
        return tr("Double-click the image to place the selected hotspot; drag it to move it.");
    case ViewerModePolyHotspots:
        return tr("Double-click to start the polygon; a click adds a corner, a double-click closes it.");
    case ViewerModeMasks: {
        const RtvConfigObjectImageProcessing *ip = imageProcessingOf(m_project.toStrongRef());
        if (ip && ip->masks()->enable())
            return tr("Double-click to start a mask polygon; a click adds a corner, a double-click closes it.");
        return tr("Switch Masks on to draw one: then a double-click starts its polygon.");
    }
    default:
        return {};
    }
}

void WzObjectImageWidget::updateToolHint()
{
    const QString hint = toolHint();
    // An unchanged hint is not sent again, so repeated calls do not overwrite other status
    // messages.
    if (hint == statusTip())
        return;
    // Shown again whenever the pointer comes over the image.
    setStatusTip(hint);
    // Must follow setStatusTip(), since showToolHint() sends whatever statusTip() holds.
    showToolHint();
}

void WzObjectImageWidget::showToolHint()
{
    // Travels up to the main window, which shows it in its status bar.
    QStatusTipEvent tip(statusTip());
    QCoreApplication::sendEvent(this, &tip);
}

DewobbleType WzObjectImageWidget::dewobbleType() const
{
    return m_viewer ? m_viewer->dewobbleType() : DewobbleNone;
}

// Stores the image without asking for a repaint. The setters for size, hints, scroll offset and
// origin below behave the same, so whoever changes them must call update() once the set is
// consistent. A null image is accepted; paintEvent() then draws nothing.
void WzObjectImageWidget::setVisibleImage(const WzImageSPtr &image)
{
    m_visibleImage = image;
    if (image)
        qCDebug(lcViewer) << "Visible image profile:" << image->profileDescription();
}

void WzObjectImageWidget::setImageSize(int width, int height)
{
    m_imageWidth = width;
    m_imageHeight = height;
}

void WzObjectImageWidget::setPointHsHints(bool columns, bool rows)
{
    m_hintsColumns = columns;
    m_hintsRows = rows;
}

void WzObjectImageWidget::setScrollOffset(int x, int y)
{
    m_scrollX = x;
    m_scrollY = y;
}

void WzObjectImageWidget::setImageOrigin(int x, int y)
{
    m_imagePosX = x;
    m_imagePosY = y;
}

void WzObjectImageWidget::setEyedropperMode(bool on)
{
    m_colorSampling = on;
    if (!on)
        unsetCursor();
}

// The three indices are stored first because reloadMasks() and reloadDewobble() look everything up
// by them. The individual offset is reset before the lookup, so an image without a transform node
// gets 0, 0 and not the offset of the image shown before.
void WzObjectImageWidget::setCurrentImage(int column, int row, int state)
{
    m_column = column;
    m_row = row;
    m_state = state;
    reloadMasks();
    m_individualOffset = QPoint();
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (RtvConfigObjectImageProcessing *ip = imageProcessingOf(project)) {
        if (const RtvConfigObjectTransformIndividual *node = ip->transform()->individualTransform(row, column, state))
            m_individualOffset = QPoint(node->offX(), node->offY());
    }
    reloadDewobble();
    update();
}

void WzObjectImageWidget::setDewobbleMode(bool on, DewobbleType type)
{
    if (on) {
        // Uses the axis the viewer reports, not the type argument, so the viewer must already hold
        // the new type. The reload comes before the early return: without an axis it clears the
        // offsets and selects the previous column as the helper.
        reloadDewobble();
        if (type == DewobbleNone) {
            setToolTip(tr("Select the axis you want to dewobble in the Properties pane!"));
            return;
        }
    }
    setToolTip(QString());
}

void WzObjectImageWidget::reloadMasks()
{
    // Both are emptied before the project check, so no mask or polygon reference from the previous
    // image survives, even when the project is gone.
    m_currentPolygon.clear();
    m_masks.clear();
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    project->masksForImage(m_masks, m_column, m_row, m_state);
    for (const auto &mask : std::as_const(m_masks)) {
        if (project->activeElement() == mask) {
            // The project's active element becomes the current polygon if it is among this image's
            // masks; otherwise the current polygon stays empty.
            m_currentPolygon.element = mask;
            break;
        }
    }
    update();
}

// Caches the saved offsets of the current row and state and picks the two reference images for the
// chosen axis. All values are zeroed first, so a missing node or axis leaves no stale offset. It
// overwrites anything written through workingAxisOffset(), so an unsaved edit is lost when this
// runs.
void WzObjectImageWidget::reloadDewobble()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    m_anchorImage = 0;
    m_majorOffset = m_minorOffset = m_rowOffset = QPoint();
    m_firstRefOffset = m_secondRefOffset = QPoint();
    if (!ip)
        return;
    const DewobbleType type = dewobbleType();
    RtvConfigObjectTransform *transform = ip->transform();
    if (const RtvConfigObjectTransformDewobble *node = transform->dewobble(m_row, m_state);
        node && type != DewobbleNone) {
        m_anchorImage = node->anchorImage();
        m_majorOffset = QPoint(node->majorOffX(), node->majorOffY());
        m_minorOffset = QPoint(node->minorOffX(), node->minorOffY());
        m_rowOffset = QPoint(node->rowOffX(), node->rowOffY());
    }
    const int columns = project->columns();
    const int rows = project->rows();
    if (type != DewobbleNone && columns > 0) {
        int firstColumn = m_anchorImage, secondColumn = m_anchorImage, firstRow = m_row, secondRow = m_row;
        if (type == DewobbleMajorAxis) {
            // The two major-axis references lie half a turn apart: with 36 columns and anchor 5
            // they are columns 5 and 23.
            firstColumn = wrapIndex(m_anchorImage, columns);
            secondColumn = (m_anchorImage + columns / 2) % columns;
        } else if (type == DewobbleMinorAxis) {
            // The minor-axis references lie a quarter and three quarters of a turn after the
            // anchor. With 36 columns and anchor 30 these are (30 + 9) % 36 = 3 and (30 + 27) % 36
            // = 21.
            firstColumn = (m_anchorImage + columns / 4) % columns;
            secondColumn = (m_anchorImage + 3 * columns / 4) % columns;
        } else {
            // A row offset is judged against the row before, and row 0 wraps to the last row. Both
            // references are then the same image, in the anchor column.
            firstRow = secondRow = m_row == 0 ? rows - 1 : m_row - 1;
        }
        m_secondRefRow = secondRow;
        m_secondRefColumn = secondColumn;
        if (const auto *node = transform->individualTransform(firstRow, firstColumn, m_state))
            m_firstRefOffset = QPoint(node->offX(), node->offY());
        if (const auto *node = transform->individualTransform(secondRow, secondColumn, m_state))
            m_secondRefOffset = QPoint(node->offX(), node->offY());
        // The reference row may itself be shifted, so its own row offset is added to the
        // individual offset; otherwise the helper would be placed as if that row had not been
        // moved.
        if (type == DewobbleRowOffset) {
            if (const auto *node = transform->dewobble(secondRow, m_state))
                m_secondRefOffset += QPoint(node->rowOffX(), node->rowOffY());
        }
    } else {
        // Without an axis the helper is the previous column of the same row.
        m_secondRefRow = m_row;
        // The first column wraps to the last: with 36 columns, column 0 uses column 35. Zero
        // columns gives 0.
        m_secondRefColumn = columns > 0 ? wrapIndex(m_column - 1, columns) : 0;
    }
    update();
}

void WzObjectImageWidget::addGuide(WzGuide *guide)
{
    m_guides.append(guide);
}

// Empties the list of pointers only; the guides themselves are not deleted here.
void WzObjectImageWidget::clearGuides()
{
    m_guides.clear();
}

void WzObjectImageWidget::moveGuide(const QString &id, double position)
{
    // Changes the shared guide object in place, so other holders of the same pointer see the new
    // position too. An unknown id is ignored, and no repaint is requested.
    for (WzGuide *guide : std::as_const(m_guides)) {
        if (guide->id == id) {
            guide->position = position;
            return;
        }
    }
}

// Gives the cropped area of one image in unzoomed image pixels, moved by that image's offset. With
// cropping off it is the whole image, moved the same way. A row of -1 stands for the current image
// and replaces column and state as well, whatever was passed for them.
QRect WzObjectImageWidget::cropRectForImage(bool clip, int row, int column, int state)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return QRect();
    if (row == -1) {
        row = m_row;
        column = m_column;
        state = m_state;
    }
    const QPoint offset = project->imageOffset(row, column, state);
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    QRect rect =
        ip && ip->crop()->enable() ? m_cropRect.translated(offset) : QRect(offset, QSize(m_imageWidth, m_imageHeight));
    // Clipping trims only the right and bottom edges. In an image 800 wide, a rectangle at x 700
    // with width 200 is cut to width 100; the top left corner stays where it is, so viewOrigin()
    // is not affected by the clipping.
    if (clip) {
        if (rect.x() + rect.width() > m_imageWidth)
            rect.setWidth(m_imageWidth - rect.x());
        if (rect.y() + rect.height() > m_imageHeight)
            rect.setHeight(m_imageHeight - rect.y());
    }
    return rect;
}

// Turns a widget position into image coordinates, zoomed or, with unzoomed set, in image pixels.
// The scroll offset is in image pixels and is therefore multiplied by the zoom, while pos and the
// margin are already widget pixels.
void WzObjectImageWidget::mapToImage(QPoint pos, int &x, int &y, bool unzoomed)
{
    const float z = m_zoom;
    const ViewerMode m = mode();
    if (m == ViewerModeCrop || m == ViewerModeDewobble || m == ViewerModeIndividual) {
        // These modes show the uncropped image, so only margin and scroll count. With margin 20,
        // scroll 10 and zoom 2, position 120 gives 100 + 20 = 120 zoomed, which is image pixel 60.
        // The clamp includes the upper bound, so x can equal the image width.
        x = int(float(pos.x() - m_margin) + float(m_scrollX) * z);
        y = int(float(pos.y() - m_margin) + float(m_scrollY) * z);
        x = std::clamp(x, 0, int(float(m_imageWidth) * z));
        y = std::clamp(y, 0, int(float(m_imageHeight) * z));
    } else {
        const QRect r = cropRectForImage(false);
        const QRect c = cropRectForImage(true);
        // The other modes show only the crop area, so its origin is added. With crop x 50, scroll
        // 10, zoom 2 and margin 20, position 120 gives 100 + 120 = 220, which is image pixel 110.
        x = int(float(pos.x() - m_margin) + float(r.x() + m_scrollX) * z);
        y = int(float(pos.y() - m_margin) + float(r.y() + m_scrollY) * z);
        const int xLow = int(float(r.x()) * z), xHigh = int(float(c.x() + c.width()) * z);
        const int yLow = int(float(r.y()) * z), yHigh = int(float(c.y() + c.height()) * z);
        // Not std::clamp, which requires low not to exceed high. A crop shifted beyond the image
        // edge can make xHigh smaller than xLow, and here xLow then wins.
        x = std::max(xLow, std::min(x, xHigh));
        y = std::max(yLow, std::min(y, yHigh));
    }
    // Done after limiting, because the bounds above are zoomed values too.
    if (unzoomed) {
        x = int(float(x) / z);
        y = int(float(y) / z);
    }
}

// Uses width - 1 and height - 1 so that the outline falls on the last pixel inside the crop: width
// 101 at zoom 0.5 gives 50. The position does not include the image's transform offset.
QRect WzObjectImageWidget::zoomedCropRect() const
{
    const float z = m_zoom;
    return QRect(int(float(m_cropRect.x()) * z), int(float(m_cropRect.y()) * z),
                 int(std::floor(float(m_cropRect.width() - 1) * z)),
                 int(std::floor(float(m_cropRect.height() - 1) * z)));
}

void WzObjectImageWidget::individualOffset(int &x, int &y) const
{
    x = m_individualOffset.x();
    y = m_individualOffset.y();
}

// Read-only counterpart of workingAxisOffset(): it copies the offset of the selected axis, and
// gives 0, 0 when no axis is selected.
void WzObjectImageWidget::dewobbleAxisOffset(int &x, int &y) const
{
    QPoint offset;
    switch (dewobbleType()) {
    case DewobbleMajorAxis:
        offset = m_majorOffset;
        break;
    case DewobbleMinorAxis:
        offset = m_minorOffset;
        break;
    case DewobbleRowOffset:
        offset = m_rowOffset;
        break;
    default:
        break;
    }
    x = offset.x();
    y = offset.y();
}

void WzObjectImageWidget::firstReferenceOffset(int &x, int &y) const
{
    x = m_firstRefOffset.x();
    y = m_firstRefOffset.y();
}

void WzObjectImageWidget::secondReferenceOffset(int &x, int &y) const
{
    x = m_secondRefOffset.x();
    y = m_secondRefOffset.y();
}

// The pair is chosen by reloadDewobble(), so it is current only after that has run for the present
// image and axis. Row comes first here.
void WzObjectImageWidget::secondReferenceImage(int &row, int &column) const
{
    row = m_secondRefRow;
    column = m_secondRefColumn;
}

// Hands out the member itself so that a caller can edit the offset in place, and paintEvent() then
// shows it before it is stored in the project. It returns null without an axis, so callers must
// check. The pointer belongs to the axis selected at the time of the call and should not be kept
// across a change.
QPoint *WzObjectImageWidget::workingAxisOffset()
{
    switch (dewobbleType()) {
    case DewobbleMajorAxis:
        return &m_majorOffset;
    case DewobbleMinorAxis:
        return &m_minorOffset;
    case DewobbleRowOffset:
        return &m_rowOffset;
    default:
        return nullptr;
    }
}

// The image pixel drawn at the top left when nothing is scrolled: the image corner in the modes
// that show the full image, the crop corner in the others. It has to agree with the two branches
// of mapToImage(), or hotspots would be drawn away from where they are clicked.
QPoint WzObjectImageWidget::viewOrigin()
{
    const ViewerMode m = mode();
    if (m == ViewerModeCrop || m == ViewerModeDewobble || m == ViewerModeIndividual)
        return QPoint();
    return cropRectForImage(true).topLeft();
}

// Turns a stored reference into the live polygon, or null if the element is missing, is of another
// type, or its indices are out of range. For a mask the indices are not used, as it has one
// polygon. Holding indices and resolving them on each use matters because the returned pointer can
// dangle once the lists change; use it at once and do not store it.
QPolygon *WzObjectImageWidget::resolve(const PolygonRef &ref) const
{
    if (!ref.element)
        return nullptr;
    if (auto *mask = qobject_cast<WzObjectElementMaskPoly *>(ref.element.data()))
        return &mask->polygon;
    if (auto *hotspot = qobject_cast<WzObjectElementPolyHotspot *>(ref.element.data())) {
        if (ref.item < 0 || ref.item >= int(hotspot->polygons.size()))
            return nullptr;
        WzHotspotPolyItem *item = hotspot->polygons[size_t(ref.item)].get();
        if (ref.polygon < 0 || ref.polygon >= item->polygons.size())
            return nullptr;
        return &item->polygons[ref.polygon];
    }
    return nullptr;
}

// Returns a copy, so editing the result leaves the element unchanged; an unresolved reference
// gives an empty polygon.
QPolygon WzObjectImageWidget::currentPolygon() const
{
    const QPolygon *polygon = resolve(m_currentPolygon);
    return polygon ? *polygon : QPolygon();
}

// Each reuse flag drops some comparisons. An item at column 3, row 0 with reuseRow appears at
// column 3 in each row and state; reuseColumn needs only the same row, and reuseState needs the
// same column and row but any state.
bool WzObjectImageWidget::shownOnCurrent(int column, int row, int state, const WzObjectElementHotspot *hotspot) const
{
    return (column == m_column && row == m_row && state == m_state) || (column == m_column && hotspot->reuseRow)
           || (row == m_row && hotspot->reuseColumn) || (column == m_column && row == m_row && hotspot->reuseState);
}

// Refreshes the cached m_cropRect that cropRectForImage() and the guides work from, so it has to
// be called after the crop settings change. If there are no settings to read, the old rectangle
// stays.
void WzObjectImageWidget::setCropRectangle()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (RtvConfigObjectImageProcessing *ip = imageProcessingOf(project)) {
        const RtvConfigObjectCrop *crop = ip->crop();
        m_cropRect = QRect(crop->xpos(), crop->ypos(), crop->width(), crop->height());
    }
    update();
}

// Reads the offset back from the project, replacing the value held here. The reset to 0, 0 covers
// the case where the transform node was removed.
void WzObjectImageWidget::slotIndTransChanged()
{
    m_individualOffset = QPoint();
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (RtvConfigObjectImageProcessing *ip = imageProcessingOf(project)) {
        if (const auto *node = ip->transform()->individualTransform(m_row, m_column, m_state))
            m_individualOffset = QPoint(node->offX(), node->offY());
    }
    update();
}

void WzObjectImageWidget::hideTooltip()
{
    if (m_infoFrameShown)
        return; // a newer frame appeared since the move that asked for this
    delete m_infoFrame.data();
}

// ---- painting ----

void WzObjectImageWidget::paintEvent(QPaintEvent *)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || !m_visibleImage)
        return;
    QSettings settings;
    const bool showPoint = settings.value(QStringLiteral("viewer/showpoinths"), true).toBool();
    const bool showPoly = settings.value(QStringLiteral("viewer/showpolyhs"), true).toBool();
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    const ViewerMode m = mode();
    const float z = m_zoom;

    QPainter p(this);
    p.translate(m_imagePosX, m_imagePosY);
    // The helper image below is converted with the same display profile, so colours of the two
    // overlaid images are comparable.
    const QByteArray displayProfile = displayColorProfile(this);
    const QImage visible = m_visibleImage->toDisplayImage(displayProfile);
    p.drawImage(0, 0, visible);
    const QRect visibleRect(0, 0, visible.width(), visible.height());
    // Keeps overlays inside the picture. drawDifference() and the dewobble branch narrow this clip
    // for a while and must put it back for what is drawn after them.
    p.setClipRect(visibleRect);

    // In the plain view the two settings decide which hotspots appear. The mode for editing a kind
    // shows that kind even if its setting is off, and the other kind still follows its own
    // setting.
    if ((m == ViewerModeNone || m == ViewerModePointHotspots || m == ViewerModePolyHotspots)
        && (showPoint || showPoly || m == ViewerModePointHotspots || m == ViewerModePolyHotspots)) {
        if (showPoint || m == ViewerModePointHotspots)
            drawPointHotspots(p, project);
        if (showPoly || m == ViewerModePolyHotspots)
            drawPolygonHotspots(p, project);
    }

    if ((m == ViewerModeDewobble || m == ViewerModeIndividual) && m_helperImage) {
        p.setOpacity(m_helperOpacity);
        p.drawImage(0, 0, m_helperImage->toDisplayImage(displayProfile));
        p.setOpacity(1.0);
    }

    const QRect r = cropRectForImage(false);
    // The crop area in painter coordinates. With margin and origin both 20, crop x 100, scroll 40
    // and zoom 0.5, the left edge is 0 + 60 * 0.5 = 30. The unclipped rectangle is used so that
    // the edges stay true when the crop reaches past the image.
    const QRect frame(int(float(m_margin - m_imagePosX) + float(r.x() - m_scrollX) * z),
                      int(float(m_margin - m_imagePosY) + float(r.y() - m_scrollY) * z),
                      int(std::floor(float(r.width() - 1) * z)), int(std::floor(float(r.height() - 1) * z)));
    const bool transformEnabled = ip->transform()->enable();
    // Truncates towards zero, so an offset of -3 at zoom 0.5 becomes -1.
    auto zoomed = [z](QPoint offset) { return QPoint(int(float(offset.x()) * z), int(float(offset.y()) * z)); };

    if (m == ViewerModeCrop && ip->crop()->enable()) {
        drawShadingOutside(p, frame);
        drawGrid(p, frame);
        // Difference mode keeps the handles visible on light and dark images alike: dark grey,
        // 128, shows as 128 over black and as 127 over white.
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.setPen(QPen(Qt::darkGray, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.setBrush(Qt::NoBrush);
        const int xs[3] = {frame.x(), frame.x() + frame.width() / 2, frame.x() + frame.width()};
        const int ys[3] = {frame.y(), frame.y() + frame.height() / 2, frame.y() + frame.height()};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // The centre of the three by three grid has no handle, which leaves eight: the
                // corners and the edge midpoints.
                if (i == 1 && j == 1)
                    continue;
                p.drawRect(QRect(xs[i] - 5, ys[j] - 5, 10, 10));
            }
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (transformEnabled
               && (m == ViewerModeIndividual || (m == ViewerModeDewobble && dewobbleType() == DewobbleRowOffset))) {
        // While the row offset is being edited the member is used, since it can hold a value not
        // yet stored in the project; in individual mode the project's value is fixed and is read
        // from there.
        const QPoint rowOffset = m == ViewerModeIndividual ? project->rowOffset(m_row, m_column, m_state) : m_rowOffset;
        const QPoint total = m_individualOffset + rowOffset + project->dewobbleOffset(m_row, m_column, m_state);
        const QRect target = frame.translated(zoomed(total));
        drawShadingOutside(p, target);
        drawGrid(p, target);
        const QPoint ind = zoomed(m_individualOffset);
        // Lightly shades the strip of the frame that the individual offset alone uncovers,
        // separately from the total shift outlined above.
        drawDifference(p, frame, ind.x(), ind.y(), 64);
    } else if (transformEnabled && m == ViewerModeDewobble
               && (dewobbleType() == DewobbleMajorAxis || dewobbleType() == DewobbleMinorAxis)) {
        const QPoint axis = dewobbleType() == DewobbleMajorAxis ? m_majorOffset : m_minorOffset;
        const QPoint ref = zoomed(m_firstRefOffset);
        // Two shifts are stacked: w is the frame moved by the reference image's individual offset,
        // and a is w moved on by the axis offset being edited.
        const QRect w = frame.translated(ref);
        const QRect a = w.translated(zoomed(axis));
        drawShadingOutside(p, a);
        drawGrid(p, a);
        const QRegion clip = p.clipRegion();
        // The light shading for the first shift is kept out of the resulting frame, so the area
        // that will remain stays clear. The saved clip is restored before the second shift is
        // shaded, more strongly, with alpha 128 instead of 64.
        p.setClipRegion(clip.subtracted(QRegion(a)));
        drawDifference(p, frame, ref.x(), ref.y(), 64);
        p.setClipRegion(clip);
        const QPoint za = zoomed(axis);
        drawDifference(p, w, za.x(), za.y(), 128);
    } else if (m == ViewerModeMasks && ip->masks()->enable()) {
        for (const auto &mask : std::as_const(m_masks)) {
            const bool selected =
                m_drawingPolygon ? mask == m_newMask : WzObjectElementSPtr(mask) == project->activeElement();
            drawPolygon(p, mask->polygon, selected, m_drawingPolygon && mask == m_newMask, m_column, m_row, m_state);
        }
    }

    if (m_showGuides && m != ViewerModeDewobble && m != ViewerModeIndividual)
        drawGuides(p, project, frame);

    // Greys the picture out until an axis is chosen. As the last thing painted it covers all
    // overlays, and the changed opacity needs no reset because the painter ends here.
    if (m == ViewerModeDewobble && dewobbleType() == DewobbleNone) {
        p.setOpacity(0.5);
        p.fillRect(visibleRect, Qt::gray);
    }
}

// The strips above and below span the full width, while those at the sides are only as tall as r.
// They therefore do not overlap, and the half-transparent grey is not doubled at the corners. For
// r at 10, 20 sized 100 by 50 in a 200 by 100 view, the right strip starts at 110 and is 90 wide.
void WzObjectImageWidget::drawShadingOutside(QPainter &p, const QRect &r)
{
    const QColor shade(128, 128, 128, 128);
    const int vw = m_visibleImage->width(), vh = m_visibleImage->height();
    p.fillRect(QRect(0, 0, vw, r.y()), shade);
    p.fillRect(QRect(0, r.y(), r.x(), r.height()), shade);
    p.fillRect(QRect(r.x() + r.width(), r.y(), vw - r.x() - r.width(), r.height()), shade);
    p.fillRect(QRect(0, r.y() + r.height(), vw, vh - r.y() - r.height()), shade);
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.setPen(QPen(Qt::lightGray, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Marks halves and quarters of r, the quarters with a finer dash. For r at x 10 with width 200 the
// vertical lines fall at 60, 110 and 160. The composition mode is set back at the end, as later
// drawing expects normal painting.
void WzObjectImageWidget::drawGrid(QPainter &p, const QRect &r)
{
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.setPen(QPen(Qt::lightGray, 1, Qt::DashLine));
    const int cx = r.x() + r.width() / 2, cy = r.y() + r.height() / 2;
    p.drawLine(cx, r.y(), cx, r.y() + r.height());
    p.drawLine(r.x(), cy, r.x() + r.width(), cy);
    QPen dashed(Qt::lightGray, 1, Qt::CustomDashLine);
    dashed.setDashPattern({2, 2});
    p.setPen(dashed);
    for (double f : {0.25, 0.75}) {
        const int x = r.x() + int(r.width() * f), y = r.y() + int(r.height() * f);
        p.drawLine(x, r.y(), x, r.y() + r.height());
        p.drawLine(r.x(), y, r.x() + r.width(), y);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Shades the part of r that r moved by dx, dy no longer covers, by cutting the moved rectangle out
// of the clip. With r 100 wide at x 0 and dx 10, the band from 0 to 9 is shaded. A zero shift
// shades nothing.
void WzObjectImageWidget::drawDifference(QPainter &p, const QRect &r, int dx, int dy, int alpha)
{
    // Without a clip there is nothing to subtract from, so the widget's area is used, moved into
    // the translated painter's coordinates.
    const QRegion clip = p.hasClipping() ? p.clipRegion() : QRegion(rect().translated(-m_imagePosX, -m_imagePosY));
    p.setClipRegion(clip.subtracted(QRegion(r.translated(dx, dy))));
    p.fillRect(r, QColor(128, 128, 128, alpha));
    p.setClipRegion(clip);
}

// Column, row and state name the image the points belong to, which may differ from the one shown
// when a hotspot is reused. Points are placed relative to that image's crop corner: x 150 with
// crop x 40, scroll 10 and zoom 2 lands 200 pixels right of the margin.
void WzObjectImageWidget::drawPolygon(QPainter &p, const QPolygon &points, bool selected, bool rubberBand, int column,
                                      int row, int state)
{
    const QRect c = cropRectForImage(true, row, column, state);
    const float z = m_zoom;
    QPolygon mapped;
    for (const QPoint &pt : points) {
        mapped << QPoint(m_margin - m_imagePosX + roundToInt(float(pt.x() - m_scrollX - c.x()) * z),
                         m_margin - m_imagePosY + roundToInt(float(pt.y() - m_scrollY - c.y()) * z));
    }
    // Copied before the pointer position is appended, so the rubber-band point gets no handle.
    // Appending to mapped detaches it and leaves this copy as it was.
    const QPolygon handles = mapped;
    if (rubberBand && m_drawingPolygon) {
        // drawPolygon() closes the shape, so the preview runs from the last corner to the pointer
        // and back to the first.
        mapped << QPoint(m_margin - m_imagePosX + int(float(m_rubberBand.x() - m_scrollX - c.x()) * z),
                         m_margin - m_imagePosY + int(float(m_rubberBand.y() - m_scrollY - c.y()) * z));
    }
    const QColor colour = selected ? QColor(242, 47, 47) : QColor(69, 112, 173);
    p.setPen(colour);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(mapped);
    QColor fill = colour;
    fill.setAlpha(128);
    p.setBrush(fill);
    p.drawPolygon(mapped, Qt::OddEvenFill);
    p.setBrush(Qt::NoBrush);
    if (selected) {
        for (const QPoint &pt : handles)
            p.drawImage(QRect(pt.x() - 8, pt.y() - 8, 16, 16), m_handleImage);
    }
}

void WzObjectImageWidget::drawPointHotspots(QPainter &p, const WzObjectProjectSPtr &project)
{
    const QPoint origin = viewOrigin();
    const float z = m_zoom;
    // The inverse of mapToImage() for unzoomed coordinates, in painter space. It uses the shown
    // image's origin, also for items that are reused from other images.
    auto toCanvas = [&](int x, int y) {
        return QPoint(m_margin - m_imagePosX + int(float(x - origin.x() - m_scrollX) * z),
                      m_margin - m_imagePosY + int(float(y - origin.y() - m_scrollY) * z));
    };
    const int columns = project->columns(), rows = project->rows();
    for (const WzObjectElementSPtr &element : std::as_const(project->elements())) {
        auto *hotspot = qobject_cast<WzObjectElementPointHotspot *>(element.data());
        if (!hotspot)
            continue;
        const bool active = project->activeElement() == element;
        if (active && (m_hintsColumns || m_hintsRows)) {
            const QImage hint = m_hintImage.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            for (const WzHotspotPointItem &item : std::as_const(hotspot->points)) {
                for (int j = 1; j <= 3; ++j) {
                    // Hints fade with distance: 0.45 for direct neighbours, then 0.30 and 0.15. At
                    // column 0 of 36, items in columns 1 and 35 get 0.45. Only the active hotspot
                    // has hints, and they are drawn first so that its markers lie on top.
                    p.setOpacity(0.6 - 0.15 * j);
                    const bool byColumn = m_hintsColumns && item.row == m_row && item.state == m_state
                                          && (item.column == wrapIndex(m_column + j, columns)
                                              || item.column == wrapIndex(m_column - j, columns));
                    const bool byRow =
                        m_hintsRows && item.column == m_column && item.state == m_state
                        && (item.row == wrapIndex(m_row + j, rows) || item.row == wrapIndex(m_row - j, rows));
                    if (byColumn || byRow) {
                        const QPoint c = toCanvas(item.x, item.y);
                        p.drawImage(QRect(c.x() - 10, c.y() - 10, 20, 20), hint);
                    }
                }
            }
            // The hint loop leaves the last reduced opacity set; without this reset the markers
            // would be drawn faint.
            p.setOpacity(1.0);
        }
        for (const WzHotspotPointItem &item : std::as_const(hotspot->points)) {
            if (!shownOnCurrent(item.column, item.row, item.state, hotspot))
                continue;
            const QPoint c = toCanvas(item.x, item.y);
            if (!hotspot->customImage.isEmpty()) {
                // The picture is loaded when first needed and then kept in the hotspot. If the
                // cache is still null after loading, the item is skipped for this paint.
                if (hotspot->customImageCache.isNull())
                    hotspot->loadCustomImage(project);
                if (hotspot->customImageCache.isNull())
                    continue;
                // Width and height are not multiplied by the zoom, so the picture keeps its size
                // on screen while its centre follows the image.
                const QRect box(c.x() - hotspot->width / 2, c.y() - hotspot->height / 2, hotspot->width,
                                hotspot->height);
                if (!active)
                    p.setOpacity(0.6);
                p.drawImage(box, hotspot->customImageCache);
                p.setOpacity(1.0);
                if (active) {
                    p.setPen(QPen(Qt::red, 1));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(box);
                    // Adds the full width and height because QRect's right() and bottom() lie one
                    // pixel short, whereas drawRect() draws its outline at x + width and y +
                    // height.
                    for (const QPoint &corner : {box.topLeft(), QPoint(box.x() + box.width(), box.y()),
                                                 QPoint(box.x(), box.y() + box.height()),
                                                 QPoint(box.x() + box.width(), box.y() + box.height())})
                        p.drawImage(QRect(corner.x() - 8, corner.y() - 8, 16, 16), m_handleImage);
                }
            } else {
                p.drawImage(QRect(c.x() - 18, c.y() - 18, 36, 36), active ? m_activeMarkerImage : m_markerImage);
            }
        }
    }
}

void WzObjectImageWidget::drawPolygonHotspots(QPainter &p, const WzObjectProjectSPtr &project)
{
    // Null when no hotspot polygon is being drawn, which is why it is tested before being
    // dereferenced below.
    const QPolygon *drawing = resolve(m_newHotspotPolygon);
    for (const WzObjectElementSPtr &element : std::as_const(project->elements())) {
        auto *hotspot = qobject_cast<WzObjectElementPolyHotspot *>(element.data());
        if (!hotspot)
            continue;
        const bool active = project->activeElement() == element;
        for (const auto &item : hotspot->polygons) {
            if (!shownOnCurrent(item->column, item->row, item->state, hotspot))
                continue;
            for (const QPolygon &polygon : std::as_const(item->polygons))
                drawPolygon(p, polygon, active, drawing && polygon == *drawing, item->column, item->row, item->state);
        }
    }
}

void WzObjectImageWidget::drawGuides(QPainter &p, const WzObjectProjectSPtr &project, const QRect &frame)
{
    if (!project)
        return;
    const ViewerMode m = mode();
    const QRect r = cropRectForImage(false);
    const float z = m_zoom;
    const int vw = m_visibleImage->width(), vh = m_visibleImage->height();
    p.setPen(QPen(QColor(115, 255, 247), 1, Qt::SolidLine));
    for (const WzGuide *guide : std::as_const(m_guides)) {
        const bool vertical = guide->orientation == Qt::Vertical;
        const int extent = vertical ? r.width() : r.height();
        // Both units end up as an offset from the centre in image pixels. Unit 0 is that offset
        // already; otherwise the position is a percentage of the extent, so 25 in an extent of 400
        // gives 100 - 200 = -100.
        const int v = guide->unit == 0 ? int(guide->position) : int(extent * guide->position / 100) - extent / 2;
        // Widget position (painter coordinates) of an image coordinate along the guide's axis.
        auto lineAt = [&](int offsetFromCentre) {
            if (m == ViewerModeCrop) {
                // Crop mode shows the full image, so the centre includes the crop's own position:
                // x 100 and width 400 give 300. In other modes the view starts at the crop corner
                // and half the extent is enough.
                const int centre =
                    vertical ? m_cropRect.x() + m_cropRect.width() / 2 : m_cropRect.y() + m_cropRect.height() / 2;
                const int scroll = vertical ? m_scrollX : m_scrollY;
                const int pos = vertical ? m_imagePosX : m_imagePosY;
                return int(float(m_margin - pos) + float(centre + offsetFromCentre - scroll) * z);
            }
            const int scroll = vertical ? m_scrollX : m_scrollY;
            const int pos = vertical ? m_imagePosX : m_imagePosY;
            return int(float(m_margin - pos) + float(extent / 2 + offsetFromCentre - scroll) * z);
        };
        // In crop mode a guide has to fall strictly within the crop frame to be drawn; elsewhere
        // the visible picture is the limit.
        auto inside = [&](int line) {
            if (m == ViewerModeCrop)
                return vertical ? frame.x() < line && line < frame.x() + frame.width()
                                : frame.y() < line && line < frame.y() + frame.height();
            return 0 < line && line < (vertical ? vw : vh);
        };
        const int first = lineAt(v);
        if (!inside(first))
            continue;
        QList<int> lines{first};
        // The mirror lies equally far on the other side of the centre: with extent 400, offset
        // -100 and no scroll at zoom 1, the lines are at 100 and 300 from the margin.
        if (guide->mirrored)
            lines << lineAt(-v);
        for (int line : std::as_const(lines)) {
            if (vertical)
                p.drawLine(line, 0, line, vh);
            else
                p.drawLine(0, line, vw, line);
        }
    }
}
