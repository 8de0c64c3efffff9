#include "capture/turntable/widgets/controldockcontent.h"

#include <QDockWidget>
#include <QScreen>
#include <QScrollArea>

QScrollArea *scrolledContent(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    // Tab goes to the fields, which the area scrolls into view, not to the area, which shows no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    return scroll;
}

QScrollArea *setScrolledContent(QDockWidget *dock, QWidget *content)
{
    QScrollArea *scroll = scrolledContent(content);
    dock->setWidget(scroll);
    return scroll;
}

void fitToContent(QDockWidget *dock, QScrollArea *scroll)
{
    // What the dock has around its scroll area (title bar, frames), and the scroll area around
    // its content.
    const QSize around = dock->size() - scroll->size() + QSize(2 * scroll->frameWidth(), 2 * scroll->frameWidth());
    QSize wanted = scroll->widget()->sizeHint() + around;
    if (const QScreen *screen = dock->screen())
        wanted = wanted.boundedTo(screen->availableGeometry().size());
    const QSize size = dock->size().expandedTo(wanted);
    if (size != dock->size())
        dock->resize(size);
}
