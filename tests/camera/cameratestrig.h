#pragma once

// A camera list with one fake PTP device plugged in and its camera connected the way the capture
// dock connects it (open, readDeviceInfo, setupProperties).

#include "capture/camera/base/wzcameralist.h"
#include "capture/camera/ptp/wzusbptpcameracontrol.h"

#include "support/camera/fakeptpdevice.h"

#include <QTest>

struct PtpCameraRig
{
    explicit PtpCameraRig(FakePtpDevice::Vendor vendor = FakePtpDevice::Generic,
                          const std::function<void(FakePtpDevice &)> &prepare = {})
        : bus(installFakePtpBus(&list))
        , device(std::make_shared<FakePtpDevice>(vendor))
    {
        if (prepare)
            prepare(*device);
        bus->plug(QStringLiteral("usb:1-2"), device);
        list.refresh();
        camera = qobject_cast<WzUsbPtpCameraControl *>(list.shownCameras().value(0));
    }

    // The list deletes no camera: what the back-end put in goes with the rig.
    ~PtpCameraRig() { qDeleteAll(list.allCameras()); }

    void connectCamera()
    {
        camera->open();
        camera->readDeviceInfo();
        camera->setupProperties();
        device->requests.clear();
    }

    WzCameraList list;
    std::shared_ptr<FakePtpBus> bus;
    std::shared_ptr<FakePtpDevice> device;
    WzUsbPtpCameraControl *camera = nullptr;
};
