#pragma once

#include "panels/wzobjectaccess.h"
#include "panels/wzpropspanel.h"

// Base of the sectioned panels that edit project settings.
class PropsPanel : public WzPropsPanel, public WzObjectAccess
{
    Q_OBJECT
public:
    PropsPanel(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr)
        : WzPropsPanel(parent)
        , WzObjectAccess(controller)
    {
    }
};
