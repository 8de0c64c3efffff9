/*
 * Sends a script's text and reads its replies line by line, on top of a few virtual calls that a
 * port overrides to reach its device. Characters and strings all end in sendData, and a line read
 * draws its bytes from takeByte and waitForBytes. Without overrides nothing is sent and reads come
 * back empty.
 */
#include "capture/turntable/wzscriptport.h"

#include "capture/turntable/wzscriptruntime.h"

#include <QElapsedTimer>
#include <QVariantList>

#include <algorithm>
#include <limits>

namespace {
int replyWindowScale = 1;
}

WzScriptPort::WzScriptPort(QObject *parent)
    : QObject(parent)
{
}

void WzScriptPort::sendChar(char ch)
{
    sendData(QByteArray(1, ch));
}

int WzScriptPort::sendData(const QByteArray &)
{
    return 0;
}

int WzScriptPort::sendString(const QString &str)
{
    return sendData(str.toLatin1());
}

int WzScriptPort::sendUtf8String(const QString &str)
{
    return sendData(str.toUtf8());
}

void WzScriptPort::sleep(int ms)
{
    WzScriptRuntime::sleep(ms);
}

QByteArray WzScriptPort::readLine(int mstimeout, const QString &endSeq, bool keepEnd)
{
    return scriptBytes(readLineFromBytes(mstimeout, endSeq.toLatin1(), keepEnd));
}

QByteArray WzScriptPort::readRawData(int, int)
{
    return scriptBytes(QByteArray());
}

QVariant WzScriptPort::readRawDataArray(int mstimeout, int len)
{
    return byteList(readRawData(mstimeout, len));
}

bool WzScriptPort::hasLine(const QString &)
{
    return false;
}

bool WzScriptPort::hasData(int)
{
    return false;
}

QByteArray WzScriptPort::getLine(const QString &, bool)
{
    return scriptBytes(QByteArray());
}

void WzScriptPort::setReplyWindowScale(int factor)
{
    replyWindowScale = std::max(factor, 1);
}

int WzScriptPort::replyWindow(int mstimeout)
{
    // Multiplied in 64 bits and capped: 3000000 ms at a scale of 1000 gives 2147483647, not an
    // overflowed int.
    return int(std::min<qint64>(qint64(mstimeout) * replyWindowScale, std::numeric_limits<int>::max()));
}

bool WzScriptPort::takeByte(char *)
{
    return false;
}

QByteArray WzScriptPort::readLineFromBytes(int mstimeout, const QByteArray &endSeq, bool keepEnd)
{
    mstimeout = replyWindow(mstimeout);
    QElapsedTimer clock;
    clock.start();
    QByteArray result;
    // How much of endSeq the latest bytes match: for "\r\n", the input "\r\r\n" gives 1, 0, 0, so
    // the line goes on.
    qsizetype matched = 0;
    for (;;) {
        char byte = 0;
        if (!takeByte(&byte)) {
            // Bytes that came while this thread waited for the processor still count, so the
            // clock is looked at only when none are left.
            const qint64 left = mstimeout - clock.elapsed();
            if (left <= 0 || WzScriptRuntime::instance().interrupted() || !waitForBytes(int(left)))
                return result;
            continue;
        }
        result.append(byte);
        // Without an end sequence the read stops after one byte; endSeq.at() below needs a
        // non-empty one.
        if (endSeq.isEmpty())
            return result;
        // A byte that breaks a partial match does not start a new one.
        matched = byte == endSeq.at(matched) ? matched + 1 : 0;
        if (matched == endSeq.size()) {
            if (!keepEnd)
                result.chop(endSeq.size());
            return result;
        }
    }
}

qsizetype WzScriptPort::lineLength(const QByteArray &data, const QByteArray &endSeq)
{
    // The length counts the end sequence: "ab\n" with "\n" gives 3.
    const qsizetype at = data.indexOf(endSeq);
    return at < 0 ? -1 : at + endSeq.size();
}

QVariant byteList(const QByteArray &bytes)
{
    QVariantList numbers;
    numbers.reserve(bytes.size());
    // Through unsigned char, byte 0xFF becomes 255 even where char is signed.
    for (const char byte : bytes)
        numbers.append(int(static_cast<unsigned char>(byte)));
    return numbers;
}
