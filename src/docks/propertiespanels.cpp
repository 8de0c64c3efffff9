/*
 * Turns a panel identifier into a newly created widget bound to the given controller, or into null
 * where no case matches.
 */
#include "docks/propertiespanels.h"

#include "panels/capturepropertieswidget.h"
#include "panels/outputpropertieswidget.h"
#include "panels/projectpropertieswidget.h"
#include "panels/wzcroppanel.h"
#include "panels/wzlevelspanel.h"
#include "panels/wzmaskpanel.h"
#include "panels/wzsharpenpanel.h"
#include "panels/wztransformationpanel.h"
#include "panels/userdatapropertieswidget.h"
#include "panels/viewingparameterspropertieswidget.h"
#include "panels/wzcroppanel.h"
#include "panels/wzlevelspanel.h"
#include "panels/wzmaskpanel.h"
#include "panels/wzsharpenpanel.h"
#include "panels/wztransformationpanel.h"

// One line per panel the dock can show. The hotspot panel is not built yet;
// the dock shows nothing for it until it has its line here.
QWidget *createPropertiesPanel(PropertiesPanel pp, const WzObjectProjectControllerSPtr &controller, QWidget *parent)
{
    // Nothing is cached here: each call that matches a case creates another widget, so keeping or
    // deleting an earlier one is up to the caller.
    switch (pp) {
    case PanelProject:
        return new ProjectPropertiesWidget(controller, parent);
    case PanelUserData:
        return new UserdataPropertiesWidget(controller, parent);
    case PanelViewingParameters:
        return new ViewingParametersPropertiesWidget(controller, parent);
    case PanelCrop:
        return new CropPropertiesWidget(controller, parent);
    case PanelLevels:
        return new LevelsPropertiesWidget(controller, parent);
    case PanelSharpen:
        return new SharpenPropertiesWidget(controller, parent);
    case PanelMasks:
        return new MaskPropertiesWidget(controller, parent);
    case PanelTransformation:
        return new TransformationPropertiesWidget(controller, parent);
    case PanelOutput:
        return new OutputPropertiesWidget(controller, parent);
    case PanelCapture:
        return new CapturePropertiesWidget(controller, nullptr);
    // Callers must test for null before using the result. This branch also keeps compilers from
    // warning about an enum value without a case, so a panel added to the enum but forgotten here
    // shows up only at run time.
    default:
        return nullptr;
    }
}
