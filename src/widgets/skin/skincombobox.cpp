/*
 * Accepts a skin file dragged onto an editable combo box and opens its list wide enough for the
 * names. A drag must first pass dragEnterEvent, which looks at the first file alone; dropEvent
 * then turns that file into field text.
 */
#include "skincombobox.h"

#include "skin/skin.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>

SkinComboBox::SkinComboBox(const WzProjectSPtr &project, bool vrSkins, QWidget *parent)
    : QComboBox(parent)
    , m_project(project)
    , m_vrSkins(vrSkins)
{
    setAcceptDrops(true);
}

void SkinComboBox::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()
        && QFileInfo(urls.first().toLocalFile()).suffix() == QLatin1String("wzsk")) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SkinComboBox::dropEvent(QDropEvent *event)
{
    if (!m_project.toStrongRef() || !event->mimeData()->hasUrls() || event->mimeData()->urls().isEmpty())
        return;
    QString file =
        QDir::fromNativeSeparators(QFileInfo(event->mimeData()->urls().first().toLocalFile()).absoluteFilePath());
    // A file in the skin folder shrinks to its path below it, such as "a.wzsk"; one from elsewhere
    // keeps its absolute path.
    file.remove(skinDir(m_vrSkins).absolutePath() + QLatin1Char('/'));
    setEditText(file);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // setEditText changes no index, so the listeners are told by hand.
    emit currentIndexChanged(-1);
}

void SkinComboBox::showPopup()
{
    QAbstractItemView *list = view();
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth)
                          + list->verticalScrollBar()->sizeHint().width());
    QComboBox::showPopup();
}
