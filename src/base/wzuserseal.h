#pragma once

#include <QByteArray>
#include <QString>

// The seal of what the program keeps in folders that others may write into (an export's journal,
// its record of what it wrote): a digest keyed with a secret of the user's own, made once,
// owner-only, in the program's data folder. What came with a received folder, another account's
// or another machine's, carries no seal of this user's and is not taken for the program's own.
// Where the key cannot be kept or read, this process makes up its own: what it seals is then its
// own only, and problem() says why.
namespace WzUserSeal {

// The seal of data: the keyed digest (HMAC-SHA256), its first hexDigits in hex.
QByteArray of(const QByteArray &data, int hexDigits = 32);
// Why the seals are this process's own; empty when they are the user's.
QString problem();

} // namespace WzUserSeal
