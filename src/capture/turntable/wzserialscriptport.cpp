#include "capture/turntable/wzserialscriptport.h"

#include "capture/turntable/wzscriptruntime.h"
#include "capture/turntable/wzturntablelog.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>

#include <algorithm>

#include <poll.h>

namespace {

constexpr int defaultBaudRate = 9600;
// getLine and hasLine look this far into the received bytes.
constexpr qsizetype lineLookAhead = 100;
// Waits for bytes end at least this often, so that an interrupted script stops soon.
constexpr int waitSliceMs = 20;

} // namespace

WzSerialScriptPort::WzSerialScriptPort(QObject *parent)
    : WzScriptPort(parent)
    , m_serial(new QSerialPort(this))
{
    m_serial->setBaudRate(defaultBaudRate);
    m_serial->setFlowControl(QSerialPort::NoFlowControl);
    m_serial->setDataBits(QSerialPort::Data8);
    m_serial->setParity(QSerialPort::NoParity);
    connect(m_serial, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { errorOccurred(int(error)); });
}

WzSerialScriptPort::~WzSerialScriptPort()
{
    if (m_serial) {
        m_serial->close();
        delete m_serial.data();
    }
}

QString WzSerialScriptPort::portName() const
{
    return m_serial ? m_serial->portName() : QString();
}

void WzSerialScriptPort::setPortName(const QString &name)
{
    if (m_serial)
        m_serial->setPortName(name);
}

bool WzSerialScriptPort::isOpen() const
{
    return m_serial && m_serial->isOpen() && m_lostReason.isEmpty();
}

int WzSerialScriptPort::baudRate() const
{
    return m_serial ? int(m_serial->baudRate()) : 0;
}

void WzSerialScriptPort::setBaudRate(int baud)
{
    if (m_serial)
        m_serial->setBaudRate(baud);
}

QString WzSerialScriptPort::config() const
{
    if (!m_serial)
        return QString();
    QChar parity = u'N';
    switch (m_serial->parity()) {
    case QSerialPort::EvenParity:
        parity = u'E';
        break;
    case QSerialPort::OddParity:
        parity = u'O';
        break;
    case QSerialPort::SpaceParity:
        parity = u'S';
        break;
    case QSerialPort::MarkParity:
        parity = u'M';
        break;
    default:
        break;
    }
    const int stopBits = m_serial->stopBits() == QSerialPort::TwoStop ? 2 : 1;
    return QStringLiteral("%1%2%3").arg(int(m_serial->dataBits())).arg(parity).arg(stopBits);
}

void WzSerialScriptPort::setConfig(const QString &config)
{
    if (!m_serial || config.size() < 3)
        return;
    const int dataBits = config.at(0).digitValue();
    if (dataBits >= 5 && dataBits <= 8)
        m_serial->setDataBits(QSerialPort::DataBits(dataBits));
    switch (config.at(1).toLower().unicode()) {
    case u'n':
        m_serial->setParity(QSerialPort::NoParity);
        break;
    case u'e':
        m_serial->setParity(QSerialPort::EvenParity);
        break;
    case u'o':
        m_serial->setParity(QSerialPort::OddParity);
        break;
    case u's':
        m_serial->setParity(QSerialPort::SpaceParity);
        break;
    case u'm':
        m_serial->setParity(QSerialPort::MarkParity);
        break;
    default:
        break;
    }
    if (config.at(2) == u'1')
        m_serial->setStopBits(QSerialPort::OneStop);
    else if (config.at(2) == u'2')
        m_serial->setStopBits(QSerialPort::TwoStop);
}

bool WzSerialScriptPort::open()
{
    if (!m_serial)
        return false;
    // A port that went away and has not been closed yet is closed first.
    m_serial->close();
    m_lostReason.clear();
    if (m_serial->open(QIODevice::ReadWrite))
        return true;
    qCDebug(lcTurntable) << m_serial->errorString();
    return false;
}

void WzSerialScriptPort::close()
{
    if (m_serial)
        m_serial->close();
}

void WzSerialScriptPort::errorOccurred(int error)
{
    if (!m_serial || !m_serial->isOpen() || !m_lostReason.isEmpty())
        return;
    // The serial port's own text for a lost device is the system's last word, often of no use
    // ("Resource temporarily unavailable"): the device itself tells what happened. An unplugged
    // adapter is gone from the system. A line whose far end closed reads as ended, which the
    // serial port tells as a read error (with no reason of its own); its descriptor stays readable
    // without end, and polled by the event loop it would take the processor for ever.
    const bool failed = error == QSerialPort::ReadError || error == QSerialPort::WriteError
                        || error == QSerialPort::ResourceError || error == QSerialPort::DeviceNotFoundError;
    if (!failed)
        return;
    const bool hungUp = isHungUp();
    // file-gate: asks whether the serial device the user chose is still there
    const bool unplugged = !QFileInfo::exists(QSerialPortInfo(*m_serial).systemLocation());
    if (!hungUp && !unplugged && error != QSerialPort::ResourceError && error != QSerialPort::DeviceNotFoundError)
        return;
    m_lostReason = hungUp ? tr("the line hung up") : unplugged ? tr("it was unplugged") : m_serial->errorString();
    qCDebug(lcTurntable) << "serial port went away:" << m_serial->portName() << m_lostReason;
    // Closing inside the serial port's own code (a wait of a script's read) is not safe: the
    // port is closed for everyone now and its descriptor as soon as the event loop runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_lostReason.isEmpty() && m_serial)
                m_serial->close();
        },
        Qt::QueuedConnection);
    emit lost(m_lostReason);
}

bool WzSerialScriptPort::isHungUp() const
{
    pollfd descriptor{int(m_serial->handle()), POLLIN, 0};
    return ::poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void WzSerialScriptPort::logError()
{
    if (m_serial->error() != QSerialPort::NoError)
        qCDebug(lcTurntable) << m_serial->errorString();
}

int WzSerialScriptPort::sendData(const QByteArray &data)
{
    if (!isOpen())
        return -1;
    qCDebug(lcTurntable) << "send data:" << data.toHex(' ');
    // Timed-out waits of earlier reads leave their error behind; only this write's count.
    m_serial->clearError();
    const qint64 written = m_serial->write(data);
    logError();
    m_serial->flush();
    logError();
    return written < 0 ? -1 : int(written);
}

void WzSerialScriptPort::takeReceived()
{
    if (isOpen())
        m_serial->waitForReadyRead(0);
}

int WzSerialScriptPort::bytesAvailable()
{
    takeReceived();
    return m_serial ? int(m_serial->bytesAvailable()) : 0;
}

QByteArray WzSerialScriptPort::readAll()
{
    takeReceived();
    return scriptBytes(isOpen() ? m_serial->readAll() : QByteArray());
}

QByteArray WzSerialScriptPort::readRawData(int mstimeout, int len)
{
    mstimeout = replyWindow(mstimeout);
    QElapsedTimer clock;
    clock.start();
    QByteArray result;
    while (isOpen() && result.size() < len) {
        char byte = 0;
        if (m_serial->getChar(&byte)) {
            result.append(byte);
            continue;
        }
        // As in line reads, bytes already received count even when the time is up.
        const qint64 left = mstimeout - clock.elapsed();
        if (left <= 0 || WzScriptRuntime::instance().interrupted())
            break;
        m_serial->waitForReadyRead(int(std::min<qint64>(left, waitSliceMs)));
    }
    WzScriptRuntime::processEvents();
    return scriptBytes(result);
}

bool WzSerialScriptPort::hasLine(const QString &endSeq)
{
    takeReceived();
    return isOpen() && lineLength(m_serial->peek(lineLookAhead), endSeq.toLatin1()) >= 0;
}

bool WzSerialScriptPort::hasData(int mstimeout)
{
    mstimeout = replyWindow(mstimeout);
    QElapsedTimer clock;
    clock.start();
    QPointer<WzSerialScriptPort> self(this);
    // Bytes buffered before the call do not count. The count is taken once, not before each
    // wait: the port's notifier also buffers bytes while events are processed between waits,
    // and those have arrived as much as the ones a wait takes in.
    qint64 buffered = -1;
    do {
        if (!isOpen()) {
            QThread::msleep(1);
            WzScriptRuntime::processEvents();
            if (!self)
                return false;
            continue;
        }
        if (buffered < 0)
            buffered = m_serial->bytesAvailable();
        if (m_serial->waitForReadyRead(1) || m_serial->bytesAvailable() > buffered)
            return true;
        WzScriptRuntime::processEvents();
        if (!self)
            return false;
        // A script handler run by those events may have read some of the earlier bytes.
        buffered = std::min(buffered, m_serial->bytesAvailable());
    } while (clock.elapsed() < mstimeout && !WzScriptRuntime::instance().interrupted());
    return false;
}

QByteArray WzSerialScriptPort::getLine(const QString &endSeq, bool keepEnd)
{
    if (!isOpen())
        return scriptBytes(QByteArray());
    takeReceived();
    const QByteArray end = endSeq.toLatin1();
    const qsizetype length = lineLength(m_serial->peek(lineLookAhead), end);
    if (length < 0)
        return scriptBytes(QByteArray());
    QByteArray line = m_serial->read(length);
    if (!keepEnd)
        line.chop(end.size());
    return scriptBytes(line);
}

bool WzSerialScriptPort::takeByte(char *byte)
{
    return isOpen() && m_serial->getChar(byte);
}

bool WzSerialScriptPort::waitForBytes(int ms)
{
    if (!m_serial)
        return false;
    // Without events: the wait itself moves received bytes into the buffer, and ends as soon
    // as some come. A closed or broken port returns at once, so it sleeps instead of spinning.
    QElapsedTimer clock;
    clock.start();
    if (!isOpen() || (!m_serial->waitForReadyRead(std::min(ms, waitSliceMs)) && clock.elapsed() < 1))
        QThread::msleep(1);
    return true;
}
