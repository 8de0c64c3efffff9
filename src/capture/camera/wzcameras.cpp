#include "capture/camera/wzcameras.h"

#include "capture/camera/base/wzcameralist.h"
#include "capture/camera/ptp/wzlibusbbus.h"
#include "capture/camera/ptp/wzusbptpcameracontrol.h"

#include <QStandardPaths>

namespace {

std::unique_ptr<WzCameraList> makeCameraList()
{
    auto list = std::make_unique<WzCameraList>();
    if (QStandardPaths::isTestModeEnabled())
        return list;
    list->setBackend(WzCameraList::PtpBackend, std::make_unique<WzUsbPtpBackend>(std::make_shared<WzLibUsbBus>()));
    return list;
}

} // namespace

WzCameraList *cameraList()
{
    // Lives until the program ends; cameras are never deleted at exit.
    static WzCameraList *list = makeCameraList().release();
    return list;
}
