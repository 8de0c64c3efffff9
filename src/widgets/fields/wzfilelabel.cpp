#include "widgets/fields/wzfilelabel.h"

#include "base/wzsystemutils.h"
#include "widgets/controls/wzlinks.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

WzFileLabel::WzFileLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags, bool clickable)
    : QLabel(text, parent, flags)
    , clickable(clickable)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    resetMinimumSize();
    if (clickable)
        setCursor(Qt::PointingHandCursor);
}

void WzFileLabel::resetMinimumSize()
{
    setMinimumSize(50, fontMetrics().height());
}

void WzFileLabel::setFile(const QString &path)
{
    m_file = path;
    setToolTip(QDir::toNativeSeparators(path));
}

QString WzFileLabel::nativeFileName() const
{
    return QDir::toNativeSeparators(m_file);
}

void WzFileLabel::openInFinder()
{
    if (!m_file.isEmpty())
        revealOrShowPath(nativeFileName(), this);
}

void WzFileLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (clickable && event->button() == Qt::LeftButton && text() != QLatin1String("-"))
        emit linkActivated(text());
}

void WzFileLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (clickable)
        painter.setPen(palette().color(QPalette::Link));
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void WzFileLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_file.isEmpty())
        return;
    QMenu menu;
    menu.addAction(showInFileManagerText(), this, &WzFileLabel::openInFinder);
    menu.exec(event->globalPos());
}
