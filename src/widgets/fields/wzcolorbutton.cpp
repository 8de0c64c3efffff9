/*
 * Draws a colour as the button's icon and lets a click replace it through a dialog. A click first
 * emits signalClicked and then runs changeColorDialog, which returns at once while the dialog is
 * disabled, so an owner can handle clicks itself. The dialog and outside callers both store the
 * colour through setColor, which redraws the icon from swatch; an accepted dialog then emits
 * signalColorChanged as well.
 */
#include "widgets/fields/wzcolorbutton.h"

#include <QColorDialog>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

WzColorButton::WzColorButton()
{
    // Shown at its own size, so the two halves of the swatch stay sharp.
    setIconSize(QSize(19, 19));
    // Qt runs slots in the order they were connected, so signalClicked goes out before the modal
    // dialog blocks.
    connect(this, &QToolButton::clicked, this, &WzColorButton::emitSignalClicked);
    connect(this, &QToolButton::clicked, this, &WzColorButton::changeColorDialog);
}

void WzColorButton::emitSignalClicked()
{
    emit signalClicked();
}

void WzColorButton::changeColorDialog()
{
    if (!m_dialogEnabled)
        return;
    QColorDialog dialog(this);
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    dialog.setOption(QColorDialog::ShowAlphaChannel, m_showAlpha);
    dialog.setCurrentColor(m_color);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QColor chosen = dialog.currentColor();
    // Rebuilding from rgb() leaves a plain 8-bit RGB colour whatever colour model the dialog used.
    // That constructor ignores alpha, so it is saved and put back.
    if (m_showAlpha) {
        const int alpha = chosen.alpha();
        chosen = QColor(chosen.rgb());
        chosen.setAlpha(alpha);
    }
    setColor(chosen, false);
    emit signalColorChanged(chosen);
}

QImage WzColorButton::swatch(const QColor &color, bool undefined)
{
    QImage image(19, 19, QImage::Format_ARGB32_Premultiplied);
    // Where no swatch is drawn the button's own background shows.
    image.fill(Qt::transparent);
    if (undefined)
        return image;
    QPainter painter(&image);
    if (color.alpha() > 0) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(image.rect(), Qt::white);
        QColor opaque = color;
        opaque.setAlpha(255);
        painter.fillRect(QRect(2, 2, 15, 15), opaque);
        const QPolygon triangle({QPoint(17, 2), QPoint(17, 17), QPoint(2, 17)});
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 128, 128));
        painter.drawPolygon(triangle);
        // Source mode replaces the grey: the triangle keeps the colour's own alpha.
        painter.setBrush(color);
        painter.drawPolygon(triangle);
    } else {
        // Full transparency is drawn as a two by two chequerboard of 9-pixel squares. They cover
        // 18 of the 19 pixels each way, so the last row and column stay transparent.
        painter.fillRect(QRect(0, 0, 9, 9), Qt::white);
        painter.fillRect(QRect(9, 0, 9, 9), Qt::lightGray);
        painter.fillRect(QRect(0, 9, 9, 9), Qt::lightGray);
        painter.fillRect(QRect(9, 9, 9, 9), Qt::white);
    }
    return image;
}

void WzColorButton::setColor(const QColor &color, bool undefined)
{
    m_color = color;
    m_undefined = undefined;
    setIcon(QIcon(QPixmap::fromImage(swatch(color, undefined))));
    update();
}
