#pragma once

#include <QFile>
#include <QtGlobal>

#include <sys/resource.h>

// While it lives, the process may map no more than `room` bytes beyond what it maps now: a reader
// that makes room for what its input claims fails (std::bad_alloc) instead of passing unseen on a
// machine with memory to spare. Inactive under the sanitizers, which map far more by design.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 room)
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        Q_UNUSED(room)
#else
        getrlimit(RLIMIT_AS, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = rlim_t(mappedBytes() + room);
        m_active = lowered.rlim_cur < m_old.rlim_cur && setrlimit(RLIMIT_AS, &lowered) == 0;
#endif
    }
    ~AddressSpaceLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_AS, &m_old);
    }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;
    bool active() const
    {
        return m_active;
    }

    // The process's mapped memory now (VmSize).
    static qint64 mappedBytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return 0;
    }

private:
    rlimit m_old{};
    bool m_active = false;
};
