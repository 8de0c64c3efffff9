#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

// The bytes as a script gets them: Qt's engine turns a null byte array into an ArrayBuffer that
// no typed array can view, so an empty result is an empty, non-null array.
inline QByteArray scriptBytes(const QByteArray &bytes)
{
    return bytes.isNull() ? QByteArray("") : bytes;
}

// A byte-stream port of a turntable script: the script sends a command and then waits in a
// timed read for the reply, in the GUI thread. Timeouts are not errors: reads return what they
// have. End sequences are compared as Latin-1 text.
class WzScriptPort : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString portName READ portName WRITE setPortName)
    Q_PROPERTY(bool isOpen READ isOpen)

public:
    explicit WzScriptPort(QObject *parent = nullptr);

    virtual QString portName() const { return QString(); }
    virtual void setPortName(const QString &) {}
    virtual bool isOpen() const { return false; }

public slots:
    virtual bool open() { return false; }
    virtual void close() {}
    void sendChar(char ch);
    virtual int sendData(const QByteArray &data);
    int sendString(const QString &str);
    int sendUtf8String(const QString &str);
    virtual int bytesAvailable() { return 0; }
    void sleep(int ms);
    virtual QByteArray readAll() { return scriptBytes(QByteArray()); }
    virtual QByteArray readLine(int mstimeout, const QString &endSeq = QStringLiteral("\n"), bool keepEnd = true);
    virtual QByteArray readRawData(int mstimeout, int len);
    QVariant readRawDataArray(int mstimeout, int len);
    virtual bool hasLine(const QString &endSeq = QStringLiteral("\n"));
    virtual bool hasData(int mstimeout);
    virtual QByteArray getLine(const QString &endSeq = QStringLiteral("\n"), bool keepEnd = true);

signals:
    // The open port went away (a device unplugged, the far end of a line closed): it is closed
    // and says why, once.
    void lost(const QString &reason);

public:
    // Stretches the reply window of every timed read by factor (1 for real devices). A test whose
    // fake controller answers from a thread of its own widens it, so that a reply the loaded
    // machine schedules late is still the reply and not unread data for the next command.
    static void setReplyWindowScale(int factor);

protected:
    // The time a timed read given mstimeout waits for bytes.
    static int replyWindow(int mstimeout);
    // Takes the next received byte; false when none is there now.
    virtual bool takeByte(char *byte);
    // Waits up to ms (at least a moment) for more bytes; the ports differ in whether events run
    // meanwhile. False when the port is gone.
    virtual bool waitForBytes(int ms)
    {
        Q_UNUSED(ms);
        return false;
    }

    // Line reading shared by the ports: bytes until endSeq or until mstimeout has passed.
    QByteArray readLineFromBytes(int mstimeout, const QByteArray &endSeq, bool keepEnd);
    // The length of the line that ends with endSeq within data, or -1.
    static qsizetype lineLength(const QByteArray &data, const QByteArray &endSeq);
};

// Numbers from 0 to 255, one per byte, as a script array.
QVariant byteList(const QByteArray &bytes);
