#include "base/wzdigest.h"

#include <QIODevice>

#include <cerrno>
#include <unistd.h>

namespace WzDigest {

namespace {
constexpr qsizetype PieceBytes = qsizetype(1) << 20;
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
    QByteArray piece(PieceBytes, Qt::Uninitialized);
    for (off_t at = 0;;) {
        if ((canceled && *canceled) || (deadline && deadline->hasExpired()))
            return false;
        const ssize_t got = ::pread(descriptor, piece.data(), size_t(piece.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        m_hash.addData(QByteArrayView(piece.constData(), got));
        at += got;
    }
}

} // namespace WzDigest
