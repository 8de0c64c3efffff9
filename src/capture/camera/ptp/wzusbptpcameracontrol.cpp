/*
 * Joins the general PTP camera to a USB device and keeps the camera list in step with the bus. The
 * control holds a transport only between open and close; the base class's PTP exchanges reach the
 * device through transaction and takeDeviceEvents, which do nothing without one. The backend
 * shares its bus with each control it creates and matches devices to controls by device id.
 */
#include "capture/camera/ptp/wzusbptpcameracontrol.h"

#include "capture/camera/base/wzcameralog.h"

#include <QDebug>

WzUsbPtpCameraControl::WzUsbPtpCameraControl(std::shared_ptr<WzPtpUsbBus> bus, const QString &deviceId)
    : m_bus(std::move(bus))
    , m_deviceId(deviceId)
{
}

WzUsbPtpCameraControl::~WzUsbPtpCameraControl() = default;

// The transport must exist before the base class opens, since its session goes through
// transaction. A transport that is already there is kept, so the device is not claimed twice;
// after a failed openLink none is stored and a later call tries again.
bool WzUsbPtpCameraControl::open()
{
    if (!m_transport) {
        QString error;
        std::unique_ptr<WzPtpUsbLink> link = m_bus->openLink(m_deviceId, &error);
        if (!link) {
            emit errorLog(tr("Cannot open the camera %1: %2").arg(name(), error));
            return false;
        }
        m_transport = std::make_unique<WzPtpUsbTransport>(std::move(link));
    }
    return WzPtpCameraControl::open();
}

// The base class closes first, while the transport can still carry its last transactions;
// resetting it then gives up the link.
bool WzUsbPtpCameraControl::close()
{
    WzPtpCameraControl::close();
    m_transport.reset();
    return false;
}

void WzUsbPtpCameraControl::readDeviceInfo()
{
    qCDebug(lcCamera) << m_deviceId;
    const WzPtpUsbDeviceName deviceName = m_bus->deviceName(m_deviceId);
    m_name = deviceName.name;
    m_manufacturer = deviceName.manufacturer;
}

// Without a transport the answer is 0, the same as for a failed exchange, and the output arguments
// are left as they were.
quint16 WzUsbPtpCameraControl::transaction(quint16 operationCode, const QList<quint32> &parameters,
                                           const QByteArray &dataOut, QList<quint32> &responseParameters,
                                           QByteArray &dataIn, qint64 expectedSize)
{
    if (!m_transport)
        return 0;
    const quint16 response =
        m_transport->transaction(operationCode, parameters, dataOut, responseParameters, dataIn, expectedSize);
    if (response == 0)
        qCDebug(lcCamera) << operationName(operationCode) << m_transport->lastError();
    return response;
}

QList<WzPtpEvent> WzUsbPtpCameraControl::takeDeviceEvents()
{
    return m_transport ? m_transport->takeEvents() : QList<WzPtpEvent>();
}

WzUsbPtpBackend::WzUsbPtpBackend(std::shared_ptr<WzPtpUsbBus> bus)
    : m_bus(std::move(bus))
{
}

// Marks and sweeps: known USB cameras start as not present, those whose id is on the bus are
// marked again, and the rest are removed. Cameras of other kinds in the list fail the cast and are
// not touched.
void WzUsbPtpBackend::enumerate(WzCameraList &list)
{
    QList<WzUsbPtpCameraControl *> known;
    for (WzCameraControl *camera : list.allCameras()) {
        if (auto *usbCamera = qobject_cast<WzUsbPtpCameraControl *>(camera)) {
            usbCamera->present = false;
            known.append(usbCamera);
        }
    }
    const std::optional<QStringList> ids = m_bus->deviceIds();
    qCDebug(lcCamera) << ids.value_or(QStringList()).size() << "USB still-image device(s) found";
    if (!ids)
        return;
    for (const QString &id : *ids) {
        const auto found = std::find_if(known.begin(), known.end(),
                                        [&id](WzUsbPtpCameraControl *camera) { return camera->deviceId() == id; });
        if (found != known.end()) {
            (*found)->present = true;
            continue;
        }
        // The name is read before the camera joins the list, so that the list gets it complete.
        auto *camera = new WzUsbPtpCameraControl(m_bus, id);
        camera->present = true;
        camera->readDeviceInfo();
        list.addCamera(camera);
    }
    for (WzUsbPtpCameraControl *camera : std::as_const(known)) {
        if (!camera->present) {
            list.removeCamera(camera);
            camera->retire();
        }
    }
}
