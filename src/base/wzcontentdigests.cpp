#include "base/wzcontentdigests.h"

#include "base/wzdigest.h"
#include "base/wzuserseal.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Far more than the files of the largest output and its photographs: past it, the known digests
// start afresh rather than grow without end (some 50 MB).
constexpr qsizetype maxKnown = 1 << 18;

struct KnownDigests
{
    QMutex mutex;
    QHash<QByteArray, QByteArray> byFingerprint;
};

KnownDigests &knownDigests()
{
    static KnownDigests digests;
    return digests;
}

qint64 nanosecondsOf(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Whether a later write is bound to change the file's times: the system stamps a change with a
// coarse clock, and a write within the same tick as the last one would leave the times as they
// are. A file changed that recently has no fingerprint yet, and is read each time.
bool isSettled(const struct stat &status)
{
    constexpr qint64 margin = 50 * 1000000;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return nanosecondsOf(status.st_ctim) + margin < nanosecondsOf(now)
           && nanosecondsOf(status.st_mtim) + margin < nanosecondsOf(now);
}

// The file systems whose change time is no more than a date anyone may set (FAT, exFAT, NTFS,
// the shares of other systems): a file there is known by its content only.
bool keepsChangeTime(const QByteArray &type)
{
    static const QList<QByteArray> settable{"vfat",  "msdos",   "fat",  "exfat", "ntfs",
                                            "ntfs3", "fuseblk", "cifs", "smb3",  "smbfs"};
    return !settable.contains(type);
}

// Whether the system keeps the change time of the files on the device, by its file system in
// the mount table; a device the table does not name keeps it.
bool changeTimeKept(dev_t device)
{
    static QMutex mutex;
    static QHash<quint64, bool> byDevice;
    const QMutexLocker locker(&mutex);
    if (const auto found = byDevice.constFind(quint64(device)); found != byDevice.cend())
        return found.value();
    bool kept = true;
    // file-gate: the system's mount table, which no document names, to know the file systems whose dates anyone may set
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (table.open(QIODevice::ReadOnly)) {
        const QByteArray numbers = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
        for (const QByteArray &line : table.readAll().split('\n')) {
            // "id parent major:minor root mount options... - type source options"
            const QList<QByteArray> fields = line.split(' ');
            const qsizetype separator = fields.indexOf("-");
            if (fields.size() > 2 && fields.at(2) == numbers && separator > 0 && separator + 1 < fields.size()) {
                kept = keepsChangeTime(fields.at(separator + 1));
                break;
            }
        }
    }
    byDevice.insert(quint64(device), kept);
    return kept;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && nanosecondsOf(a.st_mtim) == nanosecondsOf(b.st_mtim)
           && nanosecondsOf(a.st_ctim) == nanosecondsOf(b.st_ctim);
}

// The digest of the descriptor's bytes from its start, read where it is (pread).
QByteArray hashOpen(int descriptor)
{
    WzDigest::Stream digest;
    return digest.addDescriptor(descriptor) ? digest.hexResult() : QByteArray();
}

// What a thread keeps of the memory it read files into, for the next file it reads: memory fresh
// from the system costs a trap per page touched, more than the read itself.
constexpr qint64 maxKeptReadBytes = qint64(16) << 20;

// The descriptor's size bytes from its start, read where it is (pread); null when a read fails or
// the file ends before. The memory is the thread's kept one when nobody holds the bytes it read last
// (shared bytes are never written over: a copy is made of them first).
QByteArray readWhole(int descriptor, qint64 size)
{
    thread_local QByteArray kept;
    QByteArray bytes;
    // Cap: how much memory a thread keeps for its next read, not how much a read takes.
    if (size <= maxKeptReadBytes)
        bytes.swap(kept);
    if (bytes.isDetached())
        bytes.resize(size);
    else
        bytes = QByteArray(size, Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const ssize_t got = ::pread(descriptor, bytes.data() + at, size_t(size - at), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        at += got;
    }
    // Cap: as above, the memory kept.
    if (size <= maxKeptReadBytes)
        kept = bytes;
    return size == 0 ? QByteArray("") : bytes;
}

} // namespace

namespace WzContentDigests {

QByteArray fingerprintOf(const struct stat &status)
{
    if (!isSettled(status) || !changeTimeKept(status.st_dev))
        return {};
    return WzUserSeal::of(QByteArray::number(quint64(status.st_dev)) + ' ' + QByteArray::number(quint64(status.st_ino))
                          + ' ' + QByteArray::number(qint64(status.st_size)) + ' '
                          + QByteArray::number(nanosecondsOf(status.st_mtim)) + ' '
                          + QByteArray::number(nanosecondsOf(status.st_ctim)));
}

QByteArray fingerprint(const QString &path)
{
    struct stat status
    {
    };
    // file-gate: the digest of a file an export reads or wrote, taken by its descriptor without following a link, so
    // that an unchanged file is not read again
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return fingerprintOf(status);
}

QByteArray of(const QString &path)
{
    const QByteArray known = WzContentDigests::known(fingerprint(path));
    if (!known.isEmpty())
        return known;
    // Opened without waiting and without following a link: a pipe would hold the reader for good.
    const int descriptor =
        // file-gate: the digest of a file an export reads or wrote, taken by its descriptor without following a link,
        // so that an unchanged file is not read again
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return {};
    const QByteArray digest = ofOpen(descriptor);
    ::close(descriptor);
    return digest;
}

QByteArray ofWritten(const QString &path, const struct stat &written, const QByteArray &digest)
{
    struct stat now
    {
    };
    // file-gate: the status of a file an export wrote, without following a link, so that the digest taken as it was
    // written serves while the file is as the write left it
    if (!digest.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &now) == 0 && S_ISREG(now.st_mode)
        && sameFile(now, written))
        return digest;
    return of(path);
}

QByteArray ofOpen(int descriptor, QByteArray *fingerprint)
{
    return ofOpenKeeping(descriptor, fingerprint, nullptr, 0);
}

QByteArray ofOpenKeeping(int descriptor, QByteArray *fingerprint, QByteArray *content, qint64 maxContent)
{
    if (content)
        content->clear();
    struct stat before
    {
    };
    if (::fstat(descriptor, &before) != 0 || !S_ISREG(before.st_mode))
        return {};
    const QByteArray print = fingerprintOf(before);
    if (fingerprint)
        *fingerprint = print;
    QByteArray digest = known(print);
    if (!digest.isEmpty())
        return digest;
    QByteArray bytes;
    const bool keeping = content && before.st_size <= maxContent;
    if (keeping) {
        bytes = readWhole(descriptor, qint64(before.st_size));
        // A file of no bytes reads as none, and is digested all the same.
        if (!bytes.isNull())
            digest = WzDigest::hexOf(bytes);
    } else {
        digest = hashOpen(descriptor);
    }
    // A write while it was read leaves a digest of neither the old nor the new content.
    struct stat after
    {
    };
    if (digest.isEmpty() || ::fstat(descriptor, &after) != 0 || !sameFile(before, after))
        return {};
    remember(print, digest);
    if (keeping)
        *content = bytes;
    return digest;
}

QByteArray known(const QByteArray &fingerprint)
{
    if (fingerprint.isEmpty())
        return {};
    KnownDigests &digests = knownDigests();
    QMutexLocker locker(&digests.mutex);
    return digests.byFingerprint.value(fingerprint);
}

void remember(const QByteArray &fingerprint, const QByteArray &digest)
{
    if (fingerprint.isEmpty() || digest.isEmpty())
        return;
    KnownDigests &digests = knownDigests();
    QMutexLocker locker(&digests.mutex);
    if (digests.byFingerprint.size() >= maxKnown)
        digests.byFingerprint.clear();
    digests.byFingerprint.insert(fingerprint, digest);
}

} // namespace WzContentDigests
