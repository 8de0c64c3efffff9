/*
 * Draws the cells of the toolbox's thumbnail views and turns mouse input on them into signals and
 * drags. The base class handles selection colours, tooltips, clicks and the drag sequence, and
 * asks its subclasses for the picture, texts and MIME type of their record. Each cell points to a
 * library record it does not own, so the record must outlive it. Component and Lottie cells paint
 * themselves, while an icon cell fills a label with pixmaps rendered on its first show. A press
 * stores the position from which a later move measures whether to start a drag.
 */
#include "skineditor/components/widgets/comptoolboxthumbnail.h"

#include "skineditor/components/widgets/itemsthumbnailview.h"

#include "image/widgets/wzhidpipixmap.h"
#include "skin/media/skinsvg.h"
#include "skin/media/wzskinimage.h"
#include "widgets/controls/wzdarktheme.h"
#include "widgets/controls/wzrichtextguard.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

const QString LottiePlaceholder = QStringLiteral(":/images/skineditor/skin_lottie_bg.svg");
constexpr QSize LottieDragSize(100, 100);
constexpr QSize WidgetDragSize(100, 70);
// Out of 255, so a dragged component picture keeps about 59 percent of its opacity.
constexpr int DragAlpha = 150;

// The rectangle of ratio r centred in an area of the given size.
QRect fittedRect(const QSize &area, float ratio)
{
    // Returning early also keeps the division by the ratio below from dividing by zero.
    if (ratio <= 0.0f)
        return QRect();
    const float areaRatio = float(area.width()) / float(area.height());
    // The tighter side decides. An area of 110 by 67 (ratio 1.64) with r = 2 keeps the width and
    // gets 110 by 55, placed 6 pixels down.
    QSize size = areaRatio > ratio ? QSize(int(area.height() * ratio), area.height())
                                   : QSize(area.width(), int(area.width() / ratio));
    return QRect(QPoint(int((area.width() - size.width()) * 0.5f), int((area.height() - size.height()) * 0.5f)), size);
}

} // namespace

CompToolboxThumbnail::CompToolboxThumbnail(ItemsThumbnailView *view)
    : m_view(view)
{
    // Without this Qt would not paint the background role that setActive chooses, and the active
    // cell would look like the others.
    setAutoFillBackground(true);
    setActive(false);
}

// Selection is shown by the background role alone. The theme is looked up on each call, so a theme
// change shows in a cell at its next setActive.
void CompToolboxThumbnail::setActive(bool active)
{
    const bool dark = darkThemeEnabled();
    setBackgroundRole(dark ? (active ? QPalette::Mid : QPalette::Base) : (active ? QPalette::Window : QPalette::Dark));
    m_active = active;
    update();
}

void CompToolboxThumbnail::setThumbnailSize(const QSize &size)
{
    m_thumbnailSize = size;
    setFixedSize(size);
}

void CompToolboxThumbnail::drawTitle(QPainter &painter, const QString &title) const
{
    const int inner = width() - 2 * Margin;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(Margin, height() - TitleHeight, inner, TitleHeight), Qt::AlignCenter,
                     painter.fontMetrics().elidedText(title, Qt::ElideRight, inner));
}

bool CompToolboxThumbnail::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (!text.isEmpty()) {
            WzRichTextGuard::showToolTip(help->globalPos(), text, this);
            return true;
        }
    }
    return QWidget::event(event);
}

void CompToolboxThumbnail::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton && isDragArea(event->position().toPoint()))
        m_pressPos = event->position().toPoint();
}

// An active cell stays silent, so clicking it again does not repeat the signal. A right-button
// release counts only where the subclass allows it, which component cells do not.
void CompToolboxThumbnail::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && !rightReleaseActivates())
        return;
    if (!m_active)
        emit activated(this);
}

void CompToolboxThumbnail::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        emit insertRequested(this);
}

void CompToolboxThumbnail::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // While a graphic is being picked the toolbox returns a choice, so nothing may be dragged out
    // of it.
    if (m_view->graphicPicking)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(createMimeData());
    QPoint hotSpot;
    // dragPixmap also fills hotSpot, so it has to run before setHotSpot.
    drag->setPixmap(dragPixmap(hotSpot));
    drag->setHotSpot(hotSpot);
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
}

QMimeData *CompToolboxThumbnail::createMimeData() const
{
    // UTF-8, as the canvas, the element tree and the category rows read it.
    auto *mime = new QMimeData;
    mime->setData(mimeType(), filePath().toUtf8());
    return mime;
}

WidgetThumbnail::WidgetThumbnail(SkinWidget *widget, ItemsThumbnailView *view)
    : CompToolboxThumbnail(view)
    , m_widget(widget)
{
}

QStringList WidgetThumbnail::filterTexts() const
{
    return {m_widget->title, m_widget->author, m_widget->copyright, m_widget->description};
}

QRect WidgetThumbnail::imageArea() const
{
    const int inner = width() - 2 * Margin;
    // The reciprocal of 4:3 in single precision, as the cell height is computed.
    const int areaHeight = int(inner * 0.7499999776482589 - 15);
    // A cell 120 wide has an inner width of 110, which gives an area 67 high (82.5 less 15,
    // truncated).
    return QRect(Margin, Margin, inner, areaHeight);
}

bool WidgetThumbnail::isDragArea(const QPoint &pos) const
{
    const QRect area = imageArea();
    return pos.x() > area.left() && pos.x() < area.left() + area.width() && pos.y() > area.top()
           && pos.y() < area.top() + area.height();
}

QString WidgetThumbnail::toolTipAt(const QPoint &pos) const
{
    if (!isDragArea(pos))
        return QString();
    if (m_widget->description.isEmpty())
        return m_widget->title;
    return m_widget->title + QLatin1Char('\n') + m_widget->description;
}

// A component without a preview is dragged with an empty pixmap. Otherwise the picture hangs
// centred on the cursor: a 200 by 100 preview becomes 100 by 50 with its hot spot at (50, 25).
QPixmap WidgetThumbnail::dragPixmap(QPoint &hotSpot) const
{
    if (m_widget->preview.isNull())
        return QPixmap();
    // The blend below needs an alpha channel, which the preview's own format may lack.
    QImage image = m_widget->preview.scaled(WidgetDragSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // DestinationIn keeps the picture's colours and multiplies its alpha by that of the fill, so
    // transparent parts stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(image.rect(), QColor(0, 0, 0, DragAlpha));
    painter.end();
    hotSpot = QPoint(image.width() / 2, image.height() / 2);
    return QPixmap::fromImage(image);
}

void WidgetThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = imageArea();
    const QImage &preview = m_widget->preview;
    // The height test keeps fittedRect from dividing by zero in a very small cell.
    if (!preview.isNull() && area.height() > 0) {
        const QRect fitted = fittedRect(area.size(), float(preview.width()) / float(preview.height()));
        // The fitted rectangle already has the preview's ratio, so the scaling may ignore it.
        painter.drawPixmap(fitted.translated(area.topLeft()),
                           hiDpiPixmapFromImage(this, preview, fitted.size(), Qt::IgnoreAspectRatio));
    }
    drawTitle(painter, m_widget->title);
}

IconThumbnail::IconThumbnail(SkinIcon *icon, ItemsThumbnailView *view)
    : CompToolboxThumbnail(view)
    , m_icon(icon)
    , m_label(new QLabel(this))
{
    // The pixmaps are rendered once, so after a later change of cell size the label has to stretch
    // them.
    m_label->setScaledContents(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(LabelMargin, LabelMargin, LabelMargin, LabelMargin);
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
}

void IconThumbnail::setThumbnailSize(const QSize &size)
{
    CompToolboxThumbnail::setThumbnailSize(size);
    // render draws at this size, so it should be set before the first show.
    m_labelSize = size - QSize(2 * LabelMargin, 2 * LabelMargin);
    m_label->setFixedSize(m_labelSize);
}

QPixmap IconThumbnail::render(const QString &file) const
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is allocated in device pixels but painted in logical ones: a label of 100 at
    // ratio 1.5 gets 150 by 150 pixels, while the painter still works in 0 to 100.
    QPixmap pixmap(m_labelSize * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    // An icon without a hover or active file gets a transparent pixmap, so the handlers test the
    // path before showing one.
    if (file.isEmpty())
        return pixmap;
    QPainter painter(&pixmap);
    if (m_icon->type == SkinIcon::Svg) {
        // Bounded: read within MaxSkinPictureBytes, without its outside references.
        QSvgRenderer renderer(readSvgWithoutExternalReferences(file, libraryFolderOf(file)));
        // A damaged file or one without a usable view box leaves the pixmap transparent, and the
        // height test prevents a division by zero.
        const QRect box = renderer.viewBox();
        if (renderer.isValid() && box.height() > 0)
            renderer.render(&painter, fittedRect(m_labelSize, float(box.width()) / float(box.height())));
    } else {
        const QPixmap image =
            hiDpiPixmapFromImage(this, readRasterImage(file, libraryFolderOf(file)), m_labelSize, Qt::KeepAspectRatio);
        if (!image.isNull())
            painter.drawPixmap(fittedRect(m_labelSize, float(image.width()) / float(image.height())), image);
    }
    return pixmap;
}

// Rendering waits for the first show, so cells that are never shown read no files, and the
// widget's device pixel ratio is taken when it is needed.
void IconThumbnail::showEvent(QShowEvent *event)
{
    CompToolboxThumbnail::showEvent(event);
    if (m_rendered)
        return;
    m_normalPixmap = render(m_icon->filePath);
    m_overPixmap = render(m_icon->overFilePath);
    m_activePixmap = render(m_icon->activeFilePath);
    m_label->setPixmap(m_normalPixmap);
    m_rendered = true;
}

void IconThumbnail::enterEvent(QEnterEvent *event)
{
    CompToolboxThumbnail::enterEvent(event);
    if (!m_icon->overFilePath.isEmpty())
        m_label->setPixmap(m_overPixmap);
    m_hovered = true;
}

void IconThumbnail::leaveEvent(QEvent *event)
{
    CompToolboxThumbnail::leaveEvent(event);
    m_label->setPixmap(m_normalPixmap);
    m_hovered = false;
}

void IconThumbnail::mousePressEvent(QMouseEvent *event)
{
    CompToolboxThumbnail::mousePressEvent(event);
    if (event->button() != Qt::RightButton && !m_icon->activeFilePath.isEmpty())
        m_label->setPixmap(m_activePixmap);
}

void IconThumbnail::mouseReleaseEvent(QMouseEvent *event)
{
    // The button is up, so the active picture gives way to the hover one if the pointer is still
    // inside and there is such a file, else to the normal one.
    m_label->setPixmap(m_hovered && !m_icon->overFilePath.isEmpty() ? m_overPixmap : m_normalPixmap);
    // Done before the base handler, which emits activated, so that a receiver finds the preview
    // already requested.
    if (!isActive())
        m_icon->createPreview();
    CompToolboxThumbnail::mouseReleaseEvent(event);
}

QString IconThumbnail::toolTipAt(const QPoint &) const
{
    return QFileInfo(m_icon->filePath).fileName();
}

QPixmap IconThumbnail::dragPixmap(QPoint &hotSpot) const
{
    hotSpot = QPoint(0, 0);
    // The thumbnail's picture, read as bounded as the thumbnail itself.
    return m_rendered ? m_normalPixmap : render(m_icon->filePath);
}

LottieThumbnail::LottieThumbnail(SkinLottie *lottie, ItemsThumbnailView *view)
    : CompToolboxThumbnail(view)
    , m_lottie(lottie)
{
}

// The drag shows the built-in placeholder, not the animation, so every Lottie item looks the same
// under the cursor.
QPixmap LottieThumbnail::dragPixmap(QPoint &hotSpot) const
{
    hotSpot = QPoint(0, 0);
    QPixmap pixmap(LottieDragSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Bounded: a drawing built into the program.
    // file-gate: a built-in icon or picture of the program (a ":/" resource held in a constant), no document names it
    QSvgRenderer(LottiePlaceholder).render(&painter);
    return pixmap;
}

void LottieThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The square ends where the title begins: in a cell 120 by 90 the side is 65, from 5 down to
    // 70, and its left edge is at 27. Cells up to 25 high get no picture.
    const int side = height() - 2 * Margin - 15;
    if (side > 0) {
        // Bounded: a drawing built into the program.
        // file-gate: a built-in icon or picture of the program (a ":/" resource held in a constant), no document names
        // it
        QSvgRenderer(LottiePlaceholder)
            .render(&painter, QRectF(Margin + (width() - 2 * Margin - side) / 2, Margin, side, side));
    }
    drawTitle(painter, m_lottie->fileName);
}
