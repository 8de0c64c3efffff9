#include "base/wzdigest.h"

namespace WzDigest {

QByteArray of(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, algorithm);
}

QByteArray hexOf(QByteArrayView bytes)
{
    return of(bytes).toHex();
}

} // namespace WzDigest
