#pragma once

#include "capture/camera/ptp/wzptpusblink.h"

struct libusb_context;
struct libusb_device;

// The still-image devices of the machine's USB buses, through libusb. The user needs write access
// to the device nodes (see the README); devices that cannot be opened are still listed, under a
// name made of their vendor and product ids.
class WzLibUsbBus : public WzPtpUsbBus
{
public:
    WzLibUsbBus();
    ~WzLibUsbBus() override;
    WzLibUsbBus(const WzLibUsbBus &) = delete;
    WzLibUsbBus &operator=(const WzLibUsbBus &) = delete;

    std::optional<QStringList> deviceIds() override;
    WzPtpUsbDeviceName deviceName(const QString &id) override;
    std::unique_ptr<WzPtpUsbLink> openLink(const QString &id, QString *error) override;

private:
    // The device with this id, referenced (the caller unrefs it); null when it is gone.
    libusb_device *findDevice(const QString &id);

    libusb_context *m_context = nullptr;
};
