// The control docks of the devices that the capture dock connects: one per camera or turntable
// host, floating above the window.
#include "app/mainwindow/dlgobjectmainwindow.h"

#include "app/mainwindow/controldockarrangement.h"
#include "capture/camera/base/wzcameracontrol.h"
#include "capture/turntable/widgets/dockwidgetcameracontrol.h"
#include "capture/turntable/widgets/dockwidgetturntablecontrol.h"
#include "viewer/wzobjectimageviewer.h"
#include "viewer/wzobjectviewer.h"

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
    dock->adjustSize();
    // Over the viewer's picture, not over its buttons or another control dock, nor at the
    // screen's origin over the menu bar.
    m_controlDockArrangement->setArea(m_viewer ? static_cast<QWidget *>(m_viewer->imageViewer()) : centralWidget());
    m_controlDockArrangement->add(dock);
    m_controlDocks.insert(device, dock);
    // A device that goes without a request takes its dock along; the dock holds it unowned.
    connect(device, &QObject::destroyed, dock, [this, device] { removeControlDock(device); });
    dock->show();
    m_controlDockArrangement->arrange();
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
