#pragma once

#include "capture/camera/base/wzcameralist.h"
#include "capture/camera/ptp/wzptpcameracontrol.h"
#include "capture/camera/ptp/wzptpusbtransport.h"

#include <memory>

// A PTP camera on the USB bus: one object per device, known by the bus's device id across
// enumerations. Closed until open claims the device and starts the PTP session.
class WzUsbPtpCameraControl : public WzPtpCameraControl
{
    Q_OBJECT
public:
    WzUsbPtpCameraControl(std::shared_ptr<WzPtpUsbBus> bus, const QString &deviceId);
    ~WzUsbPtpCameraControl() override;

    QString deviceId() const { return m_deviceId; }
    bool isOpen() const { return m_transport != nullptr; }

    bool open() override;
    bool close() override;
    // The name and maker the device gives on the bus; the PTP device information comes with
    // setupProperties.
    void readDeviceInfo() override;
    quint16 transaction(quint16 operationCode, const QList<quint32> &parameters, const QByteArray &dataOut,
                        QList<quint32> &responseParameters, QByteArray &dataIn, qint64 expectedSize) override;

protected:
    QList<WzPtpEvent> takeDeviceEvents() override;

private:
    std::shared_ptr<WzPtpUsbBus> m_bus;
    QString m_deviceId;
    std::unique_ptr<WzPtpUsbTransport> m_transport;
};

// Keeps one WzUsbPtpCameraControl per still-image device of the bus in the camera list: new
// devices are added, vanished ones removed and deleted. When the bus cannot be read, known
// cameras stay.
class WzUsbPtpBackend : public WzCameraBackend
{
public:
    explicit WzUsbPtpBackend(std::shared_ptr<WzPtpUsbBus> bus);
    void enumerate(WzCameraList &list) override;

private:
    std::shared_ptr<WzPtpUsbBus> m_bus;
};
