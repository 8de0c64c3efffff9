#pragma once

#include "image/wzimage.h"
#include "panels/wzobjectwidget.h"

#include <QImage>
#include <QPoint>

class RtvConfigObjectLevels;

// The tonal histogram of the current image with handles for the black point, gamma and
// white point below it. It never edits the project: a drag or a double-click on a handle
// reports the new triple through signalLevelsChanged, and the levels panel makes the edit.
class HistogramWidget : public WzObjectWidget
{
    Q_OBJECT

public:
    HistogramWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

    // Read by tests: the count that scales the bars.
    int scaleCount() const { return m_scaleCount; }
    int graphWidth() const { return m_graphWidth; }
    int graphHeight() const { return m_graphHeight; }
    // Where the handle of a level stands on the widget.
    QPoint handleCenter(double level) const;

signals:
    void signalLevelsChanged(int black, double gamma, int white);

public slots:
    void setImage();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum Handle { NoHandle, GammaHandle, WhiteHandle, BlackHandle };
    RtvConfigObjectLevels *levelsNode() const;
    // The black point, gamma and white point as stored; false without a project.
    bool storedLevels(int &black, double &gamma, int &white) const;
    Handle handleAt(const QPoint &pos, int black, double gamma, int white) const;
    void drawHandle(QPainter &painter, const QImage &image, int level) const;

    WzImageSPtr m_image;
    int m_bins[256] = {};
    int m_scaleCount = 0;
    bool m_dragBlack = false;
    bool m_dragGamma = false;
    bool m_dragWhite = false;
    int m_graphWidth = 0;
    int m_graphHeight = 120;
    QImage m_blackImage, m_gammaImage, m_whiteImage;
    QImage m_blackDimmed, m_gammaDimmed, m_whiteDimmed;
    QPoint m_pressPos;
    int m_blackStart = 0, m_blackCurrent = 0;
    int m_whiteStart = 0, m_whiteCurrent = 0;
    int m_gammaStart = 0, m_gammaCurrent = 0;
};

// The gamma handle's level between the black and white points, truncated.
int gammaHandleLevel(int black, double gamma, int white);
