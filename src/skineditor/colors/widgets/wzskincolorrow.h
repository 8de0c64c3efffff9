#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QScrollArea>
#include <QWidget>

class WzSkinColorWidget;

// The arrow that opens and closes a colour row.
class CollapseColorRowButton : public QLabel
{
    Q_OBJECT

public:
    explicit CollapseColorRowButton(QWidget *parent = nullptr);

    bool open = false;
    QPixmap closedPixmap;
    QPixmap openPixmap;

signals:
    void toggleOpen(bool open);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// One distinct colour of the skin: an arrow, the original colour beside the new colour,
// and, when open, one line per colour property kind that uses the colour.
class WzSkinColorRow : public QWidget
{
    Q_OBJECT

public:
    // Exactly one of the swatches is of the colour as a whole (kind 0).
    WzSkinColorRow(const QList<WzSkinColorWidget *> &swatches, QWidget *parent = nullptr);

    WzSkinColorWidget *mainSwatch = nullptr;
    QList<WzSkinColorWidget *> kindSwatches;
    QList<QWidget *> kindLines;
    bool open = false;

signals:
    void colorClicked(WzSkinColorWidget *swatch, bool ctrl);
    void colorChanged(QColor color);

public slots:
    void emitColorClicked(WzSkinColorWidget *skinColor, bool ctrl);
    void emitColorChanged(QColor newColor);
    void rowOpenToggled(bool open);
};

// The scrolling list of rows; a press on its empty space without Ctrl clears the selection.
class ScrollAreaColors : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScrollAreaColors(QWidget *parent = nullptr);

signals:
    void deselectColors();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
