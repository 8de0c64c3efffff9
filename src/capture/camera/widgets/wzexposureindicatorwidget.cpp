/*
 * Paints a small exposure meter: setValue stores the value and requests a repaint, and paintEvent
 * draws everything anew from that one number. The base line, the marks and the figures come first,
 * then the marker with its dotted line from the centre. The fixed size of 140 by 25 pixels
 * matters, because many coordinates are plain pixel numbers.
 */
#include "capture/camera/widgets/wzexposureindicatorwidget.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The scale: 13 marks a third of an EV apart, from -2 to +2, inset by 10 pixels.
constexpr int kInset = 10;
constexpr int kMarks = 13;
constexpr int kCentreMark = 6;
constexpr int kMarksPerEv = 3;
constexpr float kScaleEnd = 2.0f;
constexpr int kLineY = 15;
constexpr int kMarkerLineY = 20;
constexpr int kNumberBox = 8;

// The fill is black whatever the palette, while the outline takes the painter's current pen, so
// callers draw the triangle before they switch to the dotted pen.
void drawTriangle(QPainter &painter, const QPointF &a, const QPointF &b, const QPointF &c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    painter.fillPath(path, Qt::black);
    painter.drawPath(path);
}

} // namespace

WzExposureIndicatorWidget::WzExposureIndicatorWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
}

void WzExposureIndicatorWidget::setValue(float ev)
{
    m_value = ev;
    update();
}

void WzExposureIndicatorWidget::paintEvent(QPaintEvent *)
{
    const int w = width();
    const QColor colour = palette().color(QPalette::WindowText);
    const QPen thin(colour, 1, Qt::SolidLine);
    const QPen thick(colour, 2, Qt::SolidLine);
    const QPen dotted(colour, 2, Qt::DotLine);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(thin);
    painter.drawEllipse(QRect(w / 2 - 3, 12, 5, 5));
    painter.setPen(thick);
    painter.drawLine(kInset, kLineY, w / 2 - 3, kLineY);
    painter.drawLine(w / 2 + 3, kLineY, w - kInset, kLineY);
    painter.drawLine(kInset, 11, kInset, kLineY);
    painter.drawLine(w - kInset, 11, w - kInset, kLineY);

    // Whole pixels per mark: (140 - 20) / 12 = 10, so the last mark falls on 130, exactly at the
    // line's right end. A width that does not divide evenly would leave the marks short of it.
    const int a = (w - 2 * kInset) / (kMarks - 1);
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(thin);
    const char *const numbers[] = {"2", "1", "0", "1", "2"};
    for (int j = 0; j < kMarks; ++j) {
        const int x = kInset + j * a;
        // The centre mark is left out, as the circle is there. Marks 0, 3, 6, 9 and 12 carry a
        // figure: mark 9 sits at x 100 and shows numbers[3], which is 1.
        if (j != kCentreMark)
            painter.drawLine(x, j % kMarksPerEv == 0 ? 11 : 13, x, kLineY);
        if (j % kMarksPerEv == 0)
            painter.drawText(QRect(x - 4, 1, kNumberBox, kNumberBox), Qt::AlignCenter,
                             QString::fromLatin1(numbers[j / kMarksPerEv]));
    }
    painter.drawText(QRect(0, 1, kNumberBox, kNumberBox), Qt::AlignCenter, QStringLiteral("-"));
    painter.drawText(QRect(w - kNumberBox, 1, kNumberBox, kNumberBox), Qt::AlignCenter, QStringLiteral("+"));

    const float v = m_value;
    painter.setPen(thin);
    if (v < -kScaleEnd) {
        drawTriangle(painter, QPointF(4, 21), QPointF(7, 17), QPointF(7, 24));
        painter.setPen(dotted);
        painter.drawLine(w / 2, kMarkerLineY, 7, kMarkerLineY);
    } else if (v > kScaleEnd) {
        drawTriangle(painter, QPointF(w - 4, 21), QPointF(w - 7, 17), QPointF(w - 7, 24));
        painter.setPen(dotted);
        painter.drawLine(w / 2, kMarkerLineY, w - 7, kMarkerLineY);
    } else {
        // Offset of the marker from the left inset: +1 EV gives (1 + 2) * 3 * 10 = 90, and the 10
        // added below puts the tip at x 100, on the mark for 1.
        const int c = int(std::lround((v + kScaleEnd) * kMarksPerEv * a));
        // Values that round to 0.00 count as centred.
        const bool centred = std::floor(v * 100.0f) == 0.0f;
        if (centred) {
            drawTriangle(painter, QPointF(c + 10, 17), QPointF(c + 13, 22), QPointF(c + 7, 22));
        } else if (v < 0) {
            drawTriangle(painter, QPointF(c + 10, 21), QPointF(c + 13, 17), QPointF(c + 13, 24));
            painter.setPen(dotted);
            painter.drawLine(w / 2, kMarkerLineY, c + 13, kMarkerLineY);
        } else {
            drawTriangle(painter, QPointF(c + 10, 21), QPointF(c + 7, 17), QPointF(c + 7, 24));
            painter.setPen(dotted);
            painter.drawLine(w / 2, kMarkerLineY, c + 7, kMarkerLineY);
        }
    }
}
