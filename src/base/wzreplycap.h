#pragma once

#include <QtGlobal>

class QNetworkReply;

// A size cap on one network reply. The announced length is checked when the headers come and
// the bytes as they arrive: Qt reports download progress at most every 100 ms, so an answer that
// arrives whole within that time would never be checked there. A reply beyond its cap is aborted
// and marked, and its handler must refuse it even when it finished before the abort.
class WzReplyCap
{
public:
    // For replies read whole when they finish: the bytes waiting in the reply are what arrived.
    static void limit(QNetworkReply *reply, qint64 maxBytes);
    static bool exceeded(const QNetworkReply *reply);
    // Finished without an error and within its cap.
    static bool succeeded(const QNetworkReply *reply);
};
