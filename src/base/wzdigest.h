#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDeadlineTimer>

#include <atomic>

class QIODevice;

// The program's own digest, for what it keeps for itself and reads back: cache keys, what a file
// or a photograph holds, the records it writes. One algorithm, so that a digest made in one place
// compares with one made in another, and one code that takes it, whole or piece by piece. Where a
// stored format names another (the names of records already on disk), that one is given to the
// stream there, and says why.
namespace WzDigest {

inline constexpr QCryptographicHash::Algorithm algorithm = QCryptographicHash::Blake2b_256;

// The digest of bytes, 32 bytes long.
QByteArray of(QByteArrayView bytes);
// The same in lower-case hexadecimal, 64 characters: for keys and records kept as text.
QByteArray hexOf(QByteArrayView bytes);

// A digest taken piece by piece: the same as of() of the pieces one after the other.
class Stream
{
public:
    explicit Stream(QCryptographicHash::Algorithm chosen = algorithm)
        : m_hash(chosen)
    {
    }

    void add(QByteArrayView bytes) { m_hash.addData(bytes); }
    // Everything the device reads from where it stands to its end; false when a read fails.
    bool add(QIODevice *device);
    // Everything a file descriptor holds from its start, read where it is (its position stays),
    // in pieces of 256 KB; false when a read fails, or canceled is set or the deadline passed
    // between two pieces.
    bool addDescriptor(int descriptor, const std::atomic<bool> *canceled = nullptr,
                       const QDeadlineTimer *deadline = nullptr);
    QByteArray result() const { return m_hash.result(); }
    QByteArray hexResult() const { return m_hash.result().toHex(); }

private:
    QCryptographicHash m_hash;
};

} // namespace WzDigest
