#pragma once

#include <QColor>
#include <QToolButton>

// A tool button showing a colour swatch; a click opens a colour dialog. The lower right
// half of the swatch shows the colour's own transparency over grey.
class WzColorButton : public QToolButton
{
    Q_OBJECT
public:
    WzColorButton();

    // Shows the colour; with undefined set the button stands for several different
    // colours and shows no swatch. Emits nothing.
    void setColor(const QColor &color, bool undefined = false);
    QColor color() const { return m_color; }
    bool isUndefined() const { return m_undefined; }
    void setShowAlpha(bool show) { m_showAlpha = show; }
    void setDialogEnabled(bool enabled) { m_dialogEnabled = enabled; }

    // The 19 × 19 swatch drawn for a colour.
    static QImage swatch(const QColor &color, bool undefined);

signals:
    void signalColorChanged(const QColor &color);
    void signalClicked();

public slots:
    void emitSignalClicked();
    void changeColorDialog();

private:
    QColor m_color;
    bool m_showAlpha = true;
    bool m_undefined = false;
    bool m_dialogEnabled = true;
};
