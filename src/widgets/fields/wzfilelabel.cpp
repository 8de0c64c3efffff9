/*
 * Paints the label's text itself so that a path can be shortened to the current width, while the
 * file it stands for is kept apart in m_file. The context menu and openInFinder work on m_file and
 * do nothing while it is empty; a click reports text() in full, not the shortened form.
 */
#include "widgets/fields/wzfilelabel.h"

#include "base/wzsystemutils.h"
#include "widgets/controls/wzlinks.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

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
    // An explicit minimum overrides the text's own size hint in a layout, so a long path cannot
    // force the window wide.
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

QString WzFileLabel::shownText() const
{
    const QFontMetrics metrics = fontMetrics();
    const QString whole = text();
    if (metrics.horizontalAdvance(whole) <= width())
        return whole;
    // The separator stays with the file name. At a width of 200 with a name part of 80, the
    // folders get 120. If the name part takes 195, the 5 left cannot hold an ellipsis, and the
    // whole text is elided instead.
    const qsizetype slash = std::max(whole.lastIndexOf(QLatin1Char('/')), whole.lastIndexOf(QLatin1Char('\\')));
    const int folderRoom = width() - metrics.horizontalAdvance(whole.mid(slash));
    if (slash < 0 || folderRoom < metrics.horizontalAdvance(QChar(0x2026)))
        return metrics.elidedText(whole, Qt::ElideMiddle, width());
    return metrics.elidedText(whole.left(slash), Qt::ElideMiddle, folderRoom) + whole.mid(slash);
}

void WzFileLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (clickable)
        painter.setPen(palette().color(QPalette::Link));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

void WzFileLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_file.isEmpty())
        return;
    QMenu menu;
    // The slot is virtual, so a derived class's openInFinder runs from this menu too.
    menu.addAction(showInFileManagerText(), this, &WzFileLabel::openInFinder);
    menu.exec(event->globalPos());
}
