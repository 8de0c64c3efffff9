/*
 * Simulates a Bluetooth LE adapter with peripherals held in memory. Discoveries report the added
 * devices; a central connects, lists services and creates service objects, which then discover
 * details and switch notifications on. Centrals and service objects for one address work on the
 * same FakePeripheral, which holds the link state and the bytes written. A write goes to the
 * peripheral's respond function, and its answers return through notify() to the service objects
 * registered in receivers. Service objects use the backend even in their destructor, so it has to
 * outlive them.
 */
#include "fakebluetooth.h"

#include <QPointer>
#include <QTimer>

// Everything a real adapter reports comes later, from the event loop; so does everything here.
static void later(QObject *context, std::function<void()> work)
{
    // The context ties the call to its object: if that is destroyed before the event loop gets
    // there, the work is dropped, so the lambdas may capture this.
    QTimer::singleShot(0, context, std::move(work));
}

// Stays outside the anonymous namespace because the header forward-declares it. Each object is in
// receivers for its whole lifetime, which is how notify() finds it.
class FakeBleService : public WzBleService
{
public:
    FakeBleService(FakeBluetoothBackend *backend, FakePeripheral *peripheral, const QBluetoothUuid &uuid,
                   QObject *parent)
        : WzBleService(parent)
        , m_backend(backend)
        , m_peripheral(peripheral)
        , m_uuid(uuid)
    {
        m_backend->receivers.append(this);
    }
    ~FakeBleService() override { m_backend->receivers.removeAll(this); }

    QBluetoothUuid uuid() const { return m_uuid; }
    QLowEnergyService::ServiceState state() const override
    {
        // The discovered state belongs to the peripheral and outlasts a disconnect: a service
        // object created after details were once read starts out as RemoteServiceDiscovered.
        return m_peripheral->servicesWithDetails.contains(m_uuid) ? QLowEnergyService::RemoteServiceDiscovered
                                                                  : QLowEnergyService::RemoteService;
    }
    QString serviceName() const override { return m_uuid.toString(); }
    void discoverDetails() override
    {
        later(this, [this] {
            if (!m_peripheral->servicesWithDetails.contains(m_uuid))
                m_peripheral->servicesWithDetails.append(m_uuid);
            // Every object of the service shares its details, as in Qt Bluetooth.
            for (FakeBleService *object : std::as_const(m_backend->receivers)) {
                if (object->m_peripheral == m_peripheral && object->m_uuid == m_uuid)
                    emit object->stateChanged(QLowEnergyService::RemoteServiceDiscovered);
            }
        });
    }
    QStringList characteristicDescriptions() const override { return {}; }
    // Fails until the details are discovered, and for anything but the peripheral's receive
    // service and characteristic. The switch is shared by the peripheral's service objects and
    // goes off when the link drops.
    bool enableNotifications(const QBluetoothUuid &characteristic) override
    {
        if (state() != QLowEnergyService::RemoteServiceDiscovered || m_uuid != m_peripheral->rxService
            || characteristic != m_peripheral->rxCharacteristic)
            return false;
        m_peripheral->notificationsOn = true;
        return true;
    }
    void writeCharacteristic(const QBluetoothUuid &characteristic, const QByteArray &value) override
    {
        if (m_uuid != m_peripheral->txService || characteristic != m_peripheral->txCharacteristic
            || !m_peripheral->connected)
            return;
        m_peripheral->written.append(value);
        const QList<QByteArray> answers = m_peripheral->respond ? m_peripheral->respond(value) : QList<QByteArray>();
        // Answers go through the backend, not this object, because the receive service may differ
        // from the transmit service and then has service objects of its own.
        for (const QByteArray &answer : answers)
            m_backend->notify(m_peripheral, answer);
    }

    void deliver(const QByteArray &value)
    {
        // Checked on delivery, not when the notification was queued, so one still waiting when the
        // link drops is lost.
        if (m_uuid == m_peripheral->rxService && m_peripheral->notificationsOn && m_peripheral->connected)
            emit characteristicChanged(m_peripheral->rxCharacteristic, value);
    }
    FakePeripheral *peripheral() const { return m_peripheral; }

private:
    FakeBluetoothBackend *m_backend;
    FakePeripheral *m_peripheral;
    QBluetoothUuid m_uuid;
};

namespace {

class FakeBleCentral : public WzBleCentral
{
public:
    FakeBleCentral(FakeBluetoothBackend *backend, FakePeripheral *peripheral, QObject *parent)
        : WzBleCentral(parent)
        , m_backend(backend)
        , m_peripheral(peripheral)
    {
    }

    void connectToDevice() override
    {
        later(this, [this] {
            m_peripheral->connected = true;
            emit connected();
        });
    }
    void disconnectFromDevice() override
    {
        later(this, [this] {
            m_peripheral->connected = false;
            m_peripheral->notificationsOn = false;
            emit disconnected();
        });
    }
    void discoverServices() override
    {
        later(this, [this] {
            for (const QBluetoothUuid &uuid : serviceList()) {
                // Entered before the signal, so that a slot can call createServiceObject() for
                // this service at once; before that the call returns null.
                m_known.append(uuid);
                emit serviceDiscovered(uuid);
            }
            emit discoveryFinished();
        });
    }
    QList<QBluetoothUuid> services() const override { return m_known; }
    QString localAddress() const override { return QStringLiteral("00:00:00:00:00:00"); }
    QString remoteAddress() const override { return QStringLiteral("peripheral"); }
    WzBleService *createServiceObject(const QBluetoothUuid &service, QObject *parent) override
    {
        if (!m_known.contains(service))
            return nullptr;
        return new FakeBleService(m_backend, m_peripheral, service, parent);
    }

private:
    QList<QBluetoothUuid> serviceList() const
    {
        QList<QBluetoothUuid> list{m_peripheral->txService};
        // With the default UUIDs both are the same service, listed once; different ones give two
        // entries, transmit first.
        if (m_peripheral->rxService != m_peripheral->txService)
            list.append(m_peripheral->rxService);
        return list;
    }

    FakeBluetoothBackend *m_backend;
    FakePeripheral *m_peripheral;
    QList<QBluetoothUuid> m_known;
};

class FakeDiscovery : public WzBleDeviceDiscovery
{
public:
    FakeDiscovery(QList<QBluetoothDeviceInfo> devices, QObject *parent)
        : WzBleDeviceDiscovery(parent)
        , m_devices(std::move(devices))
    {
    }
    // Ignores its argument: the devices and then finished() come in one event-loop turn. Devices
    // added after this object was created are not in its list.
    void start(int) override
    {
        later(this, [this] {
            for (const QBluetoothDeviceInfo &device : std::as_const(m_devices))
                emit deviceDiscovered(device);
            emit finished();
        });
    }

private:
    QList<QBluetoothDeviceInfo> m_devices;
};

} // namespace

FakeBluetoothBackend::FakeBluetoothBackend()
{
    WzBluetoothBackend::install(this);
}

FakeBluetoothBackend::~FakeBluetoothBackend()
{
    WzBluetoothBackend::install(nullptr);
}

FakePeripheral &FakeBluetoothBackend::addDevice(const QString &address, const QString &name)
{
    QBluetoothDeviceInfo info(QBluetoothAddress(address), name, 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    m_devices.append(info);
    // Adding an address again returns the same peripheral. createCentral() looks it up by
    // QBluetoothAddress::toString(), so the address has to be spelled that way, in upper case with
    // colons, or the central gets a different peripheral.
    return m_peripherals[address];
}

void FakeBluetoothBackend::notify(FakePeripheral *peripheral, const QByteArray &value)
{
    // Delivered one event-loop turn later, each notification on its own, as a radio would.
    for (FakeBleService *receiver : std::as_const(receivers)) {
        if (receiver->peripheral() != peripheral)
            continue;
        QPointer<FakeBleService> guarded(receiver);
        later(receiver, [guarded, value] {
            if (guarded)
                guarded->deliver(value);
        });
    }
}

WzBleCentral *FakeBluetoothBackend::createCentral(const QBluetoothDeviceInfo &device, QObject *parent)
{
    const QString address = device.address().toString();
    auto *central = new FakeBleCentral(this, &m_peripherals[address], parent);
    m_centrals.insert(address, central);
    return central;
}

void FakeBluetoothBackend::goOutOfReach(const QString &address)
{
    m_peripherals[address].connected = false;
    m_peripherals[address].notificationsOn = false;
    // Emitted before the call returns, not through later(). values() gives a separate list, so a
    // slot that creates a new central does not disturb the loop; deleted centrals appear as null.
    for (const QPointer<WzBleCentral> &central : m_centrals.values(address)) {
        if (central)
            emit central->disconnected();
    }
}

WzBleDeviceDiscovery *FakeBluetoothBackend::createDiscovery(QObject *parent)
{
    return new FakeDiscovery(m_devices, parent);
}
