/*
 * Builds the list of cameras on the first call of cameraList and hands out the same pointer from
 * then on. makeCameraList gives it the back-ends one by one, and the Canon one goes through
 * installCanonSdkBackend because it depends on a library that may fail to load. Such a failure is
 * logged, and the back-ends after it are still set.
 */
#include "capture/camera/wzcameras.h"

#include "capture/camera/base/wzcameralist.h"
#include "capture/camera/base/wzcameralog.h"
#include "capture/camera/canon/wzcameracontrolcanon.h"
#include "capture/camera/multimedia/wzqtcameracontrol.h"
#include "capture/camera/ptp/wzlibusbbus.h"
#include "capture/camera/ptp/wzusbptpcameracontrol.h"
#include "capture/camera/sony/wzsonydiscovery.h"

#include <QDebug>
#include <QSettings>
#include <QStandardPaths>

namespace {

std::unique_ptr<WzCameraList> makeCameraList()
{
    auto list = std::make_unique<WzCameraList>();
    if (QStandardPaths::isTestModeEnabled())
        return list;
    list->setBackend(WzCameraList::PtpBackend, std::make_unique<WzUsbPtpBackend>(std::make_shared<WzLibUsbBus>()));
    QString error;
    const QString sdkLibrary = QSettings().value(QStringLiteral("capture/canonsdklibrary")).toString();
    if (!installCanonSdkBackend(list.get(), sdkLibrary, &error) && !error.isEmpty())
        qCWarning(lcCamera) << error;
    list->setBackend(WzCameraList::SystemBackend, std::make_unique<WzQtCameraBackend>());
    list->setBackend(WzCameraList::NetworkBackend, std::make_unique<WzSonyDiscovery>());
    return list;
}

} // namespace

bool installCanonSdkBackend(WzCameraList *list, const QString &libraryPath, QString *error)
{
    // Cleared first so that an empty text after false means that no path was set; makeCameraList
    // relies on this to stay silent in that case.
    error->clear();
    if (libraryPath.isEmpty())
        return false;
    std::shared_ptr<WzCanonSdk> sdk = WzCanonSdk::load(libraryPath, error);
    if (!sdk)
        return false;
    list->setBackend(WzCameraList::CanonSdkBackend, std::make_unique<WzCanonSdkBackend>(sdk));
    return true;
}

WzCameraList *cameraList()
{
    // Lives until the program ends; cameras are never deleted at exit.
    static WzCameraList *list = makeCameraList().release();
    return list;
}
