#include "docks/propertiespanels.h"

#include "panels/capturepropertieswidget.h"
#include "panels/projectpropertieswidget.h"
#include "panels/userdatapropertieswidget.h"
#include "panels/viewingparameterspropertieswidget.h"

// One line per panel the dock can show. The dock reaches a panel's refill, eyedropper,
// colour and mode slots and signals by name, so a panel needs nothing but its line here.
QWidget *createPropertiesPanel(PropertiesPanel pp, const WzObjectProjectControllerSPtr &controller, QWidget *parent)
{
    switch (pp) {
    case PanelProject:
        return new ProjectPropertiesWidget(controller, parent);
    case PanelUserData:
        return new UserdataPropertiesWidget(controller, parent);
    case PanelViewingParameters:
        return new ViewingParametersPropertiesWidget(controller, parent);
    case PanelCapture:
        return new CapturePropertiesWidget(controller, nullptr);
    default:
        return nullptr;
    }
}
