// The control docks of the devices that the capture dock connects: one per camera or turntable
// host, floating above the window.
#include "app/mainwindow/dlgobjectmainwindow.h"

#include "capture/camera/base/wzcameracontrol.h"
#include "capture/turntable/widgets/dockwidgetcameracontrol.h"
#include "capture/turntable/widgets/dockwidgetturntablecontrol.h"

#include <algorithm>

namespace {

// Distance of a new control dock from the viewer's edges.
constexpr int controlDockMargin = 16;

} // namespace

void DlgObjectMainWindow::toggleControlDock(QObject *device, const std::function<WzDockWidget *()> &create)
{
    if (!device)
        return;
    if (WzDockWidget *dock = m_controlDocks.value(device)) {
        dock->setVisible(!dock->isVisible());
        if (dock->isVisible())
            dock->raise();
        return;
    }
    WzDockWidget *dock = create();
    addDockWidget(Qt::TopDockWidgetArea, dock);
    dock->setFloating(true);
    // Over the viewer's top right corner, not at the screen's origin over the menu bar.
    if (const QWidget *viewer = centralWidget()) {
        dock->adjustSize();
        const QPoint topLeft = viewer->mapToGlobal(QPoint(0, 0));
        const int right = topLeft.x() + viewer->width() - dock->width() - controlDockMargin;
        dock->move(std::max(topLeft.x() + controlDockMargin, right), topLeft.y() + controlDockMargin);
    }
    m_controlDocks.insert(device, dock);
    // A device that goes without a request takes its dock along; the dock holds it unowned.
    connect(device, &QObject::destroyed, dock, [this, device] { removeControlDock(device); });
    dock->show();
}

void DlgObjectMainWindow::removeControlDock(QObject *device)
{
    const QPointer<WzDockWidget> dock = m_controlDocks.take(device);
    if (!dock)
        return;
    removeDockWidget(dock);
    dock->deleteLater();
}

void DlgObjectMainWindow::toggleCameraControlPanel(WzCameraControl *camera)
{
    toggleControlDock(camera, [this, camera] { return new DockWidgetCameraControl(m_controller, camera, this); });
}

void DlgObjectMainWindow::removeCameraControlPanel(WzCameraControl *camera)
{
    removeControlDock(camera);
}

void DlgObjectMainWindow::toggleTurntableControlPanel(WzTurntableControl *table)
{
    toggleControlDock(table, [this, table] { return new DockWidgetTurntableControl(m_controller, table, this); });
}

void DlgObjectMainWindow::removeTurntableControlPanel(WzTurntableControl *table)
{
    removeControlDock(table);
}
