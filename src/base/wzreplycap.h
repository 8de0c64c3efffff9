#pragma once

#include "base/wzreaderkinds.h"

#include <QByteArray>
#include <QtGlobal>

class QNetworkReply;

// A size cap on one network reply, and the one way to read a reply: scripts/check-reply-readers.py
// lists every read of a reply elsewhere. The announced length is checked when the headers come and
// the bytes as they arrive: Qt reports download progress at most every 100 ms, so an answer that
// arrives whole within that time would never be checked there. A reply beyond its cap is aborted
// and marked, and its handler must refuse it even when it finished before the abort.
class WzReplyCap
{
public:
    // For replies with an end: at most the cap of their kind in all, however they are read (whole
    // when they finish, or piece by piece as they arrive).
    static void limit(QNetworkReply *reply, WzReadCap cap);
    // For a stream without end (a camera's live view): Qt holds at most the cap of its kind of it
    // that was not read yet, and reads from the network only as the reader takes it.
    static void limitStream(QNetworkReply *reply, WzReadCap maxBuffered);
    static bool exceeded(const QNetworkReply *reply);
    // Finished without an error and within its cap.
    static bool succeeded(const QNetworkReply *reply);

    // What has arrived of the reply and was not read yet. Nothing, and the reply is refused, when
    // the bytes read in all would pass its cap, or when it has no cap at all.
    static QByteArray read(QNetworkReply *reply);
};
