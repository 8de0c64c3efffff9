#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// The endpoints of one opened still-image device (USB class 6, subclass 1, protocol 1): bulk out,
// bulk in and interrupt in. libusb drives real devices (wzlibusbbus.h); tests drive a scripted
// device of their own.
class WzPtpUsbLink
{
public:
    enum Status { Ok, Timeout, NoDevice, Failed };

    virtual ~WzPtpUsbLink();

    // Sends all bytes as one transfer, ended by a short packet.
    virtual Status bulkWrite(const QByteArray &bytes, int timeoutMs) = 0;
    // Receives one transfer of at most capacity bytes (a multiple of maxPacketSize) into bytes.
    virtual Status bulkRead(QByteArray &bytes, int capacity, int timeoutMs) = 0;
    virtual int maxPacketSize() const = 0;
    // Interrupt transfers that arrived since the last call, without waiting.
    virtual QList<QByteArray> takeInterruptData() = 0;
};

// What the bus knows about a device before it is opened: texts the device says of itself, kept
// and shown as written.
struct WzPtpUsbDeviceName
{
    QString name;
    QString manufacturer;
};

// The texts of a device's USB descriptor, by the descriptor's string they come from; the bus reads
// them through this table.
struct WzPtpUsbDeviceText
{
    enum String { Product, Manufacturer };
    String string;
    const char *descriptorName;
    QString WzPtpUsbDeviceName::*field;
};
inline constexpr std::array<WzPtpUsbDeviceText, 2> kPtpUsbDeviceTexts{{
    {WzPtpUsbDeviceText::Product, "iProduct", &WzPtpUsbDeviceName::name},
    {WzPtpUsbDeviceText::Manufacturer, "iManufacturer", &WzPtpUsbDeviceName::manufacturer},
}};

// The still-image devices attached now. A device id stays the same while the device stays
// plugged in at the same port.
class WzPtpUsbBus
{
public:
    virtual ~WzPtpUsbBus();

    // Ids of the devices present; nothing when the bus could not be read.
    virtual std::optional<QStringList> deviceIds() = 0;
    virtual WzPtpUsbDeviceName deviceName(const QString &id) = 0;
    // Opens and claims the device; null with a reason in error when that fails.
    virtual std::unique_ptr<WzPtpUsbLink> openLink(const QString &id, QString *error) = 0;
};
