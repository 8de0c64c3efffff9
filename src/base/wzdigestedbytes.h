#pragma once

#include <QByteArray>

// Bytes together with the digest of exactly those bytes. A cache keyed by the digest hands its
// worker these bytes, never others found elsewhere: what the worker makes is by construction
// what the key names.
class WzDigestedBytes
{
public:
    WzDigestedBytes() = default;
    explicit WzDigestedBytes(const QByteArray &bytes);

    const QByteArray &bytes() const { return m_bytes; }
    // Empty for empty bytes.
    const QByteArray &digest() const { return m_digest; }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    QByteArray m_bytes;
    QByteArray m_digest;
};
