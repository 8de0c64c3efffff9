#pragma once

#include "panels/wzobjectaccess.h"

#include <QWidget>

// Base of the panels built as plain widgets.
class WzObjectWidget : public QWidget, public WzObjectAccess
{
    Q_OBJECT
public:
    WzObjectWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr)
        : QWidget(parent)
        , WzObjectAccess(controller)
    {
    }
};
