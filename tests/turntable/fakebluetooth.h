#pragma once

// A Bluetooth LE peripheral of our own behind the port's backend interface: it is found by
// device searches, connects, lists its services, records what the central writes and answers
// through notifications of its receive characteristic.
#include "capture/turntable/wzbluetoothbackend.h"

#include <QMap>
#include <QPointer>

#include <functional>

struct FakePeripheral
{
    QBluetoothUuid txService{QStringLiteral("{6e400001-b5a3-f393-e0a9-e50e24dcca9e}")};
    QBluetoothUuid txCharacteristic{QStringLiteral("{6e400002-b5a3-f393-e0a9-e50e24dcca9e}")};
    QBluetoothUuid rxService{QStringLiteral("{6e400001-b5a3-f393-e0a9-e50e24dcca9e}")};
    QBluetoothUuid rxCharacteristic{QStringLiteral("{6e400003-b5a3-f393-e0a9-e50e24dcca9e}")};
    // The notifications that answer one write.
    std::function<QList<QByteArray>(const QByteArray &written)> respond;

    // What the central wrote, oldest first.
    QList<QByteArray> written;
    bool connected = false;
    bool notificationsOn = false;
    QList<QBluetoothUuid> servicesWithDetails;
};

class FakeBleService;

class FakeBluetoothBackend : public WzBluetoothBackend
{
public:
    // Installs itself in place of the system's adapter; the destructor takes it out again.
    FakeBluetoothBackend();
    ~FakeBluetoothBackend() override;

    // A device the searches find; its peripheral answers a central that connects to it.
    FakePeripheral &addDevice(const QString &address, const QString &name);
    FakePeripheral &peripheral(const QString &address) { return m_peripherals[address]; }
    // Sends a notification from the peripheral, as its own device would (only a central that
    // switched notifications on receives it).
    void notify(const QString &address, const QByteArray &value) { notify(&m_peripherals[address], value); }
    void notify(FakePeripheral *peripheral, const QByteArray &value);
    // The device goes out of reach: its links drop without being asked to.
    void goOutOfReach(const QString &address);

    WzBleCentral *createCentral(const QBluetoothDeviceInfo &device, QObject *parent) override;
    WzBleDeviceDiscovery *createDiscovery(QObject *parent) override;

    QList<FakeBleService *> receivers;

private:
    QList<QBluetoothDeviceInfo> m_devices;
    QMap<QString, FakePeripheral> m_peripherals;
    QMultiMap<QString, QPointer<WzBleCentral>> m_centrals;
};
