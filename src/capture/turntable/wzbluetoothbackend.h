#pragma once

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QList>
#include <QLowEnergyService>
#include <QObject>
#include <QStringList>

// The Bluetooth Low Energy pieces the turntable scripts use, small enough to have a second
// implementation: the system's adapter through Qt Bluetooth, or a fake peripheral in tests.

// One service of a connected peripheral.
class WzBleService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QLowEnergyService::ServiceState state() const = 0;
    virtual QString serviceName() const = 0;
    virtual void discoverDetails() = 0;
    // One line per characteristic (name, identifier, number of descriptors, properties), for
    // the debug output once the details are discovered.
    virtual QStringList characteristicDescriptions() const = 0;
    // Switches the characteristic's notifications on (01 00 into its client characteristic
    // configuration descriptor); false when the characteristic or that descriptor is missing.
    virtual bool enableNotifications(const QBluetoothUuid &characteristic) = 0;
    // A write with response.
    virtual void writeCharacteristic(const QBluetoothUuid &characteristic, const QByteArray &value) = 0;

signals:
    void stateChanged(QLowEnergyService::ServiceState state);
    void characteristicChanged(const QBluetoothUuid &characteristic, const QByteArray &value);
    void characteristicRead(const QBluetoothUuid &characteristic, const QByteArray &value);
    void descriptorRead(const QBluetoothUuid &descriptor, const QByteArray &value);
};

// The central's link to one peripheral.
class WzBleCentral : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void connectToDevice() = 0;
    virtual void disconnectFromDevice() = 0;
    virtual void discoverServices() = 0;
    virtual QList<QBluetoothUuid> services() const = 0;
    virtual QString localAddress() const = 0;
    virtual QString remoteAddress() const = 0;
    // A new object for one of the peripheral's services; null while the service is unknown
    // (before service discovery has found it).
    virtual WzBleService *createServiceObject(const QBluetoothUuid &service, QObject *parent) = 0;

signals:
    void connected();
    void disconnected();
    void serviceDiscovered(const QBluetoothUuid &service);
    void discoveryFinished();
};

// A search for Bluetooth LE devices.
class WzBleDeviceDiscovery : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start(int timeoutMs) = 0;

signals:
    void deviceDiscovered(const QBluetoothDeviceInfo &device);
    void finished();
};

// Where the Bluetooth objects come from.
class WzBluetoothBackend
{
public:
    virtual ~WzBluetoothBackend() = default;

    virtual WzBleCentral *createCentral(const QBluetoothDeviceInfo &device, QObject *parent) = 0;
    virtual WzBleDeviceDiscovery *createDiscovery(QObject *parent) = 0;

    // The installed backend, else the system's.
    static WzBluetoothBackend *instance();
    // Replaces the system's backend (tests); null brings it back. Not owned.
    static void install(WzBluetoothBackend *backend);
};

// Every device that the Bluetooth searches of the script panels found during this run, in the
// order found; a device found twice is listed twice. Ports open their device from this list.
QList<QBluetoothDeviceInfo> &discoveredBluetoothDevices();
