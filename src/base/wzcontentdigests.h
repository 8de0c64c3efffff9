#pragma once

#include <QByteArray>
#include <QString>

struct stat;

// What files hold, known by a digest of their bytes, and remembered by the fingerprint of their
// identity on disk: the user's seal (WzUserSeal) of the device, inode, size and the times of the
// last write and the last change, which nobody can set. A file unchanged since it was read is not
// read again; any write, another file in its place or new permissions (a new change time) has it
// read once more. On a file system that keeps no change time of its own (FAT, a share of another
// system), where anyone may set every date, a file has no fingerprint and is read each time.
// A key or a record holds the digest, never the place or the times: a photograph
// moved with its folder or made read-only is the same photograph, and one replaced by another of
// the same size and dates is not. The fingerprint tells nothing of the numbers it seals.
// Safe to use from several threads.
namespace WzContentDigests {

// The fingerprint of a file's identity; empty for a file changed too recently for a later write
// to be sure to change its times (it is then read each time).
QByteArray fingerprintOf(const struct stat &status);
// The fingerprint of the regular file at path (a link in the last place is not followed); empty
// when there is none.
QByteArray fingerprint(const QString &path);
// The digest of the regular file at path as it is now; empty when it cannot be read.
QByteArray of(const QString &path);
// The digest of what the descriptor reads from the file's start (its position is left as it
// was); fingerprint, when given, is set to the file's fingerprint before it was read. Empty when
// it cannot be read, or when the file changed while it was read.
QByteArray ofOpen(int descriptor, QByteArray *fingerprint = nullptr);
// The same, keeping the bytes read: a file of no more than maxContent bytes whose digest is not
// known is read whole into content, so that its reader decodes the very bytes digested instead
// of reading the file again. content is left empty when the digest was known, the file is larger
// or it could not be read.
QByteArray ofOpenKeeping(int descriptor, QByteArray *fingerprint, QByteArray *content, qint64 maxContent);
// The digest a writer took of the bytes it wrote, while the file at path still has the status the
// write left it (the same file, size and times); else of(path).
QByteArray ofWritten(const QString &path, const struct stat &written, const QByteArray &digest);

// The digest of a file with this fingerprint, known from a record of this user's (empty when
// none is known).
QByteArray known(const QByteArray &fingerprint);
void remember(const QByteArray &fingerprint, const QByteArray &digest);

} // namespace WzContentDigests
