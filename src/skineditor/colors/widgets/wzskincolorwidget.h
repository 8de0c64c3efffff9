#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

class DlgSkinColors;
class QMenu;
class WzSkinColor;

// One colour swatch of the skin colours dialog: paints the colour (over a checkerboard, so
// that transparency shows), marks the selection and the exposure title, and reports
// presses, colour edits and exposure requests to the dialog. The original-colour swatch of
// a row is not editable and knows no dialog.
class WzSkinColorWidget : public QWidget
{
    Q_OBJECT

public:
    WzSkinColorWidget(QWidget *dialog, WzSkinColor *color, bool editable);

    // The colour the pending hue, saturation and lightness deltas make of the new colour.
    void updateTransformPreview();
    static QColor transformedColor(const QColor &color, int hueDelta, int saturationDelta, int lightnessDelta);
    // The entries of the swatch's context menu, each acting when triggered.
    void fillContextMenu(QMenu &menu);

    WzSkinColor *skinColor;
    DlgSkinColors *colorsDialog;
    bool selected = false;
    const bool editable;
    QPixmap checkerPixmap;
    QPixmap checkPixmap;
    QColor previewColor;
    int hueDelta = 0;
    int saturationDelta = 0;
    int lightnessDelta = 0;

signals:
    void colorClicked(WzSkinColorWidget *swatch, bool ctrl);
    void colorChanged(QColor color);
    void externalizeColor(WzSkinColor *color, QString title, bool withAlpha);
    void renameExternalizedColor(QString oldTitle, QString newTitle);

public slots:
    void showContextMenu(QPoint pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The colour painted: the preview or new colour when editable, else the original.
    QColor shownColor() const;
    void askNewExposure();
};
