/*
 * Draws the histogram of the current image as 256 bars and turns mouse work on the three handles
 * under it into proposed levels. setImage fills the bins and the scale, and paintEvent draws from
 * them. A press picks a handle and keeps its starting level, moves work out a new level from that
 * start, and the release ends the drag. Levels run from 0 to 255 and map to x as 10 + level *
 * graphWidth / 256, a formula that drawing, hit test and handleCenter share. The stored levels are
 * read from the project's config each time, not kept here.
 */
#include "panels/wzlevelshistogram.h"

#include "config/rtvconfigobject.h"
#include "image/widgets/wzhidpipixmap.h"
#include "image/wzimageutils.h"
#include "widgets/controls/wzdarktheme.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

QImage dimmed(const QImage &image)
{
    QImage copy = image.convertToFormat(QImage::Format_ARGB32);
    multiplyAlpha(copy, 0.4f);
    return copy;
}

} // namespace

// The fraction is 0.5 to the power of gamma, so gamma 1 puts the handle in the middle: 0, 1.0 and
// 255 give 127.5, cut to 127, and gamma 2 gives 63. mouseMoveEvent holds the inverse, so a change
// here needs one there.
int gammaHandleLevel(int black, double gamma, int white)
{
    return int(black + (white - black) * std::pow(10.0, std::log10(0.5) * gamma));
}

HistogramWidget::HistogramWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzObjectWidget(controller, parent)
{
    const QSize size(16, 16);
    m_blackImage = hiDpiPixmap(this, QStringLiteral(":/images/blackpoint.png"), size, Qt::IgnoreAspectRatio).toImage();
    m_gammaImage = hiDpiPixmap(this, QStringLiteral(":/images/gamma.png"), size, Qt::IgnoreAspectRatio).toImage();
    m_whiteImage = hiDpiPixmap(this, QStringLiteral(":/images/whitepoint.png"), size, Qt::IgnoreAspectRatio).toImage();
    m_blackDimmed = dimmed(m_blackImage);
    m_gammaDimmed = dimmed(m_gammaImage);
    m_whiteDimmed = dimmed(m_whiteImage);
    // Ten pixels stay free at each side, so that a handle centred on an end level, 8 pixels to
    // either side, still fits.
    m_graphWidth = width() - 20;
}

RtvConfigObjectLevels *HistogramWidget::levelsNode() const
{
    const WzObjectProjectSPtr p = project();
    return p && p->config() ? p->config()->imageProcessing()->levels() : nullptr;
}

bool HistogramWidget::storedLevels(int &black, double &gamma, int &white) const
{
    const RtvConfigObjectLevels *levels = levelsNode();
    if (!levels)
        return false;
    black = levels->blackPoint();
    gamma = levels->gamma();
    white = levels->whitePoint();
    return true;
}

QPoint HistogramWidget::handleCenter(double level) const
{
    return QPoint(int(10 + level * m_graphWidth / 256.0), m_graphHeight + 13);
}

void HistogramWidget::resizeEvent(QResizeEvent *event)
{
    m_graphWidth = event->size().width() - 20;
    WzObjectWidget::resizeEvent(event);
}

void HistogramWidget::setImage()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    m_image = p->currentImage();
    std::fill(std::begin(m_bins), std::end(m_bins), 0);
    if (m_image) {
        int counts[4][256] = {};
        m_image->histogram(counts);
        for (int i = 0; i < 256; ++i)
            m_bins[i] = counts[0][i] + counts[1][i] + counts[2][i];
    }
    // The second-largest bin scales the bars, so that one huge bin (a plain background) does
    // not flatten the rest; that bin is cut at the graph's top.
    int largest = 0, second = 0;
    // A new largest bin hands the old one down. Bins of 10, 5000 and 40 end with 5000 and 40, so
    // 40 becomes the scale.
    for (int count : m_bins) {
        if (count > largest) {
            second = largest;
            largest = count;
        } else if (count > second) {
            second = count;
        }
    }
    // With every pixel in one bin there is no second bin: scale by that one.
    m_scaleCount = second > 0 ? second : largest;
    update();
}

void HistogramWidget::drawHandle(QPainter &painter, const QImage &image, int level) const
{
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    // The image width counts device pixels, so it is divided by the ratio: a 32-pixel image at
    // ratio 2 moves left by 8, half of the 16 pixels drawn.
    const int left = int(m_graphWidth / 256.0 * level + 10 - image.width() / (2 * ratio));
    painter.drawImage(QRect(left, m_graphHeight + 5, 16, 16), image);
}

void HistogramWidget::paintEvent(QPaintEvent *)
{
    const RtvConfigObjectLevels *levels = levelsNode();
    const bool dark = darkThemeEnabled();
    // During a drag the handle follows the mouse through the current value, since the stored one
    // changes only once the panel makes the edit. The gamma handle moves along with a dragged
    // black or white, as its place is worked out from these two.
    const int black = m_dragBlack ? m_blackCurrent : levels ? levels->blackPoint() : 0;
    const int white = m_dragWhite ? m_whiteCurrent : levels ? levels->whitePoint() : 255;
    const double gamma = levels ? levels->gamma() : 1.0;
    const int w = m_graphWidth;
    const int h = m_graphHeight;
    const bool enabled = isEnabled();

    QPainter painter(this);
    const QColor darkGrey(Qt::darkGray);
    const QColor frame = enabled ? darkGrey : dark ? darkGrey.darker(150) : QColor(Qt::lightGray);
    const QColor light = dark ? darkGrey.darker(150) : QColor(Qt::white);
    painter.setPen(QPen(frame, 1));
    painter.drawLine(9, 0, w + 10, 0);
    painter.drawLine(9, 0, 9, h);
    painter.setPen(QPen(light, 1));
    painter.drawLine(w + 10, 1, w + 10, h);
    painter.drawLine(10, h, w + 10, h);
    painter.setPen(QPen(frame, 1));
    painter.drawLine(10, h + 5, w + 9, h + 5);

    drawHandle(painter, enabled ? m_blackImage : m_blackDimmed, black);
    drawHandle(painter, enabled ? m_whiteImage : m_whiteDimmed, white);
    drawHandle(painter, enabled ? m_gammaImage : m_gammaDimmed,
               m_dragGamma ? m_gammaCurrent : gammaHandleLevel(black, gamma, white));

    if (m_scaleCount <= 0 || w <= 0)
        return;
    const QColor bar = !enabled ? QColor(Qt::gray) : dark ? QColor(Qt::lightGray).lighter(120) : darkGrey.darker(150);
    // Rounded up so that no gaps show between the bars: at a width of 300 they start 1 or 2 pixels
    // apart and are 2 wide.
    const int barWidth = int(std::ceil(w / 256.0));
    for (int i = 0; i < 256; ++i) {
        const int height = int(std::min(float(h), float(h) / float(m_scaleCount) * float(m_bins[i])));
        if (height > 0)
            painter.fillRect(10 + int(std::floor(i * w / 256.0)), h - height, barWidth, height, bar);
    }
}

HistogramWidget::Handle HistogramWidget::handleAt(const QPoint &pos, int black, double gamma, int white) const
{
    const auto hits = [&](double level) {
        return std::abs(pos.x() - (10 + level * m_graphWidth / 256.0)) < 8
               && std::abs(pos.y() - (m_graphHeight + 13)) < 8;
    };
    // Tested in the reverse of the drawing order, so where handles overlap the one on top is
    // taken.
    if (hits(gammaHandleLevel(black, gamma, white)))
        return GammaHandle;
    if (hits(white))
        return WhiteHandle;
    if (hits(black))
        return BlackHandle;
    return NoHandle;
}

void HistogramWidget::mousePressEvent(QMouseEvent *event)
{
    int black, white;
    double gamma;
    if (!storedLevels(black, gamma, white))
        return;
    switch (handleAt(event->position().toPoint(), black, gamma, white)) {
    case GammaHandle:
        m_dragGamma = true;
        m_gammaStart = m_gammaCurrent = gammaHandleLevel(black, gamma, white);
        break;
    case WhiteHandle:
        m_dragWhite = true;
        m_whiteStart = m_whiteCurrent = white;
        break;
    case BlackHandle:
        m_dragBlack = true;
        m_blackStart = m_blackCurrent = black;
        break;
    case NoHandle:
        return;
    }
    m_pressPos = event->position().toPoint();
}

void HistogramWidget::mouseMoveEvent(QMouseEvent *event)
{
    int black, white;
    double gamma;
    if (m_graphWidth <= 0 || !(m_dragBlack || m_dragWhite || m_dragGamma) || !storedLevels(black, gamma, white))
        return;
    // Pixels to levels, measured from the press and not from the last move, so rounding does not
    // add up: at a width of 128, 10 pixels are 20 levels.
    const double d = 256.0 / m_graphWidth * (event->position().x() - m_pressPos.x());
    if (m_dragBlack) {
        // Black stays at least 10 below white, the same gap that slotPropertyEdited of the levels
        // panel demands; with white at 255 it stops at 245.
        const int value = std::min(std::max(int(m_blackStart + d), 0), white - 10);
        m_blackCurrent = value;
        if (value != black)
            emit signalLevelsChanged(value, gamma, white);
    } else if (m_dragWhite) {
        const int value = std::max(std::min(int(m_whiteStart + d), 255), black + 10);
        m_whiteCurrent = value;
        if (value != white)
            emit signalLevelsChanged(black, gamma, value);
    } else if (m_dragGamma) {
        // Between black and white there must be room for the handle; else it cannot move.
        if (white - black < 2)
            return;
        // Keeping one level off both ends keeps the fraction between 0 and 1, so its logarithm is
        // finite and gamma is above zero. Level 64 between 0 and 255 gives a gamma of about 1.99.
        const int level = std::min(std::max(int(m_gammaStart + d), black + 1), white - 1);
        m_gammaCurrent = level;
        const double newGamma = std::log(double(level - black) / double(white - black)) / std::log(0.5);
        if (newGamma != gamma)
            emit signalLevelsChanged(black, newGamma, white);
    }
    update();
}

void HistogramWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_dragBlack = m_dragGamma = m_dragWhite = false;
    update();
}

void HistogramWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    int black, white;
    double gamma;
    if (!storedLevels(black, gamma, white))
        return;
    // Puts just the handle that was hit back to its neutral value and leaves the other two.
    switch (handleAt(event->position().toPoint(), black, gamma, white)) {
    case GammaHandle:
        if (gamma != 1.0)
            emit signalLevelsChanged(black, 1.0, white);
        break;
    case WhiteHandle:
        if (white != 255)
            emit signalLevelsChanged(black, gamma, 255);
        break;
    case BlackHandle:
        if (black != 0)
            emit signalLevelsChanged(0, gamma, white);
        break;
    case NoHandle:
        break;
    }
}
