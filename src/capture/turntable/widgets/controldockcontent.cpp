#include "capture/turntable/widgets/controldockcontent.h"

#include <QDockWidget>
#include <QScrollArea>
#include <QStyle>

QScrollArea *setScrolledContent(QDockWidget *dock, QWidget *content)
{
    auto *scroll = new QScrollArea(dock);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    dock->setWidget(scroll);
    return scroll;
}

void widenToContent(QDockWidget *dock, QScrollArea *scroll)
{
    const int frames =
        2 * (scroll->frameWidth() + dock->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, dock));
    const int wanted = scroll->widget()->sizeHint().width() + frames;
    if (wanted > dock->width())
        dock->resize(wanted, dock->height());
}
