#include "base/wzdigest.h"

#include <QIODevice>

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace WzDigest {

namespace {
// Descriptors are read into a buffer each thread keeps: one made and freed for every file costs
// more in page faults, and in the other threads' mappings flushed when it is freed, than the
// digest itself.
constexpr qsizetype PieceBytes = qsizetype(1) << 18;
} // namespace

QByteArray of(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, algorithm);
}

QByteArray hexOf(QByteArrayView bytes)
{
    return of(bytes).toHex();
}

bool Stream::add(QIODevice *device)
{
    return m_hash.addData(device);
}

bool Stream::addDescriptor(int descriptor, const std::atomic<bool> *canceled, const QDeadlineTimer *deadline)
{
    thread_local const std::unique_ptr<char[]> piece(new char[PieceBytes]);
    for (off_t at = 0;;) {
        if ((canceled && *canceled) || (deadline && deadline->hasExpired()))
            return false;
        const ssize_t got = ::pread(descriptor, piece.get(), size_t(PieceBytes), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        m_hash.addData(QByteArrayView(piece.get(), got));
        at += got;
    }
}

} // namespace WzDigest
