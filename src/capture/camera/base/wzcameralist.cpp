/*
 * Holds the known cameras and the subset on offer, and lets the installed back-ends update both
 * during refresh. Each back-end gets the list itself and changes it through the public methods,
 * which emit listUpdated so that views follow step by step.
 */
#include "capture/camera/base/wzcameralist.h"

#include "capture/camera/base/wzcameracontrol.h"

#include <QSettings>

WzCameraBackend::~WzCameraBackend() = default;

WzCameraList::WzCameraList() = default;

WzCameraList::~WzCameraList() = default;

void WzCameraList::setBackend(Backend slot, std::unique_ptr<WzCameraBackend> backend)
{
    // The slot owns its back-end, so assigning here destroys the one it held before.
    m_backends[slot] = std::move(backend);
}

WzCameraBackend *WzCameraList::backend(Backend slot) const
{
    return m_backends[slot].get();
}

void WzCameraList::addCamera(WzCameraControl *camera, bool shown)
{
    m_allCameras.append(camera);
    if (shown)
        m_shownCameras.append(camera);
    emit listUpdated();
}

void WzCameraList::removeCamera(WzCameraControl *camera)
{
    m_allCameras.removeAll(camera);
    m_shownCameras.removeAll(camera);
    emit listUpdated();
}

void WzCameraList::hideCamera(WzCameraControl *camera)
{
    m_shownCameras.removeAll(camera);
    emit listUpdated();
}

void WzCameraList::showCamera(WzCameraControl *camera)
{
    // The check keeps a camera from being offered twice; the signal goes out even when nothing was
    // added.
    if (!m_shownCameras.contains(camera))
        m_shownCameras.append(camera);
    emit listUpdated();
}

void WzCameraList::refresh()
{
    for (Backend slot : {PtpBackend, CanonSdkBackend}) {
        if (m_backends[slot])
            m_backends[slot]->enumerate(*this);
    }
    // With this setting on, both entries of such a camera stay on offer.
    if (!QSettings().value(QStringLiteral("capture/showdebuglog"), false).toBool())
        hideSdkTwins();
    for (Backend slot : {SystemBackend, NetworkBackend}) {
        if (m_backends[slot])
            m_backends[slot]->enumerate(*this);
    }
}

void WzCameraList::emitListUpdated()
{
    emit listUpdated();
}

// A camera that the maker's SDK drives is also a PTP device; it is offered once, as the SDK camera.
void WzCameraList::hideSdkTwins()
{
    // The loops walk a copy because hideCamera changes m_shownCameras meanwhile. Twins are matched
    // by equal names, so both back-ends must report the same text.
    const QList<WzCameraControl *> shown = m_shownCameras;
    for (WzCameraControl *sdkCamera : shown) {
        if (!sdkCamera->inherits("WzCameraControlCanon"))
            continue;
        for (WzCameraControl *ptpCamera : shown) {
            if (ptpCamera->inherits("WzPtpCameraControl") && ptpCamera->name() == sdkCamera->name())
                hideCamera(ptpCamera);
        }
    }
}
