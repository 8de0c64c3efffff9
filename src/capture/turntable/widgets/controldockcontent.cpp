#include "capture/turntable/widgets/controldockcontent.h"

#include <QDockWidget>
#include <QScrollArea>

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
