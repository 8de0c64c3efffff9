#include "base/wzdigestedbytes.h"

#include <QCryptographicHash>

WzDigestedBytes::WzDigestedBytes(const QByteArray &bytes)
    : m_bytes(bytes)
    , m_digest(bytes.isEmpty() ? QByteArray() : QCryptographicHash::hash(bytes, QCryptographicHash::Sha256))
{
}
