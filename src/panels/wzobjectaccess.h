#pragma once

#include "project/wzobjectproject.h"

#include <QSharedPointer>
#include <QWeakPointer>

#include <memory>

class WzObjectProjectController;
using WzObjectProjectControllerSPtr = std::shared_ptr<WzObjectProjectController>;

// How a panel or dock reaches the window's controller and project: two weak references,
// turned into strong ones for the length of one operation. Neither outlives the window.
class WzObjectAccess
{
public:
    explicit WzObjectAccess(const WzObjectProjectControllerSPtr &controller);

    // Empty once the controller is gone.
    WzObjectProjectControllerSPtr controller() const { return m_controller.lock(); }
    // The project the controller held at construction; empty once it is gone.
    WzObjectProjectSPtr project() const { return m_project.toStrongRef(); }

private:
    std::weak_ptr<WzObjectProjectController> m_controller;
    QWeakPointer<WzObjectProject> m_project;
};
