#pragma once

// What this process has read from files so far, as the system counts it: a test sees whether
// something was read whole without timing it.
#include <QByteArray>
#include <QFile>

// The bytes read so far, or -1 when the system does not say.
inline qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}
