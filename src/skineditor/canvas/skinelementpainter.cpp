/*
 * Paints the elements of a skin onto the editor's canvas. Drawing starts in drawElement, which
 * paints the marks around an element, then the picture of its kind, then its children, and last a
 * timer's label, so later steps cover earlier ones. The view passed to the constructor supplies
 * the model, zoom, preview state, exposed area and background, and the selection is copied from
 * the model once at that point. A marker sends the elements it names back through drawElement with
 * a shifted offset and a flag that marks them as clones. Kinds with no picture of their own share
 * a textured brush whose pixmaps are kept by name.
 */
#include "skineditor/canvas/skinelementpainter.h"

#include "skineditor/canvas/skineditor2.h"

#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinpicturestore.h"
#include "skineditor/lottie/skinlottieframes.h"

#include <QPainter>
#include <QSettings>
#include <QSvgRenderer>
#include <QWidget>

#include <algorithm>

namespace {

// drawFrames tests this type id before it reads useSafeArea through the cast pointer, so the id
// must belong to SkinElementContainer objects and nothing else.
constexpr int ContainerTypeId = 9;

// Indexed by the preview state, so the entries must stay in the order of the states from
// PreviewNormal to PreviewPressed.
const QColor SelectionColors[] = {QColor(255, 0, 0), QColor(38, 117, 197), QColor(91, 161, 73)};
const QColor CloneSelectionColor(255, 175, 175);
const QColor HighlightColor(113, 250, 252);
const QColor GuideHitColor(0, 255, 0);
const QColor PlaceholderColor(128, 128, 128);
const QColor ClonePreviewColor(150, 150, 150);
constexpr int ActiveFramePenWidth = 2;
constexpr int BracketPenWidth = SkinEditor2::BracketPenWidth;
constexpr int BracketLength = SkinEditor2::BracketLength;

// Cloner directions and repeat units as the skin stores them.
enum ClonerDirection { ClonerHorizontal, ClonerVertical, ClonerSingleRow, ClonerSingleColumn };
// Rows only make sense for a horizontal cloner and columns for a vertical one; clonePreviewCount
// gives 0 for the crossed pairs.
enum ClonerUnit { UnitPixels, UnitPercent, UnitRows, UnitColumns };
constexpr int ClonePreviewCells = 3; // rows or columns, and cells along each
// A preview cell loses one alpha step for each line and cell it lies away from the cloner. With
// three by three cells the farthest is 2 + 2 steps away and gets 150 - 4 * 30 = 30. A fourth cell
// would reach 150 - 6 * 30 = -30, outside the range of an alpha value, so change these three
// constants together.
constexpr int ClonePreviewAlpha = 150;
constexpr int ClonePreviewAlphaStep = 30;

// The longest side of an SVG picture as the canvas renders it; a larger one is drawn scaled up.
constexpr int CanvasSvgMaxSide = 2048;

// Hotspot and marker symbols keep these sizes whatever the element's own size. What they cover
// must stay within the area reach() returns, or a partial repaint can leave pieces of them out.
constexpr int HotspotOuterRadius = 7;
constexpr int HotspotInnerRadius = 4;
constexpr int HotspotCrossRadius = 10;
constexpr int MarkerArmBack = 3;
constexpr int MarkerArmLength = 20;
constexpr int TimerLabelInset = 5;
// The width and inset also feed reach(), so a wider label automatically widens the area tested
// against the exposed one.
constexpr int TimerLabelWidth = 100;
constexpr int TimerLabelHeight = 12;

// Each name serves twice: as the file name of the SVG resource in renderTexture and as the key in
// m_textures.
const QString PdfTexture = QStringLiteral("skin_pdf_bg");
const QString LottieTexture = QStringLiteral("skin_lottie_bg");
const QString ExternalTexture = QStringLiteral("skin_external_bg");
const QString CodeTexture = QStringLiteral("skin_code_bg");
const QString VideoTexture = QStringLiteral("skin_video_bg");

// The element's rectangle, moved by the offset.
QRect movedRect(const SkinElement &element, QPoint offset)
{
    return element.rect().translated(offset);
}

// Where an animation's frame of that size shows in the element's box, as the published page places
// it: within the box or over it, at the anchor the alignment names, or stretched to it.
QRectF lottieFrameRect(QSize frame, QRect box, int scaling, int alignment)
{
    // Any scaling value other than these two, unknown ones included, stretches the frame to the
    // box.
    if (scaling != SkinElementLottie::ScaleMin && scaling != SkinElementLottie::ScaleMax)
        return box;
    // A 200 × 100 frame in a 100 × 100 box becomes 100 × 50 with ScaleMin and 200 × 100 with
    // ScaleMax.
    const QSizeF size = QSizeF(frame).scaled(
        box.size(), scaling == SkinElementLottie::ScaleMin ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    // Anchors are column + 3 × row; the page centres on one it does not know.
    const int anchor = alignment >= 0 && alignment <= 8 ? alignment : 4;
    // The spare space is split in halves: column or row 0 takes none of it, 1 takes half, 2 takes
    // all. Anchor 7 is column 1, row 2, so a 100 × 50 frame in a 100 × 100 box moves down by 50 *
    // 2 / 2 = 50. With ScaleMax the spare space is negative and the frame starts before the box,
    // -50 for a 200 wide frame centred in 100, which is why drawLottie clips.
    return QRectF(box.x() + (box.width() - size.width()) * (anchor % 3) / 2.0,
                  box.y() + (box.height() - size.height()) * (anchor / 3) / 2.0, size.width(), size.height());
}

// The rectangle images and buttons fill.
QRect pictureRect(const SkinElement &element, QPoint offset)
{
    // The offset is added before the fraction is cut off, so the sum is truncated and not each
    // part. One is taken off each side: an element 100 wide gives a rectangle 99 wide.
    return QRect(int(element.canvasX() + float(offset.x())), int(element.canvasY() + float(offset.y())),
                 int(element.width() - 1), int(element.height() - 1));
}

// How many rows (horizontal) or columns (vertical) of clones the preview shows; 0 for
// none. A cloner of no size shows no preview, as its cells would have none either.
int clonePreviewCount(const SkinElementCloner &cloner)
{
    const int cellWidth = int(cloner.width());
    const int cellHeight = int(cloner.height());
    // The sizes are already truncated here, so a height of 0.6 counts as none. This test also
    // keeps the divisions below from dividing by zero.
    if (cellWidth < 1 || cellHeight < 1)
        return 0;
    if (cloner.clonerDirection == ClonerSingleRow || cloner.clonerDirection == ClonerSingleColumn)
        return 1;
    const bool horizontal = cloner.clonerDirection == ClonerHorizontal;
    if (!horizontal && cloner.clonerDirection != ClonerVertical)
        return 0;
    // Horizontal cloners repeat rows of the cloner's height, vertical ones columns of its width.
    const int cell = horizontal ? cellHeight : cellWidth;
    switch (cloner.clonerRepeatUnit) {
    case UnitRows:
    case UnitColumns:
        // The stored count is returned as it is. The caller caps it, and a negative one simply
        // leaves its loop without a pass.
        return cloner.clonerRepeatUnit == (horizontal ? UnitRows : UnitColumns) ? int(cloner.clonerRepeat) : 0;
    case UnitPercent: {
        const SkinElementSPtr parent = cloner.parent();
        const double whole = parent ? (horizontal ? parent->height() : parent->width()) : 0;
        // A percentage is taken of the parent's height or width. With a parent 400 high, a repeat
        // of 50 and cells 60 high, 200 / 60 gives 3 whole rows. At least one line is returned,
        // also when there is no parent and the whole is 0.
        return std::max(1, int(whole * cloner.clonerRepeat / 100) / cell);
    }
    case UnitPixels:
        // Only whole cells count: 250 pixels with cells of 60 give 4, and fewer pixels than one
        // cell still give 1.
        return std::max(1, int(cloner.clonerRepeat) / cell);
    default:
        return 0;
    }
}

// The picture of a look of an image or button: normal, mouse over, active; null for a
// look without one.
QImage lookImage(const SkinElementImage &element, int look)
{
    const auto record = element.images.value(look);
    return record ? record->image() : QImage();
}
// These values are the keys lookImage uses in the element's images, so they must match the keys
// the images are stored under.
enum ImageLook { LookNormal, LookOver, LookActive };

// From the outer edge to the anchor point along one axis: anchor part 0, 1 or 2 is the
// start, the centre or the end.
int anchorOffsetAlong(int anchorPart, int leadingBorder, float size, int borders)
{
    // The size excludes the borders, so they are added back to measure from the outer edge. For a
    // size of 100 with borders of 2 on both sides the offsets are 0, 2 + 50 = 52 and 100 + 4 =
    // 104. An unknown anchor part counts as the start.
    switch (anchorPart) {
    case 1:
        return leadingBorder + int(size / 2);
    case 2:
        return int(size) + borders;
    default:
        return 0;
    }
}

// The outline of the hotspot and marker symbols.
QPen symbolPen()
{
    QPen pen(Qt::black, 1);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Renders a placeholder pattern in real device pixels and only then tags it with the ratio. At a
// ratio of 2 the pixmap has twice TextureSize pixels a side but still covers TextureSize units on
// the canvas. The fill is needed because a new pixmap has undefined content, and painting ends
// before the pixmap is changed again.
QPixmap renderTexture(const QString &name, qreal ratio)
{
    QSvgRenderer renderer(QStringLiteral(":/images/skineditor/%1.svg").arg(name));
    const int side = int(SkinElementPainter::TextureSize * ratio);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

// The selection becomes a set because drawFrames and drawTimer look elements up in it while
// painting. It is a snapshot: an element selected afterwards is not in it. The raw pointers serve
// as keys and are not followed. Without a model the set stays empty and drawElement returns at
// once.
SkinElementPainter::SkinElementPainter(const View &view)
    : m_view(view)
{
    if (view.model) {
        m_selected.reserve(view.model->selection.size());
        for (const SkinElementSPtr &element : view.model->selection)
            m_selected.insert(element.data());
    }
}

// Reads the settings on every call, with white as the default. Text that is not a colour name
// gives an invalid QColor.
QColor SkinElementPainter::canvasBackgroundColor()
{
    return QColor(QSettings().value(QStringLiteral("skineditor/canvasbgcolor"), QStringLiteral("white")).toString());
}

// Formats as minutes, seconds and milliseconds: 83456 becomes 01:23:456. Minutes do not roll over
// into hours, so an hour reads 60:00:000.
QString SkinElementPainter::timerText(int milliseconds)
{
    constexpr int MinuteMs = 60000;
    constexpr int SecondMs = 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(milliseconds / MinuteMs, 2, 10, QLatin1Char('0'))
        .arg(milliseconds % MinuteMs / SecondMs, 2, 10, QLatin1Char('0'))
        .arg(milliseconds % SecondMs, 3, 10, QLatin1Char('0'));
}

// Without a widget to ask, one canvas unit counts as one device pixel.
qreal SkinElementPainter::devicePixelRatio() const
{
    return m_view.widget ? m_view.widget->devicePixelRatioF() : 1.0;
}

// Walks the tree depth first, passing the same offset down, as each element is placed by its own
// canvas position. Clones come through here too, with asClone set and an offset that moves them
// onto their marker.
void SkinElementPainter::drawElement(QPainter *painter, const SkinElementSPtr &element, bool drawFrames, QPoint offset,
                                     float opacity, bool asClone)
{
    const SkinModel2 *model = m_view.model;
    if (!model || !element)
        return;
    // A scroll area draws its children itself, clipped, unless it is expanded.
    const SkinElementSPtr parent = element->parent();
    if (dynamic_cast<const SkinElementScrollarea *>(parent.data()) && parent != model->expandedElement()
        && !m_drawingScrollAreaContent)
        return;
    // Hiding an element hides everything below it, since the walk stops before its children.
    if (!element->guiVisible)
        return;
    // A null exposed area means everything is painted. An element out of view is skipped on its
    // own, but its children are still visited, because they may lie outside its rectangle.
    const bool inView = m_view.exposed.isNull() || reach(*element, offset).intersects(m_view.exposed);
    if (inView) {
        this->drawFrames(painter, element, drawFrames, offset, asClone);
        drawKind(painter, element, drawFrames, offset, opacity, asClone);
    }
    // The walk does not go down into a scroll area from here, expanded or not; drawKind hands the
    // area to drawScrollArea instead.
    if (!dynamic_cast<const SkinElementScrollarea *>(element.data())) {
        for (const SkinElementSPtr &child : std::as_const(element->children))
            drawElement(painter, child, drawFrames, offset, opacity, asClone);
    }
    // Drawn after the children so that they don't cover the label.
    if (const auto *timer = dynamic_cast<const SkinElementTimer *>(element.data()); timer && inView)
        drawTimer(painter, *timer, offset);
}

// Bounds what is painted for the element itself; children are tested one by one. An area that is
// too large only costs some painting, while one that is too small makes parts vanish on partial
// repaints.
QRect SkinElementPainter::reach(const SkinElement &element, QPoint offset)
{
    // Timers draw their label from their corner whatever their size.
    constexpr int LabelReach = TimerLabelWidth + TimerLabelInset;
    const QRect rect = element.selectionRect(false).translated(offset);
    // The label extends to the right and down only, so those two sides get 100 + 5 more than the
    // left and top.
    return rect.adjusted(-FrameReach, -FrameReach, FrameReach + LabelReach, FrameReach + LabelReach);
}

// Draws up to three marks over each other: the selection frame, the highlight and the guide hit.
// The drawFrames flag governs the first alone. The model is used without a test, so callers must
// have checked it, as drawElement does. The offset is applied by translating the painter, hence
// the save and restore around the body.
void SkinElementPainter::drawFrames(QPainter *painter, const SkinElementSPtr &element, bool drawFrames, QPoint offset,
                                    bool asClone) const
{
    const SkinModel2 &model = *m_view.model;
    const QRect frame = element->selectionRect(false);
    painter->save();
    painter->translate(offset);
    const bool active = element == model.activeElement();
    const auto *container = dynamic_cast<const SkinElementContainer *>(element.data());
    const bool usesSafeArea = element->typeId() == ContainerTypeId && container->useSafeArea;
    if (drawFrames && (active || m_selected.contains(element.data())) && !usesSafeArea) {
        QColor color = SelectionColors[std::clamp(m_view.previewState, int(PreviewNormal), int(PreviewPressed))];
        if (element->guiLock || SkinModel2::isParentLocked(element))
            color = QColor(Qt::lightGray);
        // Comes after the lock test so that the clone colour wins for a locked element too.
        if (asClone)
            color = CloneSelectionColor;
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(color, active ? ActiveFramePenWidth : 1));
        painter->drawRect(frame);
        if (active) {
            painter->setPen(QPen(color, BracketPenWidth));
            const int x0 = frame.x();
            const int y0 = frame.y();
            // Position plus size, as drawRect puts its outline there; QRect::right() and bottom()
            // are one less and would shift the brackets inwards.
            const int x1 = frame.x() + frame.width();
            const int y1 = frame.y() + frame.height();
            // On a frame shorter than a bracket the arm ends at the opposite corner and does not
            // run past it.
            const int lw = std::min(frame.width(), BracketLength);
            const int lh = std::min(frame.height(), BracketLength);
            painter->drawLine(x0, y0, x0 + lw, y0);
            painter->drawLine(x0, y0, x0, y0 + lh);
            painter->drawLine(x1 - lw, y0, x1, y0);
            painter->drawLine(x1, y0, x1, y0 + lh);
            painter->drawLine(x0, y1 - lh, x0, y1);
            painter->drawLine(x0, y1, x0 + lw, y1);
            painter->drawLine(x1, y1 - lh, x1, y1);
            painter->drawLine(x1 - lw, y1, x1, y1);
        }
    }
    if (element == model.highlightedElement()) {
        painter->setBrush(Qt::NoBrush);
        // The width grows in whole steps: a zoom of 1.5 gives 2 and a zoom of 3 gives 6. Below 1
        // it is 0, which Qt draws as a line one pixel wide.
        painter->setPen(QPen(HighlightColor, 2 * int(m_view.zoom)));
        painter->drawRect(frame);
    }
    if (m_view.guideHits && m_view.guideHits->contains(element)) {
        painter->setPen(QPen(GuideHitColor, 1));
        painter->drawRect(frame);
    }
    painter->restore();
}

// The first cast that succeeds decides, so a new kind must go above any kind it derives from. An
// element that matches no branch paints nothing here.
void SkinElementPainter::drawKind(QPainter *painter, const SkinElementSPtr &element, bool drawFrames, QPoint offset,
                                  float opacity, bool asClone)
{
    // Subclasses before their bases: a cloner is a container, a button an image, and the
    // text, external, seekbar and PDF kinds are rectangles.
    SkinElement *e = element.data();
    if (auto *cloner = dynamic_cast<SkinElementCloner *>(e))
        drawCloner(painter, *cloner, offset);
    else if (auto *container = dynamic_cast<SkinElementContainer *>(e))
        drawContainer(painter, *container, offset);
    else if (auto *button = dynamic_cast<SkinElementButton *>(e))
        drawButton(painter, *button, offset);
    else if (auto *image = dynamic_cast<SkinElementImage *>(e))
        drawImage(painter, *image, lookImage(*image, LookNormal), offset);
    else if (auto *text = dynamic_cast<SkinElementText *>(e))
        drawText(painter, *text, offset);
    else if (auto *external = dynamic_cast<SkinElementExternal *>(e)) {
        setPlaceholderBrush(*external, offset, painter, texture(ExternalTexture));
        painter->setBackgroundMode(Qt::OpaqueMode);
        painter->setBackground(QBrush(external->backgroundColor));
        drawRectangleFrame(painter, *external, offset);
    } else if (auto *scrollArea = dynamic_cast<SkinElementScrollarea *>(e))
        drawScrollArea(painter, *scrollArea, drawFrames, offset, opacity);
    else if (auto *seekbar = dynamic_cast<SkinElementSeekbar *>(e))
        drawSeekbar(painter, *seekbar, offset);
    else if (auto *pdf = dynamic_cast<SkinElementPdf *>(e)) {
        setPlaceholderBrush(*pdf, offset, painter, texture(PdfTexture));
        drawRectangleFrame(painter, *pdf, offset);
    } else if (auto *rectangle = dynamic_cast<SkinElementRectangle *>(e))
        drawRectangle(painter, *rectangle, offset);
    else if (auto *svg = dynamic_cast<SkinElementSvg *>(e))
        drawSvg(painter, *svg, offset);
    else if (auto *lottie = dynamic_cast<SkinElementLottie *>(e))
        drawLottie(painter, *lottie, offset);
    else if (dynamic_cast<SkinElementHotspot *>(e))
        drawHotspot(painter, *e, offset);
    else if (auto *marker = dynamic_cast<SkinElementMarker *>(e)) {
        // Ends the recursion through markers: a marker reached as a clone does not draw its own
        // clones. Otherwise two markers naming each other would call drawElement without end.
        if (!asClone)
            drawMarker(painter, *marker, drawFrames, offset, opacity);
    } else if (dynamic_cast<SkinElementVideo *>(e))
        drawPlaceholder(painter, *e, VideoTexture, offset);
    else if (dynamic_cast<SkinElementCode *>(e))
        drawPlaceholder(painter, *e, CodeTexture, offset);
}

// Stretches the picture to the rectangle whatever its proportions. A null image paints nothing.
void SkinElementPainter::drawImage(QPainter *painter, const SkinElement &element, const QImage &image,
                                   QPoint offset) const
{
    painter->drawImage(pictureRect(element, offset), image);
}

void SkinElementPainter::drawLottie(QPainter *painter, const SkinElementLottie &element, QPoint offset) const
{
    const QImage frame = m_view.lottieFrames ? m_view.lottieFrames->frame(element.digestedAnimation()) : QImage();
    const QRect box = movedRect(element, offset);
    // Stands in both when there is no frame source and when the source has no picture for this
    // animation.
    if (frame.isNull()) {
        painter->setPen(QPen(Qt::black, 1));
        setPlaceholderBrush(element, offset, painter, texture(LottieTexture));
        painter->drawRect(box);
        return;
    }
    painter->save();
    // Intersecting keeps any clip the caller has set, and restore() brings it back afterwards.
    painter->setClipRect(box, Qt::IntersectClip);
    // Shows wherever the frame leaves the box uncovered, such as the bands beside a ScaleMin
    // frame, or through its transparent parts.
    painter->fillRect(box, element.lottieBackground);
    painter->drawImage(lottieFrameRect(frame.size(), box, element.lottieScaling, element.lottieAlignment), frame);
    painter->restore();
}

void SkinElementPainter::drawButton(QPainter *painter, const SkinElementButton &element, QPoint offset) const
{
    QImage image = lookImage(element, LookNormal);
    const QImage over = lookImage(element, LookOver);
    const QImage active = lookImage(element, LookActive);
    if (m_view.previewState == PreviewMouseOver && !over.isNull())
        image = over;
    else if (m_view.previewState == PreviewPressed)
        image = !active.isNull() ? active : !over.isNull() ? over : image;
    drawImage(painter, element, image, offset);
}

void SkinElementPainter::drawSvg(QPainter *painter, const SkinElementSvg &element, QPoint offset) const
{
    QByteArray data = element.normalData;
    if (m_view.previewState == PreviewMouseOver && !element.overData.isNull())
        data = element.overData;
    else if (m_view.previewState == PreviewPressed)
        data = !element.activeData.isEmpty() ? element.activeData
               : !element.overData.isEmpty() ? element.overData
                                             : data;
    // From a few drawings for every element that shows the document, whatever their sizes, not
    // drawn again on every paint.
    const QRect target = movedRect(element, offset);
    // The size on the screen, not on the canvas: an element of 100 × 50 at zoom 2 and a ratio of
    // 1.5 asks for 300 × 150 pixels, so the drawing stays sharp when zoomed in.
    const QSize pixels = (QSizeF(target.size()) * m_view.zoom * devicePixelRatio()).toSize();
    // A side that rounds to zero pixels leaves nothing to paint.
    if (pixels.isEmpty())
        return;
    element.pictures()->paintSvg(data, *painter, QRectF(target), pixels, CanvasSvgMaxSide);
}

// Outlines the container with a dashed line that stands out from the canvas. One that uses the
// safe area gets none, just as drawFrames gives it no selection frame.
void SkinElementPainter::drawContainer(QPainter *painter, const SkinElementContainer &element, QPoint offset) const
{
    if (element.useSafeArea)
        return;
    constexpr double DarkBackground = 0.5;
    constexpr int OutlineAlpha = 128;
    // valueF() is the HSV value, the largest of the red, green and blue parts. A grey of 100 has
    // about 0.39 and gets a white line; pure blue has 1.0 and gets a black one.
    const QColor outline = m_view.canvasBackground.valueF() <= DarkBackground ? QColor(255, 255, 255, OutlineAlpha)
                                                                              : QColor(0, 0, 0, OutlineAlpha);
    painter->setPen(QPen(outline, 1, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(int(element.canvasX() + float(offset.x())), int(element.canvasY() + float(offset.y())),
                            int(element.width()), int(element.height())));
}

// Draws the cloner's own outline and then faded boxes where its copies would go. The preview is a
// sketch: at most three lines, with three cells along each whatever the real number of copies.
void SkinElementPainter::drawCloner(QPainter *painter, const SkinElementCloner &element, QPoint offset) const
{
    painter->setPen(QPen());
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(movedRect(element, offset));
    const int lines = std::min(clonePreviewCount(element), ClonePreviewCells);
    const float x = element.canvasX() + float(offset.x());
    const float y = element.canvasY() + float(offset.y());
    const float w = element.width();
    const float h = element.height();
    // Inverting turns round the direction of the cells along a line; further lines still go down
    // or to the right.
    const float sign = element.clonerInvert ? -1.0f : 1.0f;
    const bool rows = element.clonerDirection == ClonerHorizontal || element.clonerDirection == ClonerSingleRow;
    for (int line = 0; line < lines; ++line) {
        for (int cell = 0; cell < ClonePreviewCells; ++cell) {
            if (line == 0 && cell == 0)
                continue; // the cloner itself
            QColor color = ClonePreviewColor;
            color.setAlpha(ClonePreviewAlpha - ClonePreviewAlphaStep * (line + cell));
            const QRect rect = rows ? QRect(int(x + sign * w * float(cell)), int(y + h * float(line)), int(w), int(h))
                                    : QRect(int(x + w * float(line)), int(y + sign * h * float(cell)), int(w), int(h));
            painter->fillRect(rect, color);
        }
    }
}

// The symbol is centred on the element's position, not on the middle of its rectangle. Both
// circles are filled, so the order counts: the inner one would vanish under the outer one, and the
// cross under both.
void SkinElementPainter::drawHotspot(QPainter *painter, const SkinElement &element, QPoint offset) const
{
    painter->setPen(symbolPen());
    painter->setBrush(Qt::white);
    const int cx = int(element.canvasX() + float(offset.x()));
    const int cy = int(element.canvasY() + float(offset.y()));
    painter->drawEllipse(cx - HotspotOuterRadius, cy - HotspotOuterRadius, 2 * HotspotOuterRadius,
                         2 * HotspotOuterRadius);
    painter->drawEllipse(cx - HotspotInnerRadius, cy - HotspotInnerRadius, 2 * HotspotInnerRadius,
                         2 * HotspotInnerRadius);
    painter->drawLine(cx - HotspotCrossRadius, cy, cx + HotspotCrossRadius, cy);
    painter->drawLine(cx, cy - HotspotCrossRadius, cx, cy + HotspotCrossRadius);
}

void SkinElementPainter::drawMarker(QPainter *painter, const SkinElementMarker &element, bool drawFrames, QPoint offset,
                                    float opacity)
{
    painter->setPen(symbolPen());
    painter->setBrush(Qt::red);
    const int mx = int(element.canvasX() + float(offset.x()));
    const int my = int(element.canvasY() + float(offset.y()));
    painter->drawLine(mx - MarkerArmBack, my, mx + MarkerArmLength, my);
    painter->drawLine(mx, my - MarkerArmBack, mx, my + MarkerArmLength);
    // Both clones are drawn in every preview state, after the symbol and so on top of it. Either
    // call does nothing if its id finds no element.
    drawMarkerClone(painter, element, element.normalCloneId(), drawFrames, offset, opacity);
    drawMarkerClone(painter, element, element.activeCloneId(), drawFrames, offset, opacity);
}

void SkinElementPainter::drawMarkerClone(QPainter *painter, const SkinElementMarker &marker, const QString &cloneId,
                                         bool drawFrames, QPoint offset, float opacity)
{
    const SkinElementSPtr root = m_view.model->root();
    const SkinElementSPtr clone = root ? root->findElementsById(cloneId, false) : SkinElementSPtr();
    // A marker that names itself has nothing to show.
    if (!clone || clone.data() == &marker)
        return;
    // The clone's anchor point sits on the marker.
    const int anchorX = anchorOffsetAlong(clone->horizontalAnchor(), clone->borderLeftWidth(), clone->width(),
                                          clone->horizontalBorderWidth());
    const int anchorY = anchorOffsetAlong(clone->verticalAnchor(), clone->borderTopWidth(), clone->height(),
                                          clone->verticalBorderWidth());
    // The clone keeps its own position and is moved by the offset alone, which its children share.
    // With the marker at 300 and a clone at 40, 100 wide without borders and anchored at its
    // centre, the offset is 300 - 40 - 50 = 210. The clone then starts at 250 and its centre falls
    // on 300.
    const QPoint cloneOffset(int(marker.canvasX() - clone->canvasX() - float(anchorX) + float(offset.x())),
                             int(marker.canvasY() - clone->canvasY() - float(anchorY) + float(offset.y())));
    drawElement(painter, clone, drawFrames, cloneOffset, opacity, true);
}

void SkinElementPainter::drawPlaceholder(QPainter *painter, const SkinElement &element, const QString &texture,
                                         QPoint offset) const
{
    painter->setPen(QPen(Qt::black, 1));
    // The parameter hides the method of the same name, hence this->.
    setPlaceholderBrush(element, offset, painter, this->texture(texture));
    painter->setBackgroundMode(Qt::OpaqueMode);
    painter->setBackground(QBrush(Qt::white));
    const QRect rect = movedRect(element, offset);
    // An outline one pixel wide takes one pixel more than the rectangle's size, so the size is
    // reduced to keep it inside the element. At x 10 and a width of 50 it covers the pixels 10 to
    // 59.
    painter->drawRect(QRect(rect.x(), rect.y(), rect.width() - 1, rect.height() - 1));
}

void SkinElementPainter::drawTimer(QPainter *painter, const SkinElementTimer &element, QPoint offset) const
{
    painter->setPen(m_selected.contains(&element) ? Qt::red : Qt::lightGray);
    // The text may run past this box, as TextDontClip allows, so a label is not cut off when the
    // font is wider than the box allows for.
    painter->drawText(QRect(int(element.canvasX() + float(offset.x() + TimerLabelInset)),
                            int(element.canvasY() + float(offset.y() + TimerLabelInset)), TimerLabelWidth,
                            TimerLabelHeight),
                      Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, timerText(element.timeout));
}

// Qt starts a texture at the painter's origin unless the brush is moved. Without the transform the
// pattern would stay put while the element is dragged across it. The brush stays set on the
// painter for the shape the caller draws next.
void SkinElementPainter::setPlaceholderBrush(const SkinElement &element, QPoint offset, QPainter *painter,
                                             const QPixmap &texture) const
{
    // The pattern starts at the element's corner.
    const qreal ratio = devicePixelRatio();
    QBrush brush(PlaceholderColor, texture);
    brush.setTransform(
        QTransform::fromTranslate((element.canvasX() + offset.x()) * ratio, (element.canvasY() + offset.y()) * ratio));
    painter->setBrush(brush);
}

// Renders a pattern the first time it is asked for and reuses it afterwards. The key is the name
// alone, so a pixmap keeps the pixel ratio in force when it was rendered.
QPixmap SkinElementPainter::texture(const QString &name) const
{
    auto found = m_textures.find(name);
    if (found == m_textures.end())
        found = m_textures.insert(name, renderTexture(name, devicePixelRatio()));
    return found.value();
}
