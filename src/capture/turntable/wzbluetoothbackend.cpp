/*
 * Implements the abstract Bluetooth LE classes on top of Qt Bluetooth and decides which backend
 * the program gets. A caller asks WzBluetoothBackend::instance() for a search or a central, and
 * the central hands out service objects once its service discovery has found them. Each wrapper
 * owns its Qt object as a child and passes that object's signals on as its own, so that callers
 * deal with identifiers and byte arrays rather than Qt's characteristic and descriptor objects.
 * The installed backend and the list of found devices are shared by the whole process.
 */
#include "capture/turntable/wzbluetoothbackend.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QLowEnergyController>
#include <QPointer>

namespace {

class QtBleService : public WzBleService
{
public:
    QtBleService(QLowEnergyService *service, QObject *parent)
        : WzBleService(parent)
        , m_service(service)
    {
        // Qt leaves a created service object to its caller, so the wrapper takes it over here and
        // the two are deleted together.
        service->setParent(this);
        connect(service, &QLowEnergyService::stateChanged, this, &WzBleService::stateChanged);
        // The characteristic is reduced to its identifier, which is all a second implementation
        // needs to supply.
        connect(service, &QLowEnergyService::characteristicChanged, this,
                [this](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                    emit characteristicChanged(c.uuid(), value);
                });
        connect(service, &QLowEnergyService::characteristicRead, this,
                [this](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                    emit characteristicRead(c.uuid(), value);
                });
        connect(
            service, &QLowEnergyService::descriptorRead, this,
            [this](const QLowEnergyDescriptor &d, const QByteArray &value) { emit descriptorRead(d.uuid(), value); });
    }

    QLowEnergyService::ServiceState state() const override { return m_service->state(); }
    QString serviceName() const override { return m_service->serviceName(); }
    void discoverDetails() override { m_service->discoverDetails(); }

    QStringList characteristicDescriptions() const override
    {
        QStringList lines;
        for (const QLowEnergyCharacteristic &c : m_service->characteristics()) {
            // The properties are printed as Qt's bit mask in decimal: a characteristic that can be
            // read (2) and can notify (16) ends in 18.
            lines.append(QStringLiteral("%1 %2 %3 %4")
                             .arg(c.name(), c.uuid().toString())
                             .arg(c.descriptors().size())
                             .arg(int(c.properties())));
        }
        return lines;
    }

    // The lookups work on details already discovered, so before discoverDetails has done its work
    // this gives false and the caller may try again. True means that the write was requested; the
    // peripheral has not confirmed it yet.
    bool enableNotifications(const QBluetoothUuid &characteristic) override
    {
        const QLowEnergyCharacteristic c = m_service->characteristic(characteristic);
        if (!c.isValid())
            return false;
        const QLowEnergyDescriptor configuration =
            c.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
        if (!configuration.isValid())
            return false;
        // The descriptor is a 16-bit value with its low byte first, so 01 00 is 1, the bit for
        // notifications; indications would be the next bit.
        m_service->writeDescriptor(configuration, QByteArray::fromHex("0100"));
        return true;
    }

    void writeCharacteristic(const QBluetoothUuid &characteristic, const QByteArray &value) override
    {
        const QLowEnergyCharacteristic c = m_service->characteristic(characteristic);
        // Data for a characteristic that is unknown, or not discovered yet, is dropped here, and
        // the caller gets no sign of it.
        if (c.isValid())
            m_service->writeCharacteristic(c, value, QLowEnergyService::WriteWithResponse);
    }

private:
    QLowEnergyService *m_service;
};

class QtBleCentral : public WzBleCentral
{
public:
    QtBleCentral(const QBluetoothDeviceInfo &device, QObject *parent)
        : WzBleCentral(parent)
        , m_controller(QLowEnergyController::createCentral(device, this))
    {
        connect(m_controller, &QLowEnergyController::connected, this, &WzBleCentral::connected);
        connect(m_controller, &QLowEnergyController::disconnected, this, &WzBleCentral::disconnected);
        connect(m_controller, &QLowEnergyController::serviceDiscovered, this, &WzBleCentral::serviceDiscovered);
        connect(m_controller, &QLowEnergyController::discoveryFinished, this, &WzBleCentral::discoveryFinished);
    }

    void connectToDevice() override { m_controller->connectToDevice(); }
    void disconnectFromDevice() override { m_controller->disconnectFromDevice(); }
    void discoverServices() override { m_controller->discoverServices(); }
    QList<QBluetoothUuid> services() const override { return m_controller->services(); }
    QString localAddress() const override { return m_controller->localAddress().toString(); }
    QString remoteAddress() const override { return m_controller->remoteAddress().toString(); }

    WzBleService *createServiceObject(const QBluetoothUuid &service, QObject *parent) override
    {
        // Qt gives null for a service it has not discovered. That must be caught before wrapping,
        // since the wrapper's constructor uses the pointer at once.
        QLowEnergyService *object = m_controller->createServiceObject(service);
        return object ? new QtBleService(object, parent) : nullptr;
    }

private:
    QLowEnergyController *m_controller;
};

class QtBleDeviceDiscovery : public WzBleDeviceDiscovery
{
public:
    explicit QtBleDeviceDiscovery(QObject *parent)
        : WzBleDeviceDiscovery(parent)
        , m_agent(new QBluetoothDeviceDiscoveryAgent(this))
    {
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                &WzBleDeviceDiscovery::deviceDiscovered);
        // A search that ran out, was cancelled or failed ends in the same signal, so a listener
        // waits for one event only; it does not learn which of them it was.
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, &WzBleDeviceDiscovery::finished);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, &WzBleDeviceDiscovery::finished);
        // No adapter, or one that is off: the search is over before it began.
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, &WzBleDeviceDiscovery::finished);
    }

    void start(int timeoutMs) override
    {
        // Set before the start, because a search already running keeps its old limit. Qt takes 0
        // as no limit, and this interface has no call to stop a search.
        m_agent->setLowEnergyDiscoveryTimeout(timeoutMs);
        m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    }

private:
    QBluetoothDeviceDiscoveryAgent *m_agent;
};

class QtBluetoothBackend : public WzBluetoothBackend
{
public:
    WzBleCentral *createCentral(const QBluetoothDeviceInfo &device, QObject *parent) override
    {
        return new QtBleCentral(device, parent);
    }
    WzBleDeviceDiscovery *createDiscovery(QObject *parent) override { return new QtBleDeviceDiscovery(parent); }
};

// Returns the pointer variable itself by reference, so that install can assign to it. As a local
// static it is initialised on first use, whatever the order in which other files' statics are set
// up.
WzBluetoothBackend *&installedBackend()
{
    static WzBluetoothBackend *backend = nullptr;
    return backend;
}

} // namespace

// The system backend has no state of its own; its object is created on the first call, even when
// another backend is installed.
WzBluetoothBackend *WzBluetoothBackend::instance()
{
    static QtBluetoothBackend system;
    WzBluetoothBackend *installed = installedBackend();
    return installed ? installed : &system;
}

// Affects later calls of instance() only: centrals and searches already created keep working with
// the backend they came from. The caller must keep the backend alive while it is installed.
void WzBluetoothBackend::install(WzBluetoothBackend *backend)
{
    installedBackend() = backend;
}

// Callers get the list itself, not a copy, so whatever one of them appends is seen by all, until
// the program ends.
QList<QBluetoothDeviceInfo> &discoveredBluetoothDevices()
{
    static QList<QBluetoothDeviceInfo> devices;
    return devices;
}
