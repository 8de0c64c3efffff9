/*
 * Takes the digest once, at construction.
 */
#include "base/wzdigestedbytes.h"

#include "base/wzdigest.h"

// The digest is 32 raw bytes, not hexadecimal.
WzDigestedBytes::WzDigestedBytes(const QByteArray &bytes)
    : m_bytes(bytes)
    , m_digest(bytes.isEmpty() ? QByteArray() : WzDigest::of(bytes))
{
}
