/*
 * Joins a dock widget with access to the project controller; the dock comes first among the bases,
 * because moc needs the QObject side there.
 */
#pragma once

#include "panels/wzobjectaccess.h"
#include "widgets/wzdockwidget.h"

// Base of the object-mode docks.
class WzObjectDockWidget : public WzDockWidget, public WzObjectAccess
{
    Q_OBJECT
public:
    WzObjectDockWidget(const WzObjectProjectControllerSPtr &controller, const QString &title, const QString &iconPath,
                       QWidget *parent = nullptr)
        : WzDockWidget(title, iconPath, parent)
        , WzObjectAccess(controller)
    {
    }
};
