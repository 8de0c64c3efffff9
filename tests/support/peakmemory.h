#pragma once

// The peak of the process's resident memory as the kernel counts it (VmHWM of /proc/self/status),
// from the moment it is made: what a reader spends, measured from outside the reader.
#include <QByteArray>
#include <QFile>
#include <QtGlobal>

class PeakMemory
{
public:
    PeakMemory()
        : m_before(statusBytes("VmRSS:"))
    {
        // From here on the peak starts again from what is resident now.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    // How far the peak rose above what was resident when this was made.
    qint64 grown() const { return statusBytes("VmHWM:") - m_before; }

    // A value of /proc/self/status, in bytes.
    static qint64 statusBytes(const char *name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return 0;
    }

private:
    qint64 m_before;
};
