#pragma once

#include "capture/turntable/wzscriptport.h"

#include <QPointer>

class QSerialPort;

// A serial port of a turntable script, through Qt SerialPort. Reads wait in the GUI thread
// without processing events, except hasData and the end of readRawData. A port whose device goes
// away (unplugged, the far end of a line closed) counts as closed at once and says so; its
// descriptor is closed from the event loop, outside the serial port's own code.
class WzSerialScriptPort : public WzScriptPort
{
    Q_OBJECT
    // Spelled so: scripts use this name.
    Q_PROPERTY(int boudRate READ baudRate WRITE setBaudRate)
    Q_PROPERTY(QString config READ config WRITE setConfig)

public:
    explicit WzSerialScriptPort(QObject *parent = nullptr);
    ~WzSerialScriptPort() override;

    QString portName() const override;
    void setPortName(const QString &name) override;
    bool isOpen() const override;

    int baudRate() const;
    void setBaudRate(int baud);
    // Data bits, parity letter and stop bits, as "8N1" or "8O1".
    QString config() const;
    // Reads the first three characters of a text of at least three: data bits (5 to 8), parity
    // (n, e, o, s or m, either case) and stop bits (1 or 2); a character it does not know
    // leaves that setting as it was.
    void setConfig(const QString &config);

public slots:
    bool open() override;
    void close() override;
    int sendData(const QByteArray &data) override;
    int bytesAvailable() override;
    QByteArray readAll() override;
    QByteArray readRawData(int mstimeout, int len) override;
    bool hasLine(const QString &endSeq = QStringLiteral("\n")) override;
    bool hasData(int mstimeout) override;
    QByteArray getLine(const QString &endSeq = QStringLiteral("\n"), bool keepEnd = true) override;

protected:
    bool takeByte(char *byte) override;
    bool waitForBytes(int ms) override;

private:
    void logError();
    void errorOccurred(int error);
    // Whether the far end of the open line has closed.
    bool isHungUp() const;
    // Moves what the system has received into the port's buffer. Without events nothing else
    // does: a script that sleeps and then reads would see nothing.
    void takeReceived();

    QPointer<QSerialPort> m_serial;
    // Why the open port went away; empty while it works.
    QString m_lostReason;
};
