#include "image/widgets/wzlayoututils.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout *layout, bool deleteItems)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->itemAt(0)) {
        QWidget *widget = item->widget();
        if (widget)
            widget->close();
        if (QLayout *nested = item->layout())
            clearLayout(nested, deleteItems);
        layout->removeItem(item);
        if (!deleteItems && widget)
            widget->hide();
        // Only nested layouts are kept, for a caller that holds them to reuse; widget and
        // spacer wrappers could not be reached by anyone once removed.
        if (deleteItems || !item->layout())
            delete item;
    }
}
