// The rectangle family on the canvas: background and border with per-side widths and
// colours and per-corner radii, and the text, seekbar and scroll area kinds built on it.

#include "base/wzrichtext.h"
#include "project/wzproject.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementtext.h"
#include "skineditor/canvas/skinelementpainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Both enums run clockwise, so side number n goes from corner n to corner n + 1, with Left ending
// at TopLeft again. The arrays in RectangleFrame, the insets in drawText and the loops from Top to
// Left depend on this order.
enum Side { Top, Right, Bottom, Left };
enum Corner { TopLeft, TopRight, BottomRight, BottomLeft };

// Font weights by the index of the skin's weight keys "normal", "bold", "bolder",
// "lighter", "100" … "900"; "inherit" (the last) keeps the default.
constexpr int FontWeightInherit = 13;
// The skin's keys collapse to four weights: "300" has index 6 and gives 400, "600" has index 9 and
// gives 700. The table has 13 entries, so an index must be checked against FontWeightInherit
// before it is used here.
constexpr int FontWeights[] = {400, 700, 900, 100, 100, 100, 400, 400, 400, 700, 700, 900, 900};
constexpr int DefaultFontPixelSize = 14;
const QString MarkdownHeader = QStringLiteral("<!-- /");
const QString CommentEnd = QStringLiteral("-->");

constexpr double PlaybackShare = 0.2; // of the bar the seekbar shows as played
const QColor ScrollAreaDefaultBackground(240, 240, 240);
const QColor ContentLineColor(150, 150, 150, 150);
// Limits the picture a scroll area draws its content into; at four bytes a pixel this is about 64
// MB.
constexpr qreal MaxContentPixels = 16e6;

// What the frame drawing needs of a rectangle-family element, in canvas coordinates.
struct RectangleFrame
{
    QRect outer; // the element's rectangle, borders included
    // Width and height without the borders, unlike outer; splitFramePaths adds the half borders
    // back to reach the centre line.
    float pixelWidth = 0;
    float pixelHeight = 0;
    bool split = false;
    std::array<int, 4> widths{};  // by Side
    std::array<QColor, 4> colors; // by Side
    std::array<int, 4> radii{};   // by Corner, not limited
    int radius = 0;
    int borderWidth = 0;
    QColor borderColor;
};

// Gathers the border values once, so that drawRectangleFrame and drawText work from the same
// numbers. The per-side and per-corner arrays are filled even when nothing is split; then their
// entries repeat the common value.
RectangleFrame frameOf(const SkinElementAbstractRectangle &element, QPoint offset)
{
    RectangleFrame frame;
    frame.outer = element.rect().translated(offset);
    frame.pixelWidth = element.width();
    frame.pixelHeight = element.height();
    frame.widths = {element.borderTopWidth(), element.borderRightWidth(), element.borderBottomWidth(),
                    element.borderLeftWidth()};
    const QList<QColor> sideColors = element.borderColorSplitValues();
    // value() gives an invalid colour instead of reading past the end when the list has fewer than
    // four entries.
    for (int side = Top; side <= Left; ++side)
        frame.colors[side] = element.splitBorderColor ? sideColors.value(side) : element.borderColor;
    frame.borderWidth = element.borderWidth();
    frame.borderColor = element.borderColor;
    bool splitRadius = false;
    // Only SkinElementRectangle and types derived from it supply radii here; for others they stay
    // 0 and the corners are square.
    if (const auto *rectangle = dynamic_cast<const SkinElementRectangle *>(&element)) {
        frame.radius = rectangle->borderRadius;
        splitRadius = rectangle->splitBorderRadius;
        for (int corner = TopLeft; corner <= BottomLeft; ++corner)
            frame.radii[corner] =
                splitRadius ? rectangle->borderRadiusSplitValues.value(corner) : rectangle->borderRadius;
    }
    // One split property is enough to need the path drawing, because drawRect and drawRoundedRect
    // take a single pen and a single radius.
    frame.split = element.splitBorderWidth || element.splitBorderColor || splitRadius;
    return frame;
}

// The closed outline and the four side strokes of a split frame, along the border's
// centre line, each side with the arc of the corner after it.
struct SplitFramePaths
{
    QPainterPath outline;
    std::array<QPainterPath, 4> sides;
};

// Walks clockwise from the end of the top left arc, with one moving point shared by the outline
// and the four sides, so a side starts exactly where the one before it ended.
SplitFramePaths splitFramePaths(const RectangleFrame &frame)
{
    // No radius may exceed half the shorter side, and negative ones become 0. In a rectangle of 60
    // by 20 a radius of 50 is cut to 10.
    const int limit = std::min(frame.outer.width() / 2, frame.outer.height() / 2);
    std::array<qreal, 4> r{};
    for (int corner = TopLeft; corner <= BottomLeft; ++corner)
        r[corner] = std::max(0, std::min(frame.radii[corner], limit));
    const auto &w = frame.widths;
    // These are integer halves: a border of 5 gives 2, not 2.5.
    const qreal halfTop = w[Top] / 2;
    const qreal halfRight = w[Right] / 2;
    const qreal halfBottom = w[Bottom] / 2;
    const qreal halfLeft = w[Left] / 2;
    const qreal pw = frame.pixelWidth;
    const qreal ph = frame.pixelHeight;

    SplitFramePaths paths;
    // The start lies on the centre line of the top border, just after the top left arc, so the
    // last side's arc leads back to it.
    QPointF point(frame.outer.left() + halfLeft + r[TopLeft], frame.outer.top() + halfTop);
    paths.outline.moveTo(point);
    // Each side: a straight run, then the corner's quarter circle clockwise.
    const auto side = [&](Side which, QPointF run, qreal cornerRadius, QPointF squareCorner, qreal startAngle) {
        // The side's own path begins afresh at the shared point, while the outline simply
        // continues, which keeps it one closed shape that can be filled.
        QPainterPath &path = paths.sides[which];
        path.moveTo(point);
        point += run;
        path.lineTo(point);
        paths.outline.lineTo(point);
        if (cornerRadius > 0) {
            // squareCorner leads from the start of the arc to the top left of the circle's
            // bounding square, in units of the radius. For the top side with radius 10 and the
            // point at (88, 2), the square starts at (78, 2) and is 20 wide; the arc ends at (98,
            // 12). Qt counts angles counterclockwise from three o'clock, so -90 turns clockwise.
            const QRectF square(point + squareCorner * cornerRadius, QSizeF(2 * cornerRadius, 2 * cornerRadius));
            path.arcTo(square, startAngle, -90);
            paths.outline.arcTo(square, startAngle, -90);
            point = path.currentPosition();
        }
    };
    // The run spans the centre line less both radii. With a content width of 92, side borders of 4
    // and no radii, it starts at x = 2, is 92 + 2 + 2 = 96 long and ends at 98, the middle of the
    // right border.
    side(Top, {pw - r[TopLeft] - r[TopRight] + halfLeft + halfRight, 0}, r[TopRight], {-1, 0}, 90);
    side(Right, {0, ph - r[TopRight] - r[BottomRight] + halfTop + halfBottom}, r[BottomRight], {-2, -1}, 0);
    side(Bottom, {-(pw - r[BottomRight] - r[BottomLeft] + halfRight + halfLeft), 0}, r[BottomLeft], {-1, -2}, 270);
    side(Left, {0, -(ph - r[TopLeft] - r[BottomLeft] + halfBottom + halfTop)}, r[TopLeft], {0, -1}, 180);
    paths.outline.closeSubpath();
    return paths;
}

} // namespace

// Fills with whatever brush the caller has set and leaves the painter's pen, and for a split frame
// also its brush, changed. Callers that draw more afterwards must set their own.
void SkinElementPainter::drawRectangleFrame(QPainter *painter, const SkinElementAbstractRectangle &element,
                                            QPoint offset) const
{
    const RectangleFrame frame = frameOf(element, offset);
    const QRect &outer = frame.outer;
    if (!frame.split) {
        const int b = frame.borderWidth;
        QPen pen(frame.borderColor, b);
        pen.setJoinStyle(Qt::MiterJoin);
        // Qt draws a pen of width 0 as a hairline, so a missing border needs the style without a
        // pen.
        if (b == 0)
            pen.setStyle(Qt::NoPen);
        painter->setPen(pen);
        // The pen straddles the line, so the rectangle moves in by half the border. With an outer
        // width of 100 and a border of 4 it starts at 2 and is 95 wide; the stroke then covers 0
        // to 99 and stays inside.
        const QRect inset(outer.x() + b / 2, outer.y() + b / 2, outer.width() - b - 1, outer.height() - b - 1);
        if (frame.radius < 1) {
            painter->drawRect(inset);
        } else {
            const int radius = std::min({frame.radius, outer.width() / 2, outer.height() / 2});
            painter->drawRoundedRect(inset, radius, radius, Qt::AbsoluteSize);
        }
        return;
    }
    // The fill comes first and without a pen, so that the borders lie over its edge. The brush is
    // then cleared because Qt would fill the open side paths as if they were closed.
    const SplitFramePaths paths = splitFramePaths(frame);
    painter->setPen(Qt::NoPen);
    painter->drawPath(paths.outline);
    painter->setBrush(Qt::NoBrush);
    for (int side = Top; side <= Left; ++side) {
        // A side without width has no stroke (a pen of width 0 would still draw a hairline).
        if (frame.widths[side] < 1)
            continue;
        // The pen's default square cap lengthens a stroke by half its width, which fills the
        // square corners between neighbouring sides. Where strokes overlap, the later side wins.
        QPen pen(frame.colors[side], frame.widths[side]);
        painter->setPen(pen);
        painter->drawPath(paths.sides[side]);
    }
}

// A disabled background means no brush at all, so what lies beneath the element stays visible
// inside the border.
void SkinElementPainter::drawRectangle(QPainter *painter, const SkinElementAbstractRectangle &element,
                                       QPoint offset) const
{
    painter->setBrush(element.backgroundEnabled ? QBrush(element.backgroundColor) : QBrush(Qt::NoBrush));
    drawRectangleFrame(painter, element, offset);
}

void SkinElementPainter::drawText(QPainter *painter, const SkinElementText &element, QPoint offset) const
{
    drawRectangle(painter, element, offset);

    QFont font;
    font.setStyleHint(QFont::SansSerif);
    if (element.defaultFont) {
        font.setPixelSize(DefaultFontPixelSize);
    } else {
        // Qt refuses pixel sizes of 0 or less, so the smallest size is 1. An "inherit" or unknown
        // weight leaves the font's own weight alone.
        font.setPixelSize(std::max(1, element.fontSize));
        if (element.fontWeight >= 0 && element.fontWeight < FontWeightInherit)
            font.setWeight(QFont::Weight(FontWeights[element.fontWeight]));
    }
    const Qt::BGMode backgroundMode = painter->backgroundMode();
    painter->setBackgroundMode(Qt::TransparentMode);

    // Insets: the border, or half the corner radius where that is more, then the padding.
    const RectangleFrame frame = frameOf(element, offset);
    const auto &w = frame.widths;
    const auto &r = frame.radii;
    std::array<int, 4> insets{};
    // Without split values, a radius of 30, a border of 4 and a padding of 5 give an inset of 15 +
    // 5 = 20. With split values a side looks at both corners it touches: radii of 20 and 8 and a
    // top border of 6 give 10 before padding.
    if (!element.splitBorderRadius && !element.splitBorderWidth) {
        insets.fill(std::max(element.borderRadius / 2, element.borderWidth()));
    } else {
        insets[Top] = std::max({r[TopLeft] / 2, r[TopRight] / 2, w[Top]});
        insets[Right] = std::max({r[TopRight] / 2, r[BottomRight] / 2, w[Right]});
        insets[Bottom] = std::max({r[BottomRight] / 2, r[BottomLeft] / 2, w[Bottom]});
        insets[Left] = std::max({r[BottomLeft] / 2, r[TopLeft] / 2, w[Left]});
    }
    for (int side = Top; side <= Left; ++side)
        insets[side] += element.splitPadding ? element.paddingSplitValues.value(side) : element.padding;
    const QRect area = frame.outer.adjusted(insets[Left], insets[Top], -insets[Right], -insets[Bottom]);

    // Loads nothing the text names: a received skin's text is drawn, never a file it points at.
    WzRichText::Document document;
    const QString text = element.text();
    // Text that begins with this header is Markdown behind an HTML comment. What follows the
    // comment's end is converted; if the comment is never closed, the document is empty.
    if (text.startsWith(MarkdownHeader)) {
        const qsizetype end = text.indexOf(CommentEnd);
        document.setInertHtml(markdownToHtml(end < 0 ? QString() : text.mid(end + CommentEnd.size())));
    } else {
        document.setPlainText(text);
    }
    document.setTextWidth(area.width());
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    static constexpr Qt::Alignment Alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    QTextOption option;
    // An alignment outside the table keeps QTextOption's default instead of reading past the
    // array.
    if (element.textAlign >= 0 && element.textAlign < int(std::size(Alignments)))
        option.setAlignment(Alignments[element.textAlign]);
    option.setWrapMode(element.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    // The canvas shows the text colour without its transparency.
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(QBrush(QColor(element.textColor.name())));
    // Merging sets the foreground alone, so bold type, sizes and other formats that came from
    // Markdown survive.
    cursor.mergeCharFormat(format);

    enum VerticalAlign { AlignTop, AlignMiddle, AlignBottom };
    int shift = 0;
    // The height is only right once width, font, margin and wrapping are set, as they decide the
    // line breaks.
    const double documentHeight = document.size().height();
    // Text taller than the area starts at its top whatever the alignment. Otherwise an area of 100
    // with text of 40.5 shifts by 29 for the middle and by 59 for the bottom.
    if (element.textAlignVert != AlignTop && documentHeight < area.height()) {
        shift = element.textAlignVert == AlignMiddle ? int((area.height() - documentHeight) / 2)
                                                     : int(area.height() - documentHeight);
    }
    if (area.height() >= 1) {
        // The translation is undone by hand with the same integers, as the painter's state is not
        // saved here.
        painter->translate(area.x(), area.y() + shift);
        document.drawContents(painter, QRectF(0, 0, area.width(), area.height()));
        painter->translate(-area.x(), -(area.y() + shift));
    }
    painter->setBackgroundMode(backgroundMode);
}

void SkinElementPainter::drawSeekbar(QPainter *painter, const SkinElementSeekbar &element, QPoint offset) const
{
    drawRectangle(painter, element, offset);
    const QRect outer = element.rect().translated(offset);
    const int left = element.borderLeftWidth();
    const int top = element.borderTopWidth();
    const QRect inner(outer.x() + left / 2, outer.y() + top / 2, outer.width() - element.borderRightWidth() - 1,
                      outer.height() - element.borderBottomWidth() - 1);
    const bool rounded = element.borderRadius >= 1;
    // The inner radius is what remains of the outer one inside the border; it also serves below as
    // the overlap of the two progress bars.
    const int l = rounded ? element.borderRadius - element.borderWidth() : 0;

    painter->setPen(Qt::NoPen);
    QRect played = inner;
    played.setWidth(int(inner.width() * PlaybackShare + l));
    played.setHeight(inner.height() - element.verticalBorderWidth() / 2);
    // Together with the halves already in inner this shifts by the full border: a left border of 3
    // gives 3 / 2 = 1 there and 2 here.
    played.translate(int(std::ceil(left * 0.5)), int(std::ceil(top * 0.5)));
    painter->setBrush(element.playbackProgressColor);
    if (rounded)
        painter->drawRoundedRect(played, l, l);
    else
        painter->drawRect(played);

    QRect loaded = played;
    // With an inner width of 200 and l = 8, the played bar is 48 wide. The loaded bar is 40 wide
    // and starts 40 further right, so it covers the rounded right end of the played one and leaves
    // a straight seam at 20 percent.
    loaded.setWidth(played.width() - l);
    loaded.translate(loaded.width(), 0);
    painter->setBrush(element.downloadProgressColor);
    painter->drawRect(loaded);

    if (element.playheadEnabled) {
        // The playhead is at least as tall as the bar: a height of 10 and a vertical border of 4
        // give 13, even if playheadSize is 8.
        const int d = std::max(element.verticalBorderWidth() + int(element.height()) - 1, element.playheadSize);
        painter->setBrush(element.playheadColor);
        painter->drawEllipse(int(left + outer.x() + outer.width() * PlaybackShare - d / 2),
                             int(outer.y() + outer.height() * 0.5 - d * 0.5), d, d);
    }
}

void SkinElementPainter::drawScrollArea(QPainter *painter, const SkinElementScrollarea &element, bool drawFrames,
                                        QPoint offset, float opacity)
{
    const QColor background = element.backgroundEnabled ? element.backgroundColor : ScrollAreaDefaultBackground;
    const int left = element.borderLeftWidth();
    const int top = element.borderTopWidth();
    const int width = int(element.width());
    const int height = int(element.height());
    const QRect viewport(int(element.canvasX() + float(left + offset.x() - 1)),
                         int(element.canvasY() + float(top + offset.y() - 1)), width, height);
    painter->fillRect(viewport, background);

    // An empty viewport would divide by zero below and has no content to show; its frame is still
    // drawn.
    if (width > 0 && height > 0) {
        // The content is drawn into a picture of the viewport's size, which clips it; the
        // picture has the canvas's resolution, so zoomed content stays sharp, within a
        // bound on its memory.
        const qreal largest = std::sqrt(MaxContentPixels / (qreal(width) * height));
        // A viewport of 2000 by 1000 allows a resolution of about 2.83. At a pixel ratio of 2 and
        // a zoom of 4, the wanted 8 is therefore cut to 2.83.
        const qreal resolution = std::min(devicePixelRatio() * m_view.zoom, largest);
        QPixmap content(std::max(1, int(std::ceil(width * resolution))),
                        std::max(1, int(std::ceil(height * resolution))));
        // With this ratio the content painter works in unscaled viewport coordinates, whatever the
        // picture's real pixel size.
        content.setDevicePixelRatio(resolution);
        content.fill(background);
        QPainter contentPainter(&content);
        contentPainter.setRenderHints(painter->renderHints());
        // The old value is kept and put back because scroll areas can be nested: after an inner
        // one is done, the outer one is still drawing its content.
        const bool outerContent = m_drawingScrollAreaContent;
        m_drawingScrollAreaContent = true;
        // Cancels the area's own canvas position and border, so a child 10 pixels inside the
        // viewport lands at x = 10 in the picture. The caller's offset is left out, as it applies
        // only when the picture is placed.
        const QPoint contentOffset(int(-element.canvasX() - float(left)), int(-element.canvasY() - float(top)));
        for (const SkinElementSPtr &child : std::as_const(element.children))
            drawElement(&contentPainter, child, drawFrames, contentOffset, opacity, false);
        m_drawingScrollAreaContent = outerContent;

        // Where the content ends, and the scroll bars.
        const float contentWidth = element.calculatedInnerWidth();
        const float contentHeight = element.calculatedInnerHeight();
        contentPainter.setBrush(Qt::NoBrush);
        contentPainter.setPen(QPen(QBrush(ContentLineColor), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        const qreal lineX = contentWidth - float(element.borderRightWidth());
        const qreal lineY = contentHeight - float(element.borderBottomWidth());
        contentPainter.drawLine(QLineF(lineX, 0, lineX, lineY));
        contentPainter.drawLine(QLineF(0, lineY, lineX, lineY));

        enum ScrollbarMode { ScrollbarNo, ScrollbarYes, ScrollbarAuto };
        const auto shown = [](int mode, float extent, float view) {
            // In automatic mode a bar needs content larger than the view; equal sizes show none.
            return mode == ScrollbarYes || (mode == ScrollbarAuto && extent > view);
        };
        const bool horizontal = shown(element.horScrollbar, contentWidth, element.width());
        const bool vertical = shown(element.vertScrollbar, contentHeight, element.height());
        const int s = element.scrollbarsWidth;
        contentPainter.setPen(Qt::NoPen);
        if (horizontal) {
            contentPainter.fillRect(QRect(0, height - s, width, s), element.scrollbarBackground);
            // The handle is a fixed third at the start of the bar, a symbol and not a measure of
            // the content.
            contentPainter.fillRect(QRect(0, height - s, width / 3, s), element.scrollbarForeground);
        }
        if (vertical) {
            contentPainter.fillRect(QRect(width - s, 0, s, height), element.scrollbarBackground);
            contentPainter.fillRect(QRect(width - s, 0, s, height / 3), element.scrollbarForeground);
        }
        // Painted after both bars, because each of them runs through to the shared corner.
        if (horizontal && vertical)
            contentPainter.fillRect(QRect(width - s, height - s, s, s), element.scrollbarsCorner);
        // The painter must finish before its pixmap is used as a source.
        contentPainter.end();
        painter->drawPixmap(viewport, content);
    }
    // Without this a leftover brush would make the frame fill over the content just drawn.
    painter->setBrush(Qt::NoBrush);
    drawRectangleFrame(painter, element, offset);
}
