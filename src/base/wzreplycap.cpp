/*
 * Keeps the cap, the mark of a refusal and the count of bytes read as dynamic properties on the
 * reply itself, so that these static functions share them without a table. One of the limit
 * functions has to run before read(). From then on the signal handlers and read() apply the same
 * sum: bytes already read plus bytes waiting.
 */
#include "base/wzreplycap.h"

#include <QNetworkReply>

namespace {

const char *const exceededProperty = "rtvReplyCapExceeded";
const char *const capProperty = "rtvReplyCap";
const char *const streamProperty = "rtvReplyCapStream";
const char *const readProperty = "rtvReplyCapRead";

void refuse(QNetworkReply *reply)
{
    // Marked before the abort, because abort() emits finished() and a handler of it may ask
    // exceeded().
    reply->setProperty(exceededProperty, true);
    reply->abort();
}

qint64 bytesRead(const QNetworkReply *reply)
{
    return reply->property(readProperty).toLongLong();
}

// What the reply would have given in all once the waiting bytes are read.
bool beyondCap(const QNetworkReply *reply, qint64 maxBytes)
{
    return bytesRead(reply) + reply->bytesAvailable() > maxBytes;
}

} // namespace

void WzReplyCap::limit(QNetworkReply *reply, WzReadCap cap)
{
    const qint64 maxBytes = cap.maxBytes();
    reply->setProperty(capProperty, maxBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxBytes)
            refuse(reply);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes] {
        if (beyondCap(reply, maxBytes))
            refuse(reply);
    });
    // A reply that was complete before its first signal was delivered is still checked.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, maxBytes] {
        // Slots run in the order they were connected, so a finished() handler connected after
        // limit() finds the mark set.
        if (beyondCap(reply, maxBytes))
            reply->setProperty(exceededProperty, true);
    });
}

void WzReplyCap::limitStream(QNetworkReply *reply, WzReadCap maxBuffered)
{
    reply->setProperty(streamProperty, true);
    // The cap must be above 0, which Qt takes as an unlimited buffer.
    reply->setReadBufferSize(maxBuffered.maxBytes());
}

bool WzReplyCap::exceeded(const QNetworkReply *reply)
{
    return reply->property(exceededProperty).toBool();
}

bool WzReplyCap::succeeded(const QNetworkReply *reply)
{
    return reply->error() == QNetworkReply::NoError && !exceeded(reply);
}

QByteArray WzReplyCap::read(QNetworkReply *reply)
{
    if (exceeded(reply))
        return {};
    // The stream's own buffer is its bound.
    if (reply->property(streamProperty).toBool())
        return reply->readAll();
    const QVariant cap = reply->property(capProperty);
    if (!cap.isValid()) {
        qWarning("A network reply without a size cap was refused: %s", qPrintable(reply->url().toDisplayString()));
        refuse(reply);
        return {};
    }
    if (beyondCap(reply, cap.toLongLong())) {
        refuse(reply);
        return {};
    }
    const QByteArray bytes = reply->readAll();
    // Counted once the buffer is drained, so no byte counts twice. With a cap of 100, reads of 60
    // and 30 pass, and 11 more waiting make 101 and are refused.
    reply->setProperty(readProperty, bytesRead(reply) + bytes.size());
    return bytes;
}
