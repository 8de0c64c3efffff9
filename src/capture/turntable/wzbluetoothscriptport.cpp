/*
 * Turns the event-driven Bluetooth LE link into a port that a script can read as if it blocked.
 * open() picks a discovered device and starts connecting; the connection leads to service
 * discovery, and only its end makes the port open. The first sendData creates the service objects
 * for both directions and asks for notifications. Each notification then goes into m_messages,
 * from which the byte, line and message reads all take, and is announced through newMessage.
 * Waiting reads process events, so handlers run during them and may even delete the port.
 */
#include "capture/turntable/wzbluetoothscriptport.h"

#include "capture/turntable/wzbluetoothbackend.h"
#include "capture/turntable/wzscriptruntime.h"
#include "capture/turntable/wzturntablelog.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {

// The Nordic UART service, which most serial-over-Bluetooth LE modules offer.
const QBluetoothUuid nordicUartService(QStringLiteral("{6e400001-b5a3-f393-e0a9-e50e24dcca9e}"));
// Tx and Rx are seen from this program: it writes to the first and is notified by the second.
const QBluetoothUuid nordicUartTx(QStringLiteral("{6e400002-b5a3-f393-e0a9-e50e24dcca9e}"));
const QBluetoothUuid nordicUartRx(QStringLiteral("{6e400003-b5a3-f393-e0a9-e50e24dcca9e}"));

} // namespace

// The setters may replace these defaults. The services are looked up when the first sendData
// creates their objects, so a service set later has no effect until the port is opened again.
WzBluetoothScriptPort::WzBluetoothScriptPort(QObject *parent)
    : WzScriptPort(parent)
    , m_txService(nordicUartService)
    , m_rxService(nordicUartService)
    , m_txCharacteristic(nordicUartTx)
    , m_rxCharacteristic(nordicUartRx)
{
}

bool WzBluetoothScriptPort::isOpen() const
{
    return m_central && m_servicesDiscovered;
}

bool WzBluetoothScriptPort::open()
{
    const QList<QBluetoothDeviceInfo> &devices = discoveredBluetoothDevices();
    // Searched from the back, so that a device listed more than once is taken from its latest
    // entry: of A, B, A the second A is used.
    auto found = std::find_if(devices.rbegin(), devices.rend(), [this](const QBluetoothDeviceInfo &device) {
        return device.address().toString() == m_portName;
    });
    if (found == devices.rend())
        return false;
    qCDebug(lcTurntable) << found->name();
    // The service objects are children of the central and go with it. The flags are reset as well,
    // or the new link would count as open and notifying before it is.
    delete m_central.data();
    m_txObject.clear();
    m_rxObject.clear();
    m_servicesDiscovered = false;
    m_notificationsOn = false;
    m_closing = false;
    m_central = WzBluetoothBackend::instance()->createCentral(*found, this);
    connect(m_central, &WzBleCentral::connected, this, &WzBluetoothScriptPort::deviceConnected);
    connect(m_central, &WzBleCentral::disconnected, this, &WzBluetoothScriptPort::deviceDisconnected);
    connect(m_central, &WzBleCentral::serviceDiscovered, this, &WzBluetoothScriptPort::addLowEnergyService);
    connect(m_central, &WzBleCentral::discoveryFinished, this, [this] {
        m_servicesDiscovered = true;
        qCDebug(lcTurntable) << "Done";
    });
    // Comes last, so that no signal of the new central is missed. True only says that connecting
    // has begun; isOpen() follows later, once events have been processed.
    m_central->connectToDevice();
    return true;
}

void WzBluetoothScriptPort::close()
{
    // Set before disconnecting, so that deviceDisconnected finds it even if the signal comes
    // during the call.
    m_closing = true;
    if (m_central)
        m_central->disconnectFromDevice();
}

void WzBluetoothScriptPort::deviceConnected()
{
    qCDebug(lcTurntable) << "Connected" << m_central->localAddress() << m_central->remoteAddress();
    for (const QBluetoothUuid &uuid : m_central->services())
        qCDebug(lcTurntable) << uuid.toString();
    m_central->discoverServices();
}

void WzBluetoothScriptPort::deviceDisconnected()
{
    // Must be read before the flag is cleared, because isOpen() depends on it. A link that breaks
    // before service discovery has finished is therefore not reported as lost.
    const bool wasOpen = isOpen();
    m_servicesDiscovered = false;
    qCDebug(lcTurntable) << "Disconnected";
    // Not asked for: the device went out of reach or was switched off.
    if (wasOpen && !m_closing)
        emit lost(tr("the device is out of reach"));
}

void WzBluetoothScriptPort::addLowEnergyService(const QBluetoothUuid &uuid)
{
    qCDebug(lcTurntable) << "newService" << uuid.toString();
    // Details are discovered once per service; later objects for it share them.
    WzBleService *service = m_central->createServiceObject(uuid, m_central);
    if (!service)
        return;
    m_discoveredServices.append(service);
    service->discoverDetails();
    qCDebug(lcTurntable) << "State" << service->state() << service->serviceName();
}

int WzBluetoothScriptPort::sendData(const QByteArray &data)
{
    if (!m_central)
        return 0;
    // Created on first use. After a failure both pointers are null again, so the next call makes
    // another attempt. The result 1 means handed to the service, not received by the device.
    if (!m_txObject)
        createTransferServices();
    if (!m_txObject)
        return 0;
    m_txObject->writeCharacteristic(m_txCharacteristic, data);
    return 1;
}

// Sets up both directions or neither. With one service for both, a single object serves as
// m_txObject and m_rxObject.
void WzBluetoothScriptPort::createTransferServices()
{
    m_txObject = m_central->createServiceObject(m_txService, m_central);
    m_rxObject =
        m_rxService == m_txService ? m_txObject.data() : m_central->createServiceObject(m_rxService, m_central);
    if (!m_txObject || !m_rxObject) {
        // If both pointers share one object, the first delete clears both QPointers and the second
        // deletes null.
        delete m_txObject.data();
        delete m_rxObject.data();
        return;
    }
    connect(m_txObject, &WzBleService::stateChanged, this, &WzBluetoothScriptPort::serviceDetailsDiscovered);
    // A second connection to the same object would run the handler twice for each change.
    if (m_rxObject != m_txObject)
        connect(m_rxObject, &WzBleService::stateChanged, this, &WzBluetoothScriptPort::serviceDetailsDiscovered);
    connect(m_rxObject, &WzBleService::characteristicChanged, this, &WzBluetoothScriptPort::characteristicChanged);
    connect(m_rxObject, &WzBleService::characteristicRead, this,
            [](const QBluetoothUuid &, const QByteArray &value) { qCDebug(lcTurntable) << "V" << value.toHex(); });
    connect(m_rxObject, &WzBleService::descriptorRead, this,
            [](const QBluetoothUuid &, const QByteArray &value) { qCDebug(lcTurntable) << "D" << value.toHex(); });
    // Tried at once, since the details may already be known and then no further state change would
    // trigger it.
    enableNotifications();
}

// Called from two places; the flag keeps the descriptor from being written again after a success,
// while a failed attempt leaves it false for the next call.
void WzBluetoothScriptPort::enableNotifications()
{
    if (m_rxObject && !m_notificationsOn)
        m_notificationsOn = m_rxObject->enableNotifications(m_rxCharacteristic);
}

void WzBluetoothScriptPort::serviceDetailsDiscovered(QLowEnergyService::ServiceState state)
{
    qCDebug(lcTurntable) << "New State" << state;
    if (state != QLowEnergyService::RemoteServiceDiscovered)
        return;
    // sender() is valid here because this slot is reached through a signal. With two services it
    // runs for each of them, and notifications go on when the receiving one is ready.
    if (auto *service = qobject_cast<WzBleService *>(sender())) {
        for (const QString &line : service->characteristicDescriptions())
            qCDebug(lcTurntable) << line;
    }
    // The first write may come before the details are known; notifications go on as soon as
    // they are.
    enableNotifications();
}

void WzBluetoothScriptPort::characteristicChanged(const QBluetoothUuid &characteristic, const QByteArray &value)
{
    qCDebug(lcTurntable) << "New V" << characteristic.toString() << value.toHex();
    // Two queues, because reading and announcing are independent: a handler that takes the message
    // from m_messages does not keep it from being announced, and announcing does not consume it.
    m_messages.append(value);
    m_unannounced.append(value);
    // A handler that waits processes events, so B may arrive while A is being announced. The inner
    // call only queues B and returns; the outer loop announces it once A's handler is done.
    if (m_announcing)
        return;
    QPointer<WzBluetoothScriptPort> self(this);
    m_announcing = true;
    while (!m_unannounced.isEmpty()) {
        emit newMessage(m_unannounced.takeFirst());
        // The handler may have deleted the port; no member may be touched after that, not even
        // m_announcing.
        if (!self)
            return;
    }
    m_announcing = false;
}

int WzBluetoothScriptPort::bytesAvailable()
{
    return int(queuedBytes().size());
}

QByteArray WzBluetoothScriptPort::queuedBytes() const
{
    QByteArray all;
    for (const QByteArray &message : m_messages)
        all.append(message);
    return all;
}

// Joins the messages, so the borders between notifications are lost; readMessage and getMessage
// keep them.
QByteArray WzBluetoothScriptPort::readAll()
{
    const QByteArray all = queuedBytes();
    m_messages.clear();
    return scriptBytes(all);
}

// Takes from the oldest message: from "" and "ab" it drops the empty one, gives 'a' and leaves
// "b". A later readMessage then returns only that rest.
bool WzBluetoothScriptPort::takeByte(char *byte)
{
    // An empty notification holds no byte; it must not stall byte-wise reads.
    while (!m_messages.isEmpty() && m_messages.first().isEmpty())
        m_messages.removeFirst();
    if (m_messages.isEmpty())
        return false;
    QByteArray &oldest = m_messages.first();
    *byte = oldest.at(0);
    oldest.remove(0, 1);
    if (oldest.isEmpty())
        m_messages.removeFirst();
    return true;
}

// The requested time is ignored: each call sleeps 1 ms, to spare the processor, and then lets
// notifications in. Callers loop against their own clock and must stop on false, which means that
// the port was deleted meanwhile.
bool WzBluetoothScriptPort::waitForBytes(int)
{
    QPointer<WzBluetoothScriptPort> self(this);
    QThread::msleep(1);
    WzScriptRuntime::processEvents();
    return !self.isNull();
}

QByteArray WzBluetoothScriptPort::readRawData(int mstimeout, int len)
{
    mstimeout = replyWindow(mstimeout);
    QElapsedTimer clock;
    clock.start();
    QByteArray result;
    while (result.size() < len) {
        char byte = 0;
        // Queued bytes are taken before the clock is looked at, so they are returned even when no
        // time is left. If 4 bytes are wanted and only 3 arrive in time, the result is those 3.
        if (takeByte(&byte)) {
            result.append(byte);
            continue;
        }
        const qint64 left = mstimeout - clock.elapsed();
        if (left <= 0 || WzScriptRuntime::instance().interrupted() || !waitForBytes(int(left)))
            break;
    }
    return scriptBytes(result);
}

// Looks at the joined messages, so a line may span notifications: "ab" followed by "c\n" holds
// one.
bool WzBluetoothScriptPort::hasLine(const QString &endSeq)
{
    return lineLength(queuedBytes(), endSeq.toLatin1()) >= 0;
}

bool WzBluetoothScriptPort::waitForMessage(int mstimeout)
{
    mstimeout = replyWindow(mstimeout);
    QElapsedTimer clock;
    clock.start();
    // An empty notification counts as a message here, although the byte-wise reads skip it. One
    // that is already queued gives true without any waiting.
    while (m_messages.isEmpty()) {
        const qint64 left = mstimeout - clock.elapsed();
        if (left <= 0 || WzScriptRuntime::instance().interrupted() || !waitForBytes(int(left)))
            return false;
    }
    return true;
}

bool WzBluetoothScriptPort::hasData(int mstimeout)
{
    return waitForMessage(mstimeout);
}

QByteArray WzBluetoothScriptPort::getLine(const QString &endSeq, bool keepEnd)
{
    const QByteArray end = endSeq.toLatin1();
    const qsizetype length = lineLength(queuedBytes(), end);
    // Without a complete line the queue stays as it is, and the beginning of the line is there for
    // the next call.
    if (length < 0)
        return scriptBytes(QByteArray());
    QByteArray line;
    // The length counts the end sequence: with "ab" and "c\nd" queued it is 4, and "d" stays
    // behind. takeByte cannot run dry, since no events are processed between measuring and taking.
    while (line.size() < length) {
        char byte = 0;
        takeByte(&byte);
        line.append(byte);
    }
    if (!keepEnd)
        line.chop(end.size());
    return scriptBytes(line);
}

QByteArray WzBluetoothScriptPort::readMessage(int mstimeout)
{
    QPointer<WzBluetoothScriptPort> self(this);
    // A false result may also mean that the port was deleted during the wait, so m_messages is
    // used only after both tests.
    if (!waitForMessage(mstimeout) || !self)
        return scriptBytes(QByteArray());
    return scriptBytes(m_messages.takeFirst());
}

QVariant WzBluetoothScriptPort::readMessageArray(int mstimeout)
{
    return byteList(readMessage(mstimeout));
}

// Never waits. An empty result can mean no message or an empty one; hasMessage(), asked first,
// tells them apart.
QByteArray WzBluetoothScriptPort::getMessage()
{
    return scriptBytes(m_messages.isEmpty() ? QByteArray() : m_messages.takeFirst());
}
