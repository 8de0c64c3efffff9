#pragma once

#include "capture/turntable/wzscriptport.h"

#include <QBluetoothUuid>
#include <QList>
#include <QLowEnergyService>
#include <QPointer>

class WzBleCentral;
class WzBleService;

// A Bluetooth Low Energy port of a turntable script: a central that writes to one
// characteristic and queues the notifications of another, one message per notification. Its
// waits run the event loop, since data only arrives through notifications. A device that
// disconnects without being asked to makes the port lost.
class WzBluetoothScriptPort : public WzScriptPort
{
    Q_OBJECT

public:
    explicit WzBluetoothScriptPort(QObject *parent = nullptr);

    QString portName() const override { return m_portName; }
    void setPortName(const QString &name) override { m_portName = name; }
    // Connected and the peripheral's services discovered.
    bool isOpen() const override;

    void setTxService(const QBluetoothUuid &uuid) { m_txService = uuid; }
    void setRxService(const QBluetoothUuid &uuid) { m_rxService = uuid; }
    void setTxCharacteristic(const QBluetoothUuid &uuid) { m_txCharacteristic = uuid; }
    void setRxCharacteristic(const QBluetoothUuid &uuid) { m_rxCharacteristic = uuid; }

public slots:
    // Starts connecting to the device of that address among the discovered devices; false when
    // none has it.
    bool open() override;
    void close() override;
    // 1 when the data went to the transmit service, 0 without connection or service.
    int sendData(const QByteArray &data) override;
    int bytesAvailable() override;
    QByteArray readAll() override;
    QByteArray readRawData(int mstimeout, int len) override;
    bool hasLine(const QString &endSeq = QStringLiteral("\n")) override;
    bool hasData(int mstimeout) override;
    QByteArray getLine(const QString &endSeq = QStringLiteral("\n"), bool keepEnd = true) override;
    QByteArray readMessage(int mstimeout);
    QVariant readMessageArray(int mstimeout);
    bool hasMessage() { return !m_messages.isEmpty(); }
    QByteArray getMessage();

signals:
    // Each notification of the peripheral, in order. Driver scripts receive it
    // ("port.newMessage.connect(receive)" in resources/turntables/miops.qs).
    void newMessage(const QByteArray &ba);

protected:
    bool takeByte(char *byte) override;
    bool waitForBytes(int ms) override;

private:
    void deviceConnected();
    void deviceDisconnected();
    void addLowEnergyService(const QBluetoothUuid &uuid);
    void serviceDetailsDiscovered(QLowEnergyService::ServiceState state);
    void createTransferServices();
    void enableNotifications();
    void characteristicChanged(const QBluetoothUuid &characteristic, const QByteArray &value);
    // The queued messages joined, left queued.
    QByteArray queuedBytes() const;
    // Waits until a message is queued or mstimeout has passed.
    bool waitForMessage(int mstimeout);

    QPointer<WzBleCentral> m_central;
    QPointer<WzBleService> m_txObject;
    QPointer<WzBleService> m_rxObject;
    QList<WzBleService *> m_discoveredServices;
    QString m_portName;
    QList<QByteArray> m_messages;
    // Notifications not yet announced: a handler of newMessage never runs inside itself.
    QList<QByteArray> m_unannounced;
    bool m_announcing = false;
    bool m_servicesDiscovered = false;
    bool m_notificationsOn = false;
    // The script closed the port: its disconnection is no loss.
    bool m_closing = false;
    QBluetoothUuid m_txService;
    QBluetoothUuid m_rxService;
    QBluetoothUuid m_txCharacteristic;
    QBluetoothUuid m_rxCharacteristic;
};
