/*
 * Draws a ring of bars and moves the leading one a step per timer tick. start shows the widget and
 * runs the timer, rotate advances m_currentCounter and asks for a repaint, and paintEvent colours
 * each bar by its distance behind that counter. Setters that affect geometry recompute the fixed
 * size; those for speed and bar count recompute the interval.
 */
#include "widgets/controls/waitingspinnerwidget.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

WaitingSpinnerWidget::WaitingSpinnerWidget(QWidget *parent, bool centerOnParent, bool disableParentWhenSpinning)
    : QWidget(parent)
    , m_centerOnParent(centerOnParent)
    , m_disableParentWhenSpinning(disableParentWhenSpinning)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &WaitingSpinnerWidget::rotate);
    updateSize();
    updateTimer();
    // Hidden explicitly, since a child widget would otherwise appear together with its parent.
    hide();
}

void WaitingSpinnerWidget::setColor(const QColor &color)
{
    // No repaint is asked for here; while spinning, the next tick shows the new colour.
    m_color = color;
}

void WaitingSpinnerWidget::setRoundness(double roundness)
{
    m_roundness = std::clamp(roundness, 0.0, 100.0);
}

void WaitingSpinnerWidget::setMinimumTrailOpacity(double percent)
{
    // Stored as given; lineColor limits the resulting opacity to 0..1.
    m_minimumTrailOpacity = percent;
}

void WaitingSpinnerWidget::setTrailFadePercentage(double percent)
{
    m_trailFadePercentage = percent;
}

void WaitingSpinnerWidget::setRevolutionsPerSecond(double revolutions)
{
    m_revolutionsPerSecond = revolutions;
    updateTimer();
}

void WaitingSpinnerWidget::setNumberOfLines(int lines)
{
    m_numberOfLines = lines;
    // Going back to 0 keeps the counter inside the new, perhaps smaller, number of bars.
    m_currentCounter = 0;
    updateTimer();
}

void WaitingSpinnerWidget::setLineLength(int length)
{
    m_lineLength = length;
    updateSize();
}

void WaitingSpinnerWidget::setLineWidth(int width)
{
    m_lineWidth = width;
    updateSize();
}

void WaitingSpinnerWidget::setInnerRadius(int radius)
{
    m_innerRadius = radius;
    updateSize();
}

int WaitingSpinnerWidget::timerInterval() const
{
    return m_timer->interval();
}

void WaitingSpinnerWidget::updateSize()
{
    // Room for one spoke on either side of the centre: the defaults give 2 * (10 + 10), a square
    // of 40 pixels.
    const int size = 2 * (m_innerRadius + m_lineLength);
    setFixedSize(size, size);
}

void WaitingSpinnerWidget::updateTimer()
{
    // A revolution takes one tick per bar: 20 bars at about 1.57 revolutions make 31.4 ticks a
    // second, cut to an interval of 31 ms.
    const double ticksPerSecond = m_numberOfLines * m_revolutionsPerSecond;
    // No bars or no speed: keep the last usable interval instead of dividing by zero.
    if (ticksPerSecond > 0)
        m_timer->setInterval(int(1000 / ticksPerSecond));
}

void WaitingSpinnerWidget::updatePosition()
{
    QWidget *parent = parentWidget();
    if (parent && m_centerOnParent)
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
}

void WaitingSpinnerWidget::rotate()
{
    ++m_currentCounter;
    if (m_currentCounter >= m_numberOfLines)
        m_currentCounter = 0;
    update();
}

void WaitingSpinnerWidget::start()
{
    updatePosition();
    m_isSpinning = true;
    show();
    if (parentWidget() && m_disableParentWhenSpinning)
        parentWidget()->setEnabled(false);
    // A repeated start leaves the running timer and the leading bar alone, so the animation does
    // not jump.
    if (!m_timer->isActive()) {
        m_timer->start();
        m_currentCounter = 0;
    }
}

void WaitingSpinnerWidget::stop()
{
    m_isSpinning = false;
    hide();
    // The parent's state before start is not remembered: it ends up enabled in any case.
    if (parentWidget() && m_disableParentWhenSpinning)
        parentWidget()->setEnabled(true);
    if (m_timer->isActive()) {
        m_timer->stop();
        m_currentCounter = 0;
    }
}

QColor WaitingSpinnerWidget::lineColor(int line, int current) const
{
    // Counts back from the leader round the ring: with 20 bars, leader 2 and bar 18 give -16,
    // which wraps to 4.
    int distance = current - line;
    if (distance < 0)
        distance += m_numberOfLines;
    if (distance == 0)
        return m_color;
    QColor color = m_color;
    const double minAlpha = m_minimumTrailOpacity / 100.0;
    // The number of fading bars, rounded up: 80% of the 19 followers is 15.2, so 16 fade.
    const int trail = int(std::ceil((m_numberOfLines - 1) * m_trailFadePercentage / 100.0));
    if (distance > trail) {
        color.setAlphaF(float(std::clamp(minAlpha, 0.0, 1.0)));
        return color;
    }
    const double alpha = m_color.alphaF();
    // Falls evenly towards the minimum, which would be reached one bar past the trail. With the
    // defaults, distance 1 gives about 0.94 and distance 16 about 0.09; bars further back get
    // 0.03.
    const double faded = alpha - distance * (alpha - minAlpha) / (trail + 1);
    color.setAlphaF(float(std::clamp(faded, 0.0, 1.0)));
    return color;
}

void WaitingSpinnerWidget::paintEvent(QPaintEvent *)
{
    // Recentring at each paint lets the spinner follow a parent resized since start.
    updatePosition();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_currentCounter >= m_numberOfLines)
        m_currentCounter = 0;
    painter.setPen(Qt::NoPen);
    const int centre = m_innerRadius + m_lineLength;
    for (int i = 0; i < m_numberOfLines; ++i) {
        // Saved and restored for each bar, as the transforms would otherwise add up.
        painter.save();
        painter.translate(centre, centre);
        // Bar 0 points right and the others follow clockwise: with 20 bars the step is 18 degrees,
        // so bar 5 points down.
        painter.rotate(i * 360.0 / m_numberOfLines);
        painter.translate(m_innerRadius, 0);
        painter.setBrush(lineColor(i, m_currentCounter));
        painter.drawRoundedRect(QRect(0, -m_lineWidth / 2, m_lineLength, m_lineWidth), m_roundness, m_roundness,
                                Qt::RelativeSize);
        painter.restore();
    }
}
