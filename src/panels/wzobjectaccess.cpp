/*
 * Takes weak references to the controller and its project; a null controller leaves both empty.
 */
#include "panels/wzobjectaccess.h"

#include "project/wzobjectprojectcontroller.h"

WzObjectAccess::WzObjectAccess(const WzObjectProjectControllerSPtr &controller)
    : m_controller(controller)
    , m_project(controller ? controller->project() : WzObjectProjectSPtr())
{
}
