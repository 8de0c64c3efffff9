// Painting of the element tree: the element rows with their selection bands, icons,
// pictures, IDs, positions and warning signs, the drop indicators of a row drag, the end
// zone and the Sounds section; and the tree's tool tips.

#include "image/wzbuiltinpicture.h"
#include "skineditor/tree/skintree.h"

#include "base/wztextutils.h"
#include "config/vocabulary/skinvocabulary.h"
#include "image/widgets/wzhidpipixmap.h"
#include "image/wzimageutils.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinsound.h"
#include "widgets/controls/wzrichtextguard.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Paints the tree from top to bottom with one running y, which each row, the end zone and the
// sounds move on by their height. Children are walked from last to first, since the last child is
// the topmost row. Rows outside the painted area draw nothing but still count, because the places
// of later rows depend on them. On the way painting records firstRowElement, lastRowElement and
// endZoneTop, which the row drag reads. rowTexts serves both painting and the tool tip, so that
// the tip knows when an ID was cut; loadIcons has to fill m_icons beforehand.
constexpr int StateIconSize = 16;
constexpr int TriangleSize = 12;
constexpr int IconColumn = 24;  // x of the line right of the eye and lock column
constexpr int BandLeft = 25;    // where the selection band starts
constexpr int Indent = 20;      // per tree level
constexpr int TriangleLeft = 7; // after the indent
constexpr int PictureLeft = 22; // after the indent
// Between the picture and the ID. With PictureLeft it makes the 26 that mouseDoubleClickEvent adds
// to find the ID, so the two have to change together.
constexpr int TextGap = 4;
constexpr int WarningGap = 5;
constexpr int DropLineWidth = 3;
constexpr float FadedAlpha = 0.5f;
// A percentage for QColor::lighter: 150 makes the highlight colour half as bright again.
constexpr int SelectedLighter = 150;
const QColor SelectedSoundColor(179, 217, 253);

// Also true for classes derived from Kind and false for a null element, so one element may match
// several kinds.
template <typename Kind>
bool is(const SkinElementSPtr &e)
{
    return dynamic_cast<const Kind *>(e.data()) != nullptr;
}

QPixmap fadedIcon(const QWidget *widget, const QString &path)
{
    // Converted first so that each pixel has an alpha value to multiply, even if the picture was
    // stored without transparency.
    QImage image = WzBuiltIn::image(path).convertToFormat(QImage::Format_ARGB32);
    multiplyAlpha(image, FadedAlpha);
    return hiDpiPixmapFromImage(widget, image, QSize(StateIconSize, StateIconSize));
}

// The first image of the list that is not empty.
QImage firstImage(std::initializer_list<QImage> images)
{
    for (const QImage &image : images) {
        if (!image.isNull())
            return image;
    }
    return {};
}

// A null image stands for both an index past the end and an empty entry, so callers can ask for
// records that an element does not have.
QImage recordImage(const SkinElementImage &element, int index)
{
    return index < element.images.size() && element.images.at(index) ? element.images.at(index)->image() : QImage();
}

} // namespace

// Only the eye and the lock have light variants for the dark theme; the hidden icon, the faded
// ones, the triangle and the warning are the same in both themes.
void SkinTree::loadIcons(bool darkTheme)
{
    const QSize state(StateIconSize, StateIconSize);
    m_icons.visible = hiDpiPixmap(
        this, darkTheme ? QStringLiteral(":/images/visible_light.png") : QStringLiteral(":/images/visible.png"), state);
    m_icons.hidden = hiDpiPixmap(this, QStringLiteral(":/images/invisible.png"), state);
    m_icons.locked = hiDpiPixmap(
        this, darkTheme ? QStringLiteral(":/images/locked_light.png") : QStringLiteral(":/images/locked.png"), state);
    m_icons.visibleFaded = fadedIcon(this, QStringLiteral(":/images/visible.png"));
    m_icons.hiddenFaded = fadedIcon(this, QStringLiteral(":/images/invisible.png"));
    m_icons.lockedFaded = fadedIcon(this, QStringLiteral(":/images/locked.png"));
    m_icons.triangleClosed =
        hiDpiPixmap(this, QStringLiteral(":/images/triangle.png"), QSize(TriangleSize, TriangleSize));
    // The open triangle is the closed one turned by a quarter. It gets the same device pixel
    // ratio, because the painting divides its height by that ratio to centre it in the row.
    QPixmap open = m_icons.triangleClosed.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    open.setDevicePixelRatio(m_icons.triangleClosed.devicePixelRatio());
    m_icons.triangleOpen = open;
    m_icons.warning =
        hiDpiPixmap(this, QStringLiteral(":/images/warning.png"), QSize(warningIconSize, warningIconSize));
}

QPixmap SkinTree::elementTypeIcon(const SkinElementSPtr &e, int size)
{
    // Later matches replace earlier ones, so the most specific kind wins.
    QString name;
    if (is<SkinElementScrollarea>(e))
        name = QStringLiteral("scrollarea");
    if (is<SkinElementExternal>(e))
        name = QStringLiteral("external");
    else if (is<SkinElementText>(e))
        name = QStringLiteral("text");
    else if (is<SkinElementSeekbar>(e))
        name = QStringLiteral("seekbar");
    else if (is<SkinElementRectangle>(e))
        name = QStringLiteral("rectangle");
    // A button is an image element too, so it is tested first; the other way round it would be
    // named an image.
    if (is<SkinElementButton>(e))
        name = QStringLiteral("button");
    else if (is<SkinElementImage>(e))
        name = QStringLiteral("image");
    // A cloner is kept out of this match and gets its name from the table below.
    if (is<SkinElementContainer>(e) && !is<SkinElementCloner>(e))
        name = QStringLiteral("container");
    const std::pair<bool, const char *> kinds[] = {
        {is<SkinElementSvg>(e), "svg"},       {is<SkinElementLottie>(e), "lottie"},
        {is<SkinElementPdf>(e), "pdf"},       {is<SkinElementHotspot>(e), "hotspot"},
        {is<SkinElementMarker>(e), "marker"}, {is<SkinElementTimer>(e), "timer"},
        {is<SkinElementCloner>(e), "cloner"}, {is<SkinElementVideo>(e), "video"},
        {is<SkinElementCode>(e), "code"},
    };
    // The whole table is walked without stopping, so a later match also replaces an earlier one
    // within it.
    for (const auto &[matches, kind] : kinds) {
        if (matches)
            name = QLatin1String(kind);
    }
    // An element of none of these kinds gives a null pixmap.
    if (name.isEmpty())
        return {};
    return hiDpiPixmap(nullptr, QStringLiteral(":/images/element_%1.png").arg(name), QSize(size, size));
}

// Gives the text at the right of a row: the anchor's arrow, then x and y. The two leading spaces
// keep it apart from the ID when both just fit.
QString SkinTree::positionText(const SkinElementSPtr &e)
{
    // The anchor's arrow points from the anchor into the parent, row by row from the top left.
    static const char16_t signs[] = {u'\x2B68', u'\x2B63', u'\x2B69', u'\x2B62', u'\x2B25',
                                     u'\x2B60', u'\x2B67', u'\x2B61', u'\x2B66'};
    constexpr int PercentUnit = 1;
    const int anchor = e->anchor();
    // An anchor outside 0 to 8 gets no arrow, instead of a read past the end of the table.
    const QString sign = anchor >= 0 && anchor < int(std::size(signs)) ? QString(QChar(signs[anchor])) : QString();
    const auto coordinate = [](double value, int unit) {
        // Percentages keep two decimals and other units are rounded to whole numbers: 12.5 becomes
        // "12.50%" in the first case, and 99.6 becomes "100" in the second, with the decimal sign
        // of the locale.
        return unit == PercentUnit ? QStringLiteral("%L1%").arg(value, 0, 'f', 2)
                                   : QStringLiteral("%L1").arg(value, 0, 'f', 0);
    };
    // One arg call with three texts fills all the places in a single pass, so a percent sign
    // inside a coordinate is not taken for a place marker.
    return QStringLiteral("  %1%2,%3").arg(sign, coordinate(e->x(), e->xUnit()), coordinate(e->y(), e->yUnit()));
}

// Decides what fits in a row. With 100 pixels of room, an ID of 60 and a position of 40 are both
// shown; an ID of 70 drops the position and stays whole; only an ID above 100 is cut. Depth and
// warned must be those of the painted row, or the answer is for another width.
SkinTree::RowTexts SkinTree::rowTexts(const SkinElementSPtr &e, int depth, bool warned) const
{
    const QFontMetrics metrics = fontMetrics();
    const int x = Indent * depth + PictureLeft + iconSize + TextGap;
    const int textSpace = width() - x - rightMargin - (warned ? warningIconSize + WarningGap : 0);
    // The ID is what the user looks for: the position only takes the room the ID leaves.
    RowTexts texts{e->id(), positionText(e)};
    if (metrics.horizontalAdvance(texts.id) + metrics.horizontalAdvance(texts.position) > textSpace)
        texts.position.clear();
    // IDs often share a beginning ("btn_next", "btn_prev"): the cut goes in the middle, so
    // that both ends stay; the tool tip has the whole ID.
    texts.id = metrics.elidedText(texts.id, Qt::ElideMiddle, textSpace);
    return texts;
}

// Works out how wide the tree must be for rowTexts to cut no ID, leaving the positions out of
// account. It walks from the model's real root and into closed branches too, so opening a branch
// needs no more width. Without a model or any elements it is 0.
int SkinTree::widthShowingWholeIds() const
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return 0;
    // Eliding measures the text unrounded.
    const QFontMetricsF metrics(font());
    int widest = 0;
    // A lambda cannot call itself by name, so it gets itself as the first argument. The root has
    // no row, hence its children start at depth 1.
    const auto measure = [&](const auto &self, const SkinElementSPtr &parent, int depth) -> void {
        for (const SkinElementSPtr &e : parent->children) {
            const int warningSpace = model->elementWarnings.contains(e) ? warningIconSize + WarningGap : 0;
            // Rounded up, since a width short by a fraction of a pixel would still cut the ID.
            const int idWidth = int(std::ceil(metrics.horizontalAdvance(e->id())));
            // The sum in rowTexts turned round: what is taken off the width there is added to the
            // ID here.
            widest = std::max(widest,
                              Indent * depth + PictureLeft + iconSize + TextGap + idWidth + warningSpace + rightMargin);
            self(self, e, depth + 1);
        }
    };
    measure(measure, model->root(), 1);
    return widest;
}

// The level is written with as few digits as it needs, so 0.5 appears as 0.5 and not 0.500000. The
// leading space separates it from the ID, to which paintSounds appends it directly.
QString SkinTree::soundLevelText(const SkinSound &sound)
{
    return tr(" (Level: %L2)").arg(double(sound.level), 0, 'g', QLocale::FloatingPointShortest);
}

void SkinTree::paintEvent(QPaintEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    QPainter painter(this);
    // Only the rows in view are drawn; the others are only counted, for the rows' places.
    m_paintRect = event->rect();
    // A set of plain pointers makes the test for each row quick, where searching the selection
    // list would take longer with every selected element. It is rebuilt for each painting, so no
    // pointer outlives the model reference held here.
    m_paintSelection.clear();
    for (const SkinElementSPtr &element : std::as_const(model->selection))
        m_paintSelection.insert(element.data());
    // paintElementRow sets the first row only while it is empty, so the one from the previous
    // painting has to go.
    firstRowElement.reset();
    lastRowElement.reset();
    int y = 0;
    // In expanded mode only the children of the expanded element are listed, at depth 1. Otherwise
    // the walk starts at the root, which has no row of its own, so its children are at depth 1 as
    // well.
    if (model->expandedMode()) {
        const QList<SkinElementSPtr> children = model->expandedElement()->children;
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            paintElementRow(painter, *model, *it, y, 1, true, false);
    } else {
        paintElementRow(painter, *model, model->root(), y, 0, true, false);
    }
    if (hasEndZone(*model)) {
        if (dropTarget && dropPosition == DropAtEnd)
            painter.fillRect(QRect(0, y, width(), EndZoneHeight), Qt::black);
        // dragRows compares the pointer with this to tell a drop at the end from one below the
        // last row.
        endZoneTop = y;
        y += EndZoneHeight;
    }
    paintSounds(painter, *model, y);
}

// Paints one row and then its open branch. y comes in as the top of this row and goes out below
// the last row of the branch, which is how the next sibling finds its place. parentsShown and
// parentsLocked carry the state of all the ancestors down.
void SkinTree::paintElementRow(QPainter &painter, const SkinModel2 &model, const SkinElementSPtr &e, int &y, int depth,
                               bool parentsShown, bool parentsLocked)
{
    const bool isRoot = e == model.root();
    if (!firstRowElement && !isRoot)
        firstRowElement = e;
    // Overwritten by each row, so the last one visited remains, whether it was drawn or not.
    lastRowElement = e;
    const int w = width();
    const int h = rowHeight;
    // QRect::bottom is the last line inside, so bottom + 1 is the first one outside. For an area
    // from 100 to 149, a row at 150 is left out, and so is one of height 20 at 80, which ends at
    // 99. Only the drawing is left out; the branch below is still walked.
    if (!isRoot && (y >= m_paintRect.bottom() + 1 || y + h <= m_paintRect.top())) {
        y += h;
    } else if (!isRoot) {
        painter.save();
        const QRect band(BandLeft, y, w - BandLeft, h - 1);
        // A closed branch that hides the active element shows where it is.
        if (!e->guiTreeOpen && SkinModel2::hasAncestor(model.activeElement(), e))
            painter.fillRect(band, Qt::lightGray);
        // Drawn after the grey band, so the colour of an active or selected row covers it.
        const QColor highlight = palette().color(QPalette::Highlight);
        if (e == model.activeElement())
            painter.fillRect(band, highlight);
        else if (m_paintSelection.contains(e.data()))
            painter.fillRect(band, highlight.lighter(SelectedLighter));
        if (e == dropTarget) {
            // drawRect with a thin pen reaches one pixel beyond the width and height it is given.
            // These sizes keep the frame inside the widget and above the separator line at y + h -
            // 1.
            const QRect r(0, y, w - 1, h - 2);
            if (dropPosition == DropInto) {
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            } else if (dropPosition == DropAbove || dropPosition == DropBelow) {
                painter.setPen(QPen(Qt::black, DropLineWidth));
                const int lineY = dropPosition == DropAbove ? r.top() : r.bottom();
                painter.drawLine(r.left(), lineY, r.right(), lineY);
            }
        }
        const QRect iconSquare(4, y + (h - StateIconSize) / 2, StateIconSize, StateIconSize);
        if (e->highlightColor.isValid()) {
            // A band around the icon, not under it.
            QPainterPath path;
            // With the odd-even rule the square, which lies inside both rectangles, counts twice
            // and stays unfilled.
            path.setFillRule(Qt::OddEvenFill);
            path.addRect(QRect(0, y, IconColumn, h - 1));
            path.addRect(iconSquare);
            painter.fillPath(path, e->highlightColor);
        }
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // A lock outranks visibility, and whatever comes from an ancestor is faded. In a locked
        // group each element shows the faded lock, visible or not; in a hidden but unlocked group
        // a visible element shows the faded eye.
        const QPixmap &stateIcon = e->guiLock      ? (parentsLocked ? m_icons.lockedFaded : m_icons.locked)
                                   : parentsLocked ? m_icons.lockedFaded
                                   : parentsShown  ? (e->guiVisible ? m_icons.visible : m_icons.hidden)
                                                   : (e->guiVisible ? m_icons.visibleFaded : m_icons.hiddenFaded);
        painter.drawPixmap(iconSquare, stateIcon);
        painter.setPen(lineColour);
        painter.drawLine(IconColumn, y, IconColumn, y + h - 1);
        if (!e->children.isEmpty()) {
            const QPixmap &triangle = e->guiTreeOpen ? m_icons.triangleOpen : m_icons.triangleClosed;
            // The pixmap's height is in device pixels; divided by the ratio it is in the units of
            // the row height.
            const double triangleHeight = m_icons.triangleOpen.height() / m_icons.triangleOpen.devicePixelRatio();
            painter.drawPixmap(
                QRect(Indent * depth + TriangleLeft, int(y + (h - triangleHeight) * 0.5), TriangleSize, TriangleSize),
                triangle);
        }
        paintElementPicture(painter, e, Indent * depth + PictureLeft, y);

        const int x = Indent * depth + PictureLeft + iconSize + TextGap;
        painter.setPen(palette().color(QPalette::ButtonText));
        const bool warned = model.elementWarnings.contains(e);
        const int warningSpace = warned ? warningIconSize + WarningGap : 0;
        const RowTexts texts = rowTexts(e, depth, warned);
        // Zero when rowTexts has dropped the position, and then nothing is drawn for it.
        const int p = painter.fontMetrics().horizontalAdvance(texts.position);
        painter.drawText(QRect(x, y, w - x - rightMargin, h), Qt::AlignVCenter, texts.id);
        // Aligned to the right, moved left by the space of the warning sign if there is one.
        painter.drawText(QRect(w - warningSpace - p - rightMargin, y, p, h), Qt::AlignVCenter, texts.position);
        if (warned) {
            const qreal ratio = m_icons.warning.devicePixelRatio();
            // The sign ends at rightMargin from the edge; showToolTip tests the same strip to tell
            // whether the pointer is over it.
            painter.drawPixmap(QPointF(w - rightMargin - m_icons.warning.width() / ratio,
                                       y + (h - m_icons.warning.height() / ratio) * 0.5),
                               m_icons.warning);
        }
        // Moved on before the separator is drawn, so y - 1 is the last line of this row.
        y += h;
        painter.setPen(lineColour);
        painter.drawLine(0, y - 1, w, y - 1);
        painter.restore();
    }
    // The root's children are always listed, even if its own flag says closed, since it has no row
    // on which it could be opened again.
    if (e->guiTreeOpen || isRoot) {
        for (auto it = e->children.crbegin(); it != e->children.crend(); ++it)
            paintElementRow(painter, model, *it, y, depth + 1, parentsShown && e->guiVisible,
                            parentsLocked || e->guiLock);
    }
}

// Buttons, images and SVG elements show their own picture, the others the icon of their kind. An
// image or button without any picture leaves the place empty.
void SkinTree::paintElementPicture(QPainter &painter, const SkinElementSPtr &e, int x, int y)
{
    const int h = rowHeight;
    const QSize square(iconSize, iconSize);
    const auto drawImage = [&](const QImage &image) {
        if (image.isNull())
            return;
        const QPixmap pixmap = hiDpiPixmapFromImage(this, image, square);
        // Centred by the real height of the pixmap, as a wide picture is lower than the square.
        painter.drawPixmap(QPointF(x, y + (h - pixmap.height() / pixmap.devicePixelRatio()) * 0.5), pixmap);
    };
    const auto drawFixed = [&](const QPixmap &pixmap) {
        painter.drawPixmap(QRect(x, y + (h - iconSize) / 2, iconSize, iconSize), pixmap);
    };
    // Asked before the image, because a button would pass that test too and then show only its
    // record 0.
    if (const auto *button = dynamic_cast<const SkinElementButton *>(e.data())) {
        drawImage(firstImage({recordImage(*button, 0), recordImage(*button, 1), recordImage(*button, 2)}));
    } else if (const auto *image = dynamic_cast<const SkinElementImage *>(e.data())) {
        drawImage(recordImage(*image, 0));
    } else if (auto *svg = dynamic_cast<SkinElementSvg *>(e.data())) {
        // Rendered when first needed, so painting may fill the element's pictures; that is why
        // this cast is not const.
        if (svg->normalImage.isNull())
            svg->renderImages();
        if (svg->normalImage.isNull()) {
            drawFixed(hiDpiPixmap(this, QStringLiteral(":/images/skin_svg.png"), square));
            // Without a normal picture the general SVG icon is drawn, and the over or active
            // picture, if there is one, goes on top of it.
            drawImage(firstImage({svg->overImage, svg->activeImage}));
        } else {
            drawImage(svg->normalImage);
        }
    } else {
        drawFixed(elementTypeIcon(e, iconSize));
    }
}

// Draws a heading and, when open, one row per sound, each rowHeight high. mouseDoubleClickEvent
// counts on this even spacing when it places the editor over a sound. Without sounds there is no
// heading either.
void SkinTree::paintSounds(QPainter &painter, const SkinModel2 &model, int &y)
{
    if (model.sounds.isEmpty())
        return;
    constexpr int SoundsTriangleLeft = 27;
    constexpr int SoundsPictureLeft = 42;
    constexpr int SoundsTitleWidth = 200;
    constexpr int SoundPictureLeft = 57;
    // After the icon. mouseDoubleClickEvent uses the same 61 to find the ID.
    constexpr int SoundTextLeft = 61;
    constexpr int SoundTextRightSpace = 89;
    constexpr int SoundIdRightSpace = 94;
    const int w = width();
    const int h = rowHeight;
    painter.setPen(lineColour);
    painter.drawLine(IconColumn, y, IconColumn, y + h - 1);
    if (hasEndZone(model))
        painter.drawLine(0, y + 1, w, y + 1);
    const double triangleHeight = m_icons.triangleOpen.height() / m_icons.triangleOpen.devicePixelRatio();
    painter.drawPixmap(QRect(SoundsTriangleLeft, int(y + (h - triangleHeight) * 0.5), TriangleSize, TriangleSize),
                       soundsOpen ? m_icons.triangleOpen : m_icons.triangleClosed);
    const QSize square(iconSize, iconSize);
    painter.drawPixmap(QRect(SoundsPictureLeft, y + (h - iconSize) / 2, iconSize, iconSize),
                       hiDpiPixmap(this, QStringLiteral(":/images/element_container.png"), square));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(iconSize + 46, y, SoundsTitleWidth, h), Qt::AlignVCenter, tr("Sounds"));
    y += h;
    painter.setPen(lineColour);
    painter.drawLine(0, y - 1, w, y - 1);
    if (!soundsOpen)
        return;
    const QPixmap soundPicture = hiDpiPixmap(this, QStringLiteral(":/images/skin_sound.png"), square);
    for (const SkinSoundSPtr &sound : model.sounds) {
        painter.setPen(lineColour);
        painter.drawLine(IconColumn, y, IconColumn, y + h - 1);
        if (sound == selectedSound) {
            painter.setBrush(SelectedSoundColor);
            // Starts one pixel higher so that the frame falls on the separator lines above and
            // below the row.
            painter.drawRect(QRect(IconColumn, y - 1, w - IconColumn, h));
            // This painter state is not saved per row, so the brush has to be put back by hand.
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawPixmap(QRect(SoundPictureLeft, y + (h - iconSize) / 2, iconSize, iconSize), soundPicture);
        const QString level = soundLevelText(*sound);
        QString id = sound->id();
        // Only the ID is shortened and the level stays whole. With a width of 300 and a level text
        // of 80, the ID gets 300 - 80 - 94 = 126 pixels.
        elideText(id, w - painter.fontMetrics().horizontalAdvance(level) - SoundIdRightSpace, &painter);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(iconSize + SoundTextLeft, y, w - SoundTextRightSpace, h), Qt::AlignVCenter, id + level);
        y += h;
        painter.setPen(lineColour);
        painter.drawLine(0, y - 1, w, y - 1);
    }
}

bool SkinTree::event(QEvent *event)
{
    // The result of showToolTip is not used: the event goes on to QWidget either way.
    if (event->type() == QEvent::ToolTip)
        showToolTip(*static_cast<QHelpEvent *>(event));
    return QWidget::event(event);
}

// Over the warning sign the tip explains the warnings; elsewhere on the row it gives the ID, if
// the row shows it cut, and the notes. Returns whether a tip is shown; in the other cases one
// still open from another row is hidden.
bool SkinTree::showToolTip(const QHelpEvent &help)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const SkinElementSPtr e = model ? elementAt(help.pos().x(), help.pos().y()) : SkinElementSPtr();
    if (!e) {
        QToolTip::hideText();
        return false;
    }
    // An element without warnings gives an empty list here, and no entry is added to the map.
    const QList<int> warnings = model->elementWarnings.value(e);
    if (!warnings.isEmpty() && help.pos().x() > width() - rightMargin - warningIconSize) {
        QStringList texts;
        for (int code : warnings)
            texts << skinElementWarningTexts.value(code);
        WzRichTextGuard::showToolTip(help.globalPos(), texts.join(QLatin1Char('\n')), this);
        return true;
    }
    QStringList texts;
    // Lays the row out again as the painting does and compares: a different text means the ID was
    // cut. An ID shown whole is not repeated in the tip.
    if (rowTexts(e, e->treeDepth + 1, !warnings.isEmpty()).id != e->id())
        texts << e->id();
    if (!e->notes.isEmpty())
        texts << e->notes;
    if (texts.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    WzRichTextGuard::showToolTip(help.globalPos(), texts.join(QLatin1Char('\n')), this);
    return true;
}
