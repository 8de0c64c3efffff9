/*
 * Holds the look and the state of an animated ring of bars. The setters store their value and,
 * where size or speed depends on it, have the fixed size or the timer interval recomputed. Between
 * start and stop the timer drives rotate, which moves the counter that painting reads through
 * lineColor.
 */
#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// A busy indicator of rotating bars whose trail fades out, shown over a window while a
// long operation runs. Hidden until start; optionally centred on and disabling its parent.
class WaitingSpinnerWidget : public QWidget
{
    Q_OBJECT
public:
    WaitingSpinnerWidget(QWidget *parent = nullptr, bool centerOnParent = true, bool disableParentWhenSpinning = true);

    void setColor(const QColor &color);
    void setRoundness(double roundness);
    void setMinimumTrailOpacity(double percent);
    void setTrailFadePercentage(double percent);
    void setRevolutionsPerSecond(double revolutions);
    void setNumberOfLines(int lines);
    void setLineLength(int length);
    void setLineWidth(int width);
    void setInnerRadius(int radius);

    QColor color() const { return m_color; }
    double roundness() const { return m_roundness; }
    double minimumTrailOpacity() const { return m_minimumTrailOpacity; }
    double trailFadePercentage() const { return m_trailFadePercentage; }
    double revolutionsPerSecond() const { return m_revolutionsPerSecond; }
    int numberOfLines() const { return m_numberOfLines; }
    int lineLength() const { return m_lineLength; }
    int lineWidth() const { return m_lineWidth; }
    int innerRadius() const { return m_innerRadius; }
    int currentCounter() const { return m_currentCounter; }
    bool isSpinning() const { return m_isSpinning; }
    // In milliseconds.
    int timerInterval() const;

    // The colour of bar `line` while bar `current` leads.
    QColor lineColor(int line, int current) const;

public slots:
    void start();
    void stop();
    void rotate();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateSize();
    void updateTimer();
    void updatePosition();

    QColor m_color = Qt::black;
    // Percent of the largest corner radius, 0 to 100; at 100 a bar is a full ellipse.
    double m_roundness = 100.0;
    // Opacity, in percent, of the bars behind the fading trail.
    double m_minimumTrailOpacity = 3.14159265358979;
    // Share of the bars behind the leader that fade, in percent.
    double m_trailFadePercentage = 80.0;
    double m_revolutionsPerSecond = 1.5707963267948966;
    int m_numberOfLines = 20;
    int m_lineLength = 10;
    int m_lineWidth = 2;
    int m_innerRadius = 10;
    // Index of the leading bar; it wraps to 0 on reaching m_numberOfLines.
    int m_currentCounter = 0;
    bool m_isSpinning = false;
    bool m_centerOnParent;
    bool m_disableParentWhenSpinning;
    // A child of this widget, which deletes it.
    QTimer *m_timer;
};
