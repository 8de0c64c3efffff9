#pragma once

// A scripted PTP camera for tests, reached the way a real one is: through a fake USB bus whose
// links speak PTP's bulk containers. A test plugs devices into a FakePtpBus, installs the bus
// into a camera list (installFakePtpBus) and drives the cameras the list finds.
//
// The device answers every operation the camera control uses from its own state (device
// information, properties, objects, events, live view); a test changes that state, replaces the
// answer of one operation (setHandler, setResponse) and reads back what the host sent (requests).
// Capturing (InitiateCapture and the vendors' release operations) stores a new JPEG image and
// announces it: on the interrupt pipe for generic and Canon cameras, in the event list that
// Nikon's GetEvent returns for Nikon cameras.

#include "capture/camera/ptp/wzptpdata.h"
#include "capture/camera/ptp/wzptpusblink.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class WzCameraList;

struct FakePtpRequest
{
    quint16 code = 0;
    quint32 transactionId = 0;
    QList<quint32> parameters;
    QByteArray data;
};

struct FakePtpReply
{
    quint16 response = 0x2001;
    QByteArray data;
    QList<quint32> parameters;
    // When set, these bytes go to the host instead of the data and response containers.
    std::optional<QList<QByteArray>> rawTransfers;
    // The device does not answer at all (the host's read times out).
    bool silent = false;
};

struct FakePtpProperty
{
    quint16 dataType = 0;
    bool writable = true;
    QVariant value;
    // 0 none, 1 range (minimum, maximum, step), 2 enumeration (values).
    quint8 form = 0;
    QVariant minimum;
    QVariant maximum;
    QVariant step;
    QList<QVariant> values;
    // Answers for its value but is not listed in the device information.
    bool unlisted = false;
};

class FakePtpDevice
{
public:
    enum Vendor { Generic, Canon, Nikon };
    using Handler = std::function<FakePtpReply(const FakePtpRequest &)>;

    explicit FakePtpDevice(Vendor vendor = Generic);

    Vendor vendor() const { return m_vendor; }
    // Names on the bus, before the device is opened.
    QString usbName = QStringLiteral("Fake USB Camera");
    QString usbManufacturer = QStringLiteral("Fake Maker");
    // The device information; its property list is taken from properties.
    WzPtpDeviceInfo info;
    QMap<quint16, FakePtpProperty> properties;
    // A change of a property through SetDevicePropValue is announced as DevicePropChanged.
    bool announcePropertyChanges = true;

    // Replaces the device's own answer to an operation.
    void setHandler(quint16 operationCode, Handler handler);
    void setResponse(quint16 operationCode, quint16 response);
    void clearHandler(quint16 operationCode) { m_handlers.remove(operationCode); }

    // An image on the camera; returns its handle. announce queues ObjectAdded for it.
    quint32 addObject(const QByteArray &bytes, const QString &fileName);
    void announce(quint16 eventCode, quint32 parameter);
    // Raw bytes for the interrupt pipe (damaged events).
    void queueInterruptData(const QByteArray &bytes) { m_interruptData.append(bytes); }
    QList<WzPtpEvent> pendingNikonEvents() const { return m_nikonEvents; }
    // The images that captures make: a small JPEG of its own colour per capture, named
    // captureFileName with the capture's number.
    QString captureFileName = QStringLiteral("IMG_%1.JPG");
    int captureCount() const { return m_captureCount; }
    QByteArray objectBytes(quint32 handle) const { return m_objects.value(handle).bytes; }

    // DeviceReady answers busy this many times before it answers OK.
    int deviceReadyBusyCount = 0;
    // What GetLiveViewImage returns while live view runs.
    QByteArray liveViewFrame;
    bool isLiveViewRunning() const { return m_liveView; }
    bool isSessionOpen() const { return m_sessionOpen; }

    // Every operation the host ran, in order.
    QList<FakePtpRequest> requests;
    QList<quint16> operationCodes() const;
    // Sends the data and the response container in one transfer, as some devices do.
    bool packReplies = false;
    int maxPacketSize = 512;
    // Zero-length packets the host sent to end a transfer.
    int zeroLengthPackets = 0;
    // Unplugged devices fail every transfer with NoDevice.
    bool plugged = true;

private:
    friend class FakePtpLink;
    struct Object
    {
        QByteArray bytes;
        QString fileName;
    };
    FakePtpReply answer(const FakePtpRequest &request);
    FakePtpReply ownAnswer(const FakePtpRequest &request);
    FakePtpReply capture(quint16 eventCode);

    Vendor m_vendor;
    QMap<quint16, Handler> m_handlers;
    QMap<quint32, Object> m_objects;
    quint32 m_nextHandle = 0x1001;
    int m_captureCount = 0;
    QList<WzPtpEvent> m_nikonEvents;
    QList<QByteArray> m_interruptData;
    bool m_liveView = false;
    bool m_sessionOpen = false;
};

class FakePtpBus : public WzPtpUsbBus
{
public:
    void plug(const QString &id, std::shared_ptr<FakePtpDevice> device);
    void unplug(const QString &id);
    // The bus cannot be read (as when the system's USB access fails).
    bool readable = true;
    // Opening fails with this reason when set.
    QString openFailure;

    std::optional<QStringList> deviceIds() override;
    WzPtpUsbDeviceName deviceName(const QString &id) override;
    std::unique_ptr<WzPtpUsbLink> openLink(const QString &id, QString *error) override;

private:
    QMap<QString, std::shared_ptr<FakePtpDevice>> m_devices;
};

// Installs a PTP back-end over a new fake bus into the list and returns the bus.
std::shared_ptr<FakePtpBus> installFakePtpBus(WzCameraList *list);

// A small JPEG image of one colour.
QByteArray fakeJpeg(const QColor &colour, int width = 16, int height = 12);
