/*
 * Plays PTP cameras on a USB bus down to the container bytes, so the real transport and camera
 * control can run against them. FakePtpBus maps ids to devices and opens a FakePtpLink to one of
 * them. The link gathers written bytes into a request, has the device answer it at the next read,
 * and hands the reply back as transfers. Session, properties, objects and waiting events live in
 * the device, so they outlast a link. A capture stores an object and then announces its handle,
 * through interrupt data or, for Nikon, a list the host polls.
 */
#include "fakeptpdevice.h"

#include "capture/camera/base/wzcameralist.h"
#include "capture/camera/ptp/wzptpcodes.h"
#include "capture/camera/ptp/wzptpusbtransport.h"
#include "capture/camera/ptp/wzusbptpcameracontrol.h"

#include <QBuffer>
#include <QImage>

#include <utility>

namespace {

using Transport = WzPtpUsbTransport;

constexpr quint16 kResponseSessionAlreadyOpen = 0x201E;
constexpr quint16 kResponseAccessDenied = 0x200F;
constexpr quint16 kResponseInvalidPropValue = 0x201C;
constexpr quint16 kResponseNotLiveView = 0xA00B;

// The values are kept in the order given, sorted or not, and reach the host that way in the
// property description.
FakePtpProperty enumeration(quint16 type, const QVariant &value, const QList<QVariant> &values)
{
    FakePtpProperty property;
    property.dataType = type;
    property.value = value;
    property.form = WzPtpPropertyDescription::FormEnumeration;
    property.values = values;
    return property;
}

FakePtpProperty range(quint16 type, const QVariant &value, int minimum, int maximum, int step)
{
    FakePtpProperty property;
    property.dataType = type;
    property.value = value;
    property.form = WzPtpPropertyDescription::FormRange;
    property.minimum = minimum;
    property.maximum = maximum;
    property.step = step;
    return property;
}

} // namespace

// One opened connection to a fake device: parses the host's containers and hands it the device's
// answers one transfer at a time.
class FakePtpLink : public WzPtpUsbLink
{
public:
    // Sharing ownership keeps the device alive after the bus has dropped it; the link then learns
    // of the unplugging from the plugged flag.
    explicit FakePtpLink(std::shared_ptr<FakePtpDevice> device)
        : m_device(std::move(device))
    {
    }

    // Treats the writes as one byte stream: a container may be spread over several writes, and one
    // write may hold several containers. Nothing is answered here; the request waits in m_pending
    // for bulkRead().
    Status bulkWrite(const QByteArray &bytes, int) override
    {
        if (!m_device->plugged)
            return NoDevice;
        // A host sends an empty packet to end a transfer that exactly fills its last packet. The
        // parser goes by the length field and does not need it, so it is counted for the test to
        // check.
        if (bytes.isEmpty())
            ++m_device->zeroLengthPackets;
        m_written.append(bytes);
        while (m_written.size() >= Transport::kHeaderSize) {
            WzPtpDataReader reader(m_written);
            const quint32 length = reader.u32();
            const quint16 type = reader.u16();
            const quint16 code = reader.u16();
            const quint32 transactionId = reader.u32();
            // The length counts the header too, so a command with two parameters has 12 + 8 = 20.
            // A length of 0 would remove nothing from m_written and keep this loop running
            // forever.
            if (length < quint32(Transport::kHeaderSize))
                qFatal("fake PTP device: the host sent a container of length %u", length);
            // The rest of the container has yet to come; what is here stays in m_written for the
            // next write.
            if (m_written.size() < qsizetype(length))
                break;
            const QByteArray payload = m_written.mid(Transport::kHeaderSize, length - Transport::kHeaderSize);
            m_written.remove(0, length);
            if (type == Transport::Command) {
                FakePtpRequest request;
                request.code = code;
                request.transactionId = transactionId;
                WzPtpDataReader parameters(payload);
                while (!parameters.atEnd())
                    request.parameters.append(parameters.u32());
                // A new command takes the place of one that was not read yet, which then goes
                // unanswered.
                m_pending = request;
                // Kept apart from m_pending, which is emptied before queueReply() needs the id and
                // the code for the reply's containers.
                m_transactionId = transactionId;
                m_lastCode = code;
            } else if (type == Transport::Data && m_pending) {
                // Data that arrives with no command waiting is dropped.
                m_pending->data = payload;
            }
        }
        return Ok;
    }

    Status bulkRead(QByteArray &bytes, int capacity, int) override
    {
        if (!m_device->plugged)
            return NoDevice;
        // Answering waits for the first read because a data container may follow the command;
        // answering on the command itself would miss it. Emptying m_pending lets each request be
        // answered once.
        if (m_transfers.isEmpty() && m_pending)
            queueReply(m_device->answer(*std::exchange(m_pending, std::nullopt)));
        // Reports the timeout at once instead of waiting, so tests of silent devices stay fast.
        if (m_transfers.isEmpty())
            return Timeout;
        // A transfer larger than the host's buffer is given out in pieces: 1000 bytes read with a
        // capacity of 512 come as 512 and then 488.
        QByteArray &next = m_transfers.first();
        if (next.size() <= capacity) {
            bytes = m_transfers.takeFirst();
        } else {
            bytes = next.left(capacity);
            next.remove(0, capacity);
        }
        return Ok;
    }

    int maxPacketSize() const override { return m_device->maxPacketSize; }

    QList<QByteArray> takeInterruptData() override
    {
        if (!m_device->plugged)
            return {};
        // The events wait in the device, not in the link, and taking them empties the list, so
        // each is delivered once.
        return std::exchange(m_device->m_interruptData, {});
    }

private:
    void queueReply(const FakePtpReply &reply)
    {
        // With nothing queued, the host's read ends in a timeout.
        if (reply.silent)
            return;
        // Raw transfers go out without containers around them, so a test can send broken or oddly
        // split replies. Replacing the list loses nothing, since bulkRead() calls this when it is
        // empty.
        if (reply.rawTransfers) {
            m_transfers = *reply.rawTransfers;
            return;
        }
        QByteArray data;
        // Empty data gets no data container: an object of 0 bytes is answered by the response
        // alone.
        if (!reply.data.isEmpty())
            data = Transport::dataContainer(m_lastCode, m_transactionId, reply.data);
        const QByteArray response =
            Transport::container(Transport::Response, reply.response, m_transactionId, reply.parameters);
        // Packed, the data and the response share one transfer, and the host has to part them by
        // the length in the first header.
        if (m_device->packReplies) {
            m_transfers.append(data + response);
        } else {
            if (!data.isEmpty())
                m_transfers.append(data);
            m_transfers.append(response);
        }
    }

    std::shared_ptr<FakePtpDevice> m_device;
    QByteArray m_written;
    std::optional<FakePtpRequest> m_pending;
    quint32 m_transactionId = 0;
    quint16 m_lastCode = 0;
    QList<QByteArray> m_transfers;

    friend class FakePtpDevice;
};

FakePtpDevice::FakePtpDevice(Vendor vendor)
    : m_vendor(vendor)
{
    info.standardVersion = 100;
    info.functionalMode = 0;
    // What the device claims to support. ownAnswer() does not consult this list, so taking an
    // operation out changes the claim and not the answer. The property list is missing here
    // because GetDeviceInfo builds it from the properties map.
    info.operations = {WzPtp::GetDeviceInfo,     WzPtp::OpenSession,        WzPtp::CloseSession,
                       WzPtp::GetObjectInfo,     WzPtp::GetObject,          WzPtp::InitiateCapture,
                       WzPtp::GetDevicePropDesc, WzPtp::GetDevicePropValue, WzPtp::SetDevicePropValue};
    info.events = {WzPtp::EventObjectAdded, WzPtp::EventDevicePropChanged};
    info.captureFormats = {0x3801};
    info.imageFormats = {0x3801, 0x3000};
    info.deviceVersion = QStringLiteral("1.0");
    info.serialNumber = QStringLiteral("0000123456");

    properties.insert(WzPtp::PropBatteryLevel, range(WzPtp::TypeUInt8, 80, 0, 100, 1));
    properties[WzPtp::PropBatteryLevel].writable = false;
    // PTP gives f-numbers times 100, so 560 is f/5.6.
    properties.insert(WzPtp::PropFNumber, enumeration(WzPtp::TypeUInt16, 560, {800, 280, 560, 400}));
    properties.insert(WzPtp::PropExposureTime,
                      enumeration(WzPtp::TypeUInt32, 125, {125, 40, 10000, 2500, 0xFFFFFFFFu}));
    properties.insert(WzPtp::PropWhiteBalance, enumeration(WzPtp::TypeUInt16, 2, {2, 4, 5, 6, 0x8010}));
    properties.insert(WzPtp::PropExposureIndex, enumeration(WzPtp::TypeUInt16, 100, {100, 200, 400}));
    properties.insert(WzPtp::PropImageSize, enumeration(WzPtp::TypeString, QStringLiteral("6000x4000"),
                                                        {QStringLiteral("6000x4000"), QStringLiteral("3000x2000")}));

    switch (vendor) {
    case Generic:
        info.manufacturer = QStringLiteral("Generic Imaging");
        info.model = QStringLiteral("PTP Cam");
        break;
    case Canon:
        info.vendorExtensionId = 11;
        info.manufacturer = QStringLiteral("Canon Inc.");
        info.model = QStringLiteral("Canon EOS Fake");
        // Each vendor's additions here have their counterpart in that vendor's switch in
        // ownAnswer(); an operation added to one place usually needs the other.
        info.operations += {WzPtp::CanonRemoteRelease, WzPtp::CanonSetDevicePropValueEx, WzPtp::CanonResetUILock,
                            WzPtp::CanonRequestDevPropValue, WzPtp::CanonDoAf};
        break;
    case Nikon:
        info.vendorExtensionId = 10;
        info.manufacturer = QStringLiteral("Nikon Corporation");
        info.model = QStringLiteral("D750");
        info.operations += {WzPtp::NikonInitiateCaptureRecInSdram,
                            WzPtp::NikonAfDrive,
                            WzPtp::NikonGetEvent,
                            WzPtp::NikonDeviceReady,
                            WzPtp::NikonAfAndCaptureRecInSdram,
                            WzPtp::NikonStartLiveView,
                            WzPtp::NikonEndLiveView,
                            WzPtp::NikonGetLiveViewImage,
                            WzPtp::NikonMfDrive};
        info.events += WzPtp::EventNikonObjectAddedInSdram;
        properties.insert(WzPtp::PropExposureProgramMode, enumeration(WzPtp::TypeUInt16, 1, {1, 2, 3, 4, 0x8012}));
        properties.insert(WzPtp::PropCompressionSetting, enumeration(WzPtp::TypeUInt8, 2, {0, 1, 2, 4}));
        properties.insert(WzPtp::PropNikonRecordingMedia, enumeration(WzPtp::TypeUInt8, 0, {0, 1}));
        properties.insert(WzPtp::PropNikonLiveViewProhibition, FakePtpProperty{WzPtp::TypeUInt32, false, 0u});
        properties.insert(WzPtp::PropNikonLiveViewStatus, FakePtpProperty{WzPtp::TypeUInt8, false, 0});
        properties.insert(WzPtp::PropNikonExposureIndicateStatus, range(WzPtp::TypeInt8, -3, -12, 12, 1));
        properties[WzPtp::PropNikonExposureIndicateStatus].writable = false;
        break;
    }
}

// The handler replaces the built-in answer entirely: for an operation such as OpenSession or a
// capture, the device's state stays as it was unless the handler changes it.
void FakePtpDevice::setHandler(quint16 operationCode, Handler handler)
{
    m_handlers.insert(operationCode, std::move(handler));
}

void FakePtpDevice::setResponse(quint16 operationCode, quint16 response)
{
    setHandler(operationCode, [response](const FakePtpRequest &) { return FakePtpReply{response}; });
}

// Includes requests that a handler answered, since answer() records them first.
QList<quint16> FakePtpDevice::operationCodes() const
{
    QList<quint16> codes;
    for (const FakePtpRequest &request : requests)
        codes.append(request.code);
    return codes;
}

// Stores the object without telling the host; a test that wants an event calls announce() with the
// handle returned.
quint32 FakePtpDevice::addObject(const QByteArray &bytes, const QString &fileName)
{
    const quint32 handle = m_nextHandle++;
    m_objects.insert(handle, {bytes, fileName});
    return handle;
}

void FakePtpDevice::announce(quint16 eventCode, quint32 parameter)
{
    // Nikon events wait until the host asks with NikonGetEvent, while the others go out as
    // interrupt containers, with transaction id 0 because they belong to no request.
    if (m_vendor == Nikon)
        m_nikonEvents.append(WzPtpEvent{eventCode, {parameter}});
    else
        m_interruptData.append(Transport::container(Transport::Event, eventCode, 0, {parameter}));
}

FakePtpReply FakePtpDevice::capture(quint16 eventCode)
{
    ++m_captureCount;
    // Moves the hue by 47 degrees per capture, so pictures can be told apart: the first has 47,
    // the second 94, and the eighth 376 - 360 = 16.
    const QColor colour = QColor::fromHsv((m_captureCount * 47) % 360, 200, 220);
    // The number is padded to four digits, so the seventh capture puts 0007 into the name. The
    // object is stored before the event goes out, so that the host finds it under the announced
    // handle.
    const quint32 handle = addObject(fakeJpeg(colour), captureFileName.arg(m_captureCount, 4, 10, QLatin1Char('0')));
    announce(eventCode, handle);
    return {};
}

FakePtpReply FakePtpDevice::answer(const FakePtpRequest &request)
{
    // Recorded before a handler is chosen, so the test sees the request whoever answers it.
    requests.append(request);
    if (const auto handler = m_handlers.constFind(request.code); handler != m_handlers.constEnd())
        return (*handler)(request);
    return ownAnswer(request);
}

FakePtpReply FakePtpDevice::ownAnswer(const FakePtpRequest &request)
{
    // A missing parameter counts as 0. The lookup is made for every operation, but the iterator
    // may be read only where knownProperty has been checked.
    const quint32 first = request.parameters.value(0);
    const auto property = properties.find(quint16(first));
    const bool knownProperty = property != properties.end();
    switch (request.code) {
    case WzPtp::GetDeviceInfo: {
        // Works on a copy, so info itself keeps whatever a test put there. A property marked
        // unlisted is left out of the list yet still answers when asked for by its code.
        WzPtpDeviceInfo listed = info;
        listed.properties.clear();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            if (!it->unlisted)
                listed.properties.append(it.key());
        }
        return {WzPtp::ResponseOk, encodePtpDeviceInfo(listed)};
    }
    case WzPtp::OpenSession:
        // The session belongs to the device: a link dropped without CloseSession leaves it open,
        // and the next OpenSession is answered with "already open".
        if (m_sessionOpen)
            return {kResponseSessionAlreadyOpen};
        m_sessionOpen = true;
        return {};
    case WzPtp::CloseSession:
        m_sessionOpen = false;
        return {};
    case WzPtp::GetDevicePropDesc: {
        if (!knownProperty)
            return {WzPtp::ResponseDevicePropNotSupported};
        WzPtpPropertyDescription description;
        description.code = quint16(first);
        description.dataType = property->dataType;
        description.writable = property->writable;
        // The fake keeps one value per property, so the factory default follows each change.
        description.factoryDefault = property->value;
        description.currentValue = property->value;
        description.formFlag = property->form;
        description.minimum = property->minimum;
        description.maximum = property->maximum;
        description.step = property->step;
        description.values = property->values;
        return {WzPtp::ResponseOk, encodePtpPropertyDescription(description)};
    }
    case WzPtp::GetDevicePropValue:
        if (!knownProperty)
            return {WzPtp::ResponseDevicePropNotSupported};
        return {WzPtp::ResponseOk, encodePtpValue(property->dataType, property->value)};
    case WzPtp::SetDevicePropValue: {
        if (!knownProperty)
            return {WzPtp::ResponseDevicePropNotSupported};
        if (!property->writable)
            return {kResponseAccessDenied};
        // Decoded by the property's own type, but not compared with its range or allowed values.
        // The separate test for empty data refuses a request whose data container never came.
        const std::optional<QVariant> value = decodePtpValue(property->dataType, request.data);
        if (!value || request.data.isEmpty())
            return {kResponseInvalidPropValue};
        property->value = *value;
        // Comes after the new value is stored, so a host that reacts by reading the property gets
        // the new one.
        if (announcePropertyChanges)
            announce(WzPtp::EventDevicePropChanged, first);
        return {};
    }
    case WzPtp::GetObjectInfo:
        if (!m_objects.contains(first))
            return {WzPtp::ResponseInvalidObjectHandle};
        return {WzPtp::ResponseOk,
                encodePtpObjectInfo({quint32(m_objects[first].bytes.size()), m_objects[first].fileName})};
    // The object stays stored after it is sent, so it can be fetched again.
    case WzPtp::GetObject:
        if (!m_objects.contains(first))
            return {WzPtp::ResponseInvalidObjectHandle};
        return {WzPtp::ResponseOk, m_objects[first].bytes};
    case WzPtp::InitiateCapture:
        return capture(WzPtp::EventObjectAdded);
    // Codes not handled above go on to the vendor's own switch; a generic device skips both and
    // answers that the operation is not supported.
    default:
        break;
    }
    if (m_vendor == Canon) {
        switch (request.code) {
        case WzPtp::CanonRemoteRelease:
            return capture(WzPtp::EventObjectAdded);
        case WzPtp::CanonResetUILock:
        case WzPtp::CanonDoAf:
            return {};
        case WzPtp::CanonRequestDevPropValue:
            return {WzPtp::ResponseOk, QByteArray(8, '\0')};
        case WzPtp::CanonSetDevicePropValueEx: {
            WzPtpDataReader reader(request.data);
            // The data is three 32-bit numbers, and the first two are skipped without a check. The
            // third switches live view on when it is 2 and off otherwise.
            reader.u32();
            reader.u32();
            m_liveView = reader.u32() == 2;
            return {};
        }
        default:
            break;
        }
    }
    if (m_vendor == Nikon) {
        switch (request.code) {
        case WzPtp::NikonInitiateCaptureRecInSdram:
        case WzPtp::NikonAfAndCaptureRecInSdram:
            return capture(WzPtp::EventNikonObjectAddedInSdram);
        case WzPtp::NikonGetEvent:
            // Polling empties the list, so a second poll with nothing new gets an empty one.
            return {WzPtp::ResponseOk, encodeNikonEvents(std::exchange(m_nikonEvents, {}))};
        case WzPtp::NikonDeviceReady:
            // Counts down one per poll: set to 2, the device answers busy twice and then ready.
            if (deviceReadyBusyCount > 0) {
                --deviceReadyBusyCount;
                return {WzPtp::ResponseDeviceBusy};
            }
            return {};
        case WzPtp::NikonStartLiveView:
            m_liveView = true;
            // Kept in step with m_liveView so that a host reading the status property sees the
            // change.
            properties[WzPtp::PropNikonLiveViewStatus].value = 1;
            return {};
        case WzPtp::NikonEndLiveView:
            m_liveView = false;
            properties[WzPtp::PropNikonLiveViewStatus].value = 0;
            return {};
        case WzPtp::NikonGetLiveViewImage:
            // The frame is refused until NikonStartLiveView and again after NikonEndLiveView.
            if (!m_liveView)
                return {kResponseNotLiveView};
            return {WzPtp::ResponseOk, liveViewFrame};
        case WzPtp::NikonAfDrive:
        case WzPtp::NikonMfDrive:
            return {};
        default:
            break;
        }
    }
    return {WzPtp::ResponseOperationNotSupported};
}

void FakePtpBus::plug(const QString &id, std::shared_ptr<FakePtpDevice> device)
{
    // Sets the flag again, so a device that was unplugged can be plugged back in with its objects
    // and properties kept.
    device->plugged = true;
    m_devices.insert(id, std::move(device));
}

void FakePtpBus::unplug(const QString &id)
{
    // Open links hold the device themselves, so removing it from the map would not reach them;
    // clearing the flag makes their transfers report that the device is gone.
    if (const auto device = m_devices.take(id))
        device->plugged = false;
}

std::optional<QStringList> FakePtpBus::deviceIds()
{
    // No value means that the bus could not be read, which differs from an empty list, a bus with
    // no devices.
    if (!readable)
        return std::nullopt;
    return m_devices.keys();
}

WzPtpUsbDeviceName FakePtpBus::deviceName(const QString &id)
{
    const auto device = m_devices.value(id);
    if (!device)
        return {};
    return {device->usbName, device->usbManufacturer};
}

std::unique_ptr<WzPtpUsbLink> FakePtpBus::openLink(const QString &id, QString *error)
{
    const auto device = m_devices.value(id);
    // A missing device is reported as such even when openFailure is set. On failure the message is
    // written through error without a check, so callers must pass a valid pointer.
    if (!device || !openFailure.isEmpty()) {
        *error = device ? openFailure : QStringLiteral("no such device");
        return nullptr;
    }
    return std::make_unique<FakePtpLink>(device);
}

std::shared_ptr<FakePtpBus> installFakePtpBus(WzCameraList *list)
{
    auto bus = std::make_shared<FakePtpBus>();
    // The backend and the test share the bus, so devices plugged in through the returned pointer
    // are visible to the list's backend.
    list->setBackend(WzCameraList::PtpBackend, std::make_unique<WzUsbPtpBackend>(bus));
    return bus;
}

QByteArray fakeJpeg(const QColor &colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is lossy even at quality 95, so compare a decoded pixel with the colour allowing a
    // small difference. If the image cannot be written, the result holds no usable picture.
    image.save(&buffer, "JPG", 95);
    return bytes;
}
