/*
 * Finds PTP cameras on the USB buses through libusb and opens links to them. A device is known by
 * a text id built from its port and product numbers; deviceIds() lists these ids, and deviceName()
 * and openLink() search the bus again for the one they are given. A link does blocking bulk
 * transfers and keeps one interrupt transfer pending, whose packets are queued until
 * takeInterruptData() collects them. The interrupt callback runs only while libusb events are
 * handled. Links use the bus object's libusb context, so they must be destroyed before it.
 */
#include "capture/camera/ptp/wzlibusbbus.h"

#include "capture/camera/base/wzcameralog.h"

#include <QCoreApplication>
#include <QDebug>

#include <libusb.h>

#include <array>
#include <utility>

namespace {

// The still-image class of the USB standard, which PTP cameras present.
constexpr int kStillImageClass = 6;
constexpr int kStillImageSubclass = 1;
constexpr int kStillImageProtocol = 1;
constexpr int kMaxPortDepth = 7;
constexpr int kInterruptBufferSize = 64;
constexpr int kStringBufferSize = 256;
constexpr int kCancelWaitMs = 100;
// With 100 ms a round, closing a link waits at most about 2 seconds for its cancelled transfer.
constexpr int kCancelWaitRounds = 20;

// Gives the free functions here the same translation context as the bus class.
QString tr(const char *text)
{
    return QCoreApplication::translate("WzLibUsbBus", text);
}

// An endpoint address of 0 means "not found": address 0 is the control endpoint and cannot be a
// bulk or interrupt pipe.
struct StillImageInterface
{
    int interface = -1;
    int altSetting = 0;
    unsigned char bulkIn = 0;
    unsigned char bulkOut = 0;
    unsigned char interruptIn = 0;
    int maxPacketSize = 0;
};

// Takes the first alternate setting of the still-image class that has both bulk pipes; the
// interrupt pipe is optional. It works from descriptors alone, so the device need not be opened.
// The result holds copied numbers and stays valid after the descriptor is freed.
std::optional<StillImageInterface> findStillImageInterface(libusb_device *device)
{
    libusb_config_descriptor *config = nullptr;
    // A device that is not configured has no active configuration; its first one is read instead.
    if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS
        && libusb_get_config_descriptor(device, 0, &config) != LIBUSB_SUCCESS)
        return std::nullopt;
    std::optional<StillImageInterface> found;
    for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
        const libusb_interface &interface = config->interface[i];
        for (int a = 0; a < interface.num_altsetting && !found; ++a) {
            const libusb_interface_descriptor &setting = interface.altsetting[a];
            if (setting.bInterfaceClass != kStillImageClass || setting.bInterfaceSubClass != kStillImageSubclass
                || setting.bInterfaceProtocol != kStillImageProtocol)
                continue;
            StillImageInterface candidate;
            candidate.interface = setting.bInterfaceNumber;
            candidate.altSetting = setting.bAlternateSetting;
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor &endpoint = setting.endpoint[e];
                // The low bits of the attributes give the transfer type and the top bit of the
                // address the direction: address 0x81 with attributes 2 is bulk in, address 0x02
                // with attributes 2 is bulk out.
                const int transfer = endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
                const bool in = (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
                if (transfer == LIBUSB_TRANSFER_TYPE_BULK && in) {
                    candidate.bulkIn = endpoint.bEndpointAddress;
                    candidate.maxPacketSize = endpoint.wMaxPacketSize;
                } else if (transfer == LIBUSB_TRANSFER_TYPE_BULK) {
                    candidate.bulkOut = endpoint.bEndpointAddress;
                } else if (transfer == LIBUSB_TRANSFER_TYPE_INTERRUPT && in) {
                    candidate.interruptIn = endpoint.bEndpointAddress;
                }
            }
            if (candidate.bulkIn && candidate.bulkOut && candidate.maxPacketSize > 0)
                found = candidate;
        }
    }
    libusb_free_config_descriptor(config);
    return found;
}

// Bus and port path with vendor and product: the same while the device stays in its port.
QString deviceIdOf(libusb_device *device)
{
    libusb_device_descriptor descriptor;
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
        return {};
    std::array<uint8_t, kMaxPortDepth> ports{};
    const int depth = libusb_get_port_numbers(device, ports.data(), int(ports.size()));
    QStringList path;
    // An error makes depth negative, so the loop is skipped and the port path stays empty.
    for (int i = 0; i < depth; ++i)
        path.append(QString::number(ports[i]));
    // Bus 3, port 1, then port 4 of a hub, vendor 0x1234 and product 0xab give
    // "usb:3-1.4:1234:00ab".
    return QStringLiteral("usb:%1-%2:%3:%4")
        .arg(libusb_get_bus_number(device))
        .arg(path.join(QLatin1Char('.')))
        .arg(descriptor.idVendor, 4, 16, QLatin1Char('0'))
        .arg(descriptor.idProduct, 4, 16, QLatin1Char('0'));
}

QString openError(int code)
{
    switch (code) {
    case LIBUSB_ERROR_ACCESS:
        return tr("no permission to use the USB device (a udev rule must give you access to cameras)");
    case LIBUSB_ERROR_BUSY:
        return tr("the camera is in use by another program (for example the desktop's photo import)");
    case LIBUSB_ERROR_NO_DEVICE:
        return tr("the camera was disconnected");
    default:
        return QString::fromUtf8(libusb_strerror(libusb_error(code)));
    }
}

// Codes without a case of their own, a stalled pipe among them, become Failed.
WzPtpUsbLink::Status linkStatus(int code)
{
    switch (code) {
    case LIBUSB_SUCCESS:
        return WzPtpUsbLink::Ok;
    case LIBUSB_ERROR_TIMEOUT:
        return WzPtpUsbLink::Timeout;
    case LIBUSB_ERROR_NO_DEVICE:
        return WzPtpUsbLink::NoDevice;
    default:
        return WzPtpUsbLink::Failed;
    }
}

// The open device and its interrupt pipe. It outlives the link when a cancelled transfer has not
// completed when the link goes (a device that does not answer): the transfer's buffer and
// callback still point here, so the transfer's last callback closes the device and frees it.
struct WzLibUsbDevice
{
    WzLibUsbDevice(libusb_device_handle *deviceHandle, int interfaceNumber)
        : handle(deviceHandle)
        , interface(interfaceNumber)
    {
    }

    libusb_device_handle *handle;
    int interface;
    libusb_transfer *interrupt = nullptr;
    // True from a successful submit until a callback that does not submit again. Meanwhile libusb
    // uses the transfer and the buffer, so neither may be freed.
    bool interruptActive = false;
    // Set by the link's destructor to hand this object over to the callback, which then has to
    // close it.
    bool orphaned = false;
    std::array<unsigned char, kInterruptBufferSize> interruptBuffer{};
    // Packets in order of arrival, appended by the callback and taken out by takeInterruptData().
    QList<QByteArray> interruptData;

    // Must not be called while the transfer is pending. The interface is released before the
    // handle it was claimed through is closed, and the device object is gone afterwards.
    static void close(WzLibUsbDevice *device)
    {
        if (device->interrupt)
            libusb_free_transfer(device->interrupt);
        libusb_release_interface(device->handle, device->interface);
        libusb_close(device->handle);
        delete device;
    }
};

// Takes over an open handle whose interface is already claimed. The blocking bulk calls also
// handle libusb events, so interrupt packets can be queued during a bulk transfer.
class WzLibUsbLink : public WzPtpUsbLink
{
public:
    WzLibUsbLink(libusb_context *context, libusb_device_handle *handle, const StillImageInterface &endpoints)
        : m_context(context)
        , m_device(new WzLibUsbDevice(handle, endpoints.interface))
        , m_endpoints(endpoints)
    {
        if (m_endpoints.interruptIn)
            submitInterruptTransfer();
    }

    ~WzLibUsbLink() override
    {
        if (m_device->interruptActive) {
            // Cancelling only asks for the end of the transfer. The callback reports it, and it
            // runs only when events are handled, hence the loop; it then clears interruptActive.
            libusb_cancel_transfer(m_device->interrupt);
            timeval wait{0, kCancelWaitMs * 1000};
            for (int round = 0; m_device->interruptActive && round < kCancelWaitRounds; ++round)
                libusb_handle_events_timeout_completed(m_context, &wait, nullptr);
        }
        if (m_device->interruptActive)
            m_device->orphaned = true;
        else
            WzLibUsbDevice::close(m_device);
    }

    Status bulkWrite(const QByteArray &bytes, int timeoutMs) override
    {
        int transferred = 0;
        // libusb uses one function for both directions and so takes a non-const buffer; for an out
        // endpoint it only reads from it. A timeout of 0 waits without limit.
        const int result = libusb_bulk_transfer(m_device->handle, m_endpoints.bulkOut,
                                                reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.data())),
                                                int(bytes.size()), &transferred, unsigned(timeoutMs));
        // A stalled endpoint refuses further transfers until the halt is cleared. This write still
        // returns Failed; clearing serves the next one.
        if (result == LIBUSB_ERROR_PIPE)
            libusb_clear_halt(m_device->handle, m_endpoints.bulkOut);
        // libusb can report success for fewer bytes than asked; a partly sent block counts as
        // failed.
        if (result == LIBUSB_SUCCESS && transferred != bytes.size())
            return Failed;
        return linkStatus(result);
    }

    Status bulkRead(QByteArray &bytes, int capacity, int timeoutMs) override
    {
        // The buffer is sized to the capacity first and cut to what arrived afterwards: a capacity
        // of 512 with 12 bytes received leaves 12. Any result but success leaves it empty. A
        // device sending more than fits is an overflow, which a capacity in multiples of
        // maxPacketSize() avoids.
        bytes.resize(capacity);
        int transferred = 0;
        const int result =
            libusb_bulk_transfer(m_device->handle, m_endpoints.bulkIn, reinterpret_cast<unsigned char *>(bytes.data()),
                                 capacity, &transferred, unsigned(timeoutMs));
        if (result == LIBUSB_ERROR_PIPE)
            libusb_clear_halt(m_device->handle, m_endpoints.bulkIn);
        bytes.resize(result == LIBUSB_SUCCESS ? transferred : 0);
        return linkStatus(result);
    }

    int maxPacketSize() const override { return m_endpoints.maxPacketSize; }

    QList<QByteArray> takeInterruptData() override
    {
        // A zero timeout handles what is already waiting and returns at once, so this can be
        // polled. The exchange hands over the queue and leaves an empty one.
        timeval now{0, 0};
        libusb_handle_events_timeout_completed(m_context, &now, nullptr);
        return std::exchange(m_device->interruptData, {});
    }

private:
    void submitInterruptTransfer()
    {
        m_device->interrupt = libusb_alloc_transfer(0);
        // Without a transfer, or when submitting fails, the link still works for bulk data but
        // delivers no interrupt packets.
        if (!m_device->interrupt)
            return;
        // The device object, not the link, is the user data, because the callback may run after
        // the link is gone. The final 0 means no timeout: the transfer waits until the camera has
        // something to report.
        libusb_fill_interrupt_transfer(m_device->interrupt, m_device->handle, m_endpoints.interruptIn,
                                       m_device->interruptBuffer.data(), int(m_device->interruptBuffer.size()),
                                       &WzLibUsbLink::interruptDone, m_device, 0);
        m_device->interruptActive = libusb_submit_transfer(m_device->interrupt) == LIBUSB_SUCCESS;
    }

    static void LIBUSB_CALL interruptDone(libusb_transfer *transfer)
    {
        auto *device = static_cast<WzLibUsbDevice *>(transfer->user_data);
        // Checked first, since no link is left to collect data. Closing frees both the device and
        // this transfer, so nothing may be touched after it.
        if (device->orphaned) {
            WzLibUsbDevice::close(device);
            return;
        }
        // The bytes are copied out before the transfer is submitted again, as the next packet
        // overwrites the same buffer.
        if (transfer->status == LIBUSB_TRANSFER_COMPLETED && transfer->actual_length > 0)
            device->interruptData.append(
                QByteArray(reinterpret_cast<const char *>(transfer->buffer), transfer->actual_length));
        // Any other status, such as cancelled, stalled or disconnected, ends the listening for the
        // rest of the link's life.
        const bool keepListening =
            transfer->status == LIBUSB_TRANSFER_COMPLETED || transfer->status == LIBUSB_TRANSFER_TIMED_OUT;
        device->interruptActive = keepListening && libusb_submit_transfer(transfer) == LIBUSB_SUCCESS;
    }

    libusb_context *m_context;
    WzLibUsbDevice *m_device;
    StillImageInterface m_endpoints;
};

} // namespace

WzLibUsbBus::WzLibUsbBus()
{
    if (libusb_init(&m_context) != LIBUSB_SUCCESS) {
        qCWarning(lcCamera) << "libusb cannot be initialised; USB cameras are not available";
        // To libusb a null context means its default one, so the other methods check for null
        // before they call it.
        m_context = nullptr;
    }
}

WzLibUsbBus::~WzLibUsbBus()
{
    if (m_context)
        libusb_exit(m_context);
}

// No value means that the devices could not be listed; an empty list means that no camera was
// found.
std::optional<QStringList> WzLibUsbBus::deviceIds()
{
    if (!m_context)
        return std::nullopt;
    // Lets the late callback of a link that has gone close its device.
    timeval now{0, 0};
    libusb_handle_events_timeout_completed(m_context, &now, nullptr);
    libusb_device **devices = nullptr;
    const ssize_t count = libusb_get_device_list(m_context, &devices);
    if (count < 0)
        return std::nullopt;
    QStringList ids;
    for (ssize_t i = 0; i < count; ++i) {
        if (findStillImageInterface(devices[i]))
            ids.append(deviceIdOf(devices[i]));
    }
    // The 1 also drops the list's reference to each device, so device pointers must not be used
    // after this.
    libusb_free_device_list(devices, 1);
    return ids;
}

libusb_device *WzLibUsbBus::findDevice(const QString &id)
{
    if (!m_context)
        return nullptr;
    libusb_device **devices = nullptr;
    const ssize_t count = libusb_get_device_list(m_context, &devices);
    libusb_device *found = nullptr;
    for (ssize_t i = 0; i < count && !found; ++i) {
        // The extra reference keeps the device alive when the list is freed below.
        if (deviceIdOf(devices[i]) == id)
            found = libusb_ref_device(devices[i]);
    }
    if (count >= 0)
        libusb_free_device_list(devices, 1);
    return found;
}

// A device that is gone gives an empty name. One that cannot be opened, or has no product text, is
// named by its ids, for example "USB camera 1234:00ab".
WzPtpUsbDeviceName WzLibUsbBus::deviceName(const QString &id)
{
    WzPtpUsbDeviceName name;
    libusb_device *device = findDevice(id);
    if (!device)
        return name;
    libusb_device_descriptor descriptor{};
    libusb_device_handle *handle = nullptr;
    if (libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS
        && libusb_open(device, &handle) == LIBUSB_SUCCESS) {
        std::array<unsigned char, kStringBufferSize> text{};
        const auto readString = [&](uint8_t index) {
            // Index 0 is how a USB descriptor says that it has no such string.
            const int length =
                index ? libusb_get_string_descriptor_ascii(handle, index, text.data(), int(text.size())) : 0;
            return length > 0 ? QString::fromLatin1(reinterpret_cast<const char *>(text.data()), length).trimmed()
                              : QString();
        };
        for (const WzPtpUsbDeviceText &string : kPtpUsbDeviceTexts) {
            // Each table entry names a USB string and, as a pointer to member, the field of the
            // result that receives it.
            name.*string.field = readString(string.string == WzPtpUsbDeviceText::Product ? descriptor.iProduct
                                                                                         : descriptor.iManufacturer);
        }
        libusb_close(handle);
    }
    if (name.name.isEmpty())
        name.name = QCoreApplication::translate("WzLibUsbBus", "USB camera %1:%2")
                        .arg(descriptor.idVendor, 4, 16, QLatin1Char('0'))
                        .arg(descriptor.idProduct, 4, 16, QLatin1Char('0'));
    libusb_unref_device(device);
    return name;
}

// The error pointer is written on every failure path and must not be null. On success the link
// owns the handle and closes it.
std::unique_ptr<WzPtpUsbLink> WzLibUsbBus::openLink(const QString &id, QString *error)
{
    libusb_device *device = findDevice(id);
    if (!device) {
        *error = openError(LIBUSB_ERROR_NO_DEVICE);
        return nullptr;
    }
    const std::optional<StillImageInterface> endpoints = findStillImageInterface(device);
    libusb_device_handle *handle = nullptr;
    int result = endpoints ? libusb_open(device, &handle) : LIBUSB_ERROR_NOT_FOUND;
    // An open handle holds its own reference to the device, so the one from findDevice() can go
    // whether or not opening worked.
    libusb_unref_device(device);
    if (result == LIBUSB_SUCCESS) {
        // Must come before the claim: libusb then detaches a kernel driver while claiming and
        // attaches it again on release.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        result = libusb_claim_interface(handle, endpoints->interface);
        // An alternate setting can be selected only on a claimed interface; setting 0 is the
        // default and needs no request.
        if (result == LIBUSB_SUCCESS && endpoints->altSetting != 0)
            result = libusb_set_interface_alt_setting(handle, endpoints->interface, endpoints->altSetting);
        if (result != LIBUSB_SUCCESS)
            libusb_close(handle);
    }
    if (result != LIBUSB_SUCCESS) {
        *error = openError(result);
        return nullptr;
    }
    return std::make_unique<WzLibUsbLink>(m_context, handle, *endpoints);
}
