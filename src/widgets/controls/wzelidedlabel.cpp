/*
 * Elides the text to the current contents width at each paint and leaves text() whole, so a wider
 * label shows more of it again.
 */
#include "widgets/controls/wzelidedlabel.h"

#include <QPainter>
#include <QStyle>

QSize WzElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void WzElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
