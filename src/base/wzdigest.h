#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

// The program's own digest, for what it keeps for itself and reads back: cache keys, what a file
// or a photograph holds, the records it writes. One algorithm, so that a digest made in one place
// compares with one made in another. Where a peer or a stored format names another (the cloud's
// sign-in, the names of records already on disk), that one is used there, and says why.
namespace WzDigest {

inline constexpr QCryptographicHash::Algorithm algorithm = QCryptographicHash::Blake2b_256;

// The digest of bytes, 32 bytes long.
QByteArray of(QByteArrayView bytes);
// The same in lower-case hexadecimal, 64 characters: for keys and records kept as text.
QByteArray hexOf(QByteArrayView bytes);

} // namespace WzDigest
