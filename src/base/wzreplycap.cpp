#include "base/wzreplycap.h"

#include <QNetworkReply>

namespace {

const char *const exceededProperty = "rtvReplyCapExceeded";

void refuse(QNetworkReply *reply)
{
    reply->setProperty(exceededProperty, true);
    reply->abort();
}

} // namespace

void WzReplyCap::limit(QNetworkReply *reply, qint64 maxBytes)
{
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxBytes)
            refuse(reply);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes] {
        if (reply->bytesAvailable() > maxBytes)
            refuse(reply);
    });
    // A reply that was complete before its first signal was delivered is still checked.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, maxBytes] {
        if (reply->bytesAvailable() > maxBytes)
            reply->setProperty(exceededProperty, true);
    });
}

bool WzReplyCap::exceeded(const QNetworkReply *reply)
{
    return reply->property(exceededProperty).toBool();
}

bool WzReplyCap::succeeded(const QNetworkReply *reply)
{
    return reply->error() == QNetworkReply::NoError && !exceeded(reply);
}
