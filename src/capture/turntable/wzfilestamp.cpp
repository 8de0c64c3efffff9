#include "capture/turntable/wzfilestamp.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr qint64 nsPerSecond = 1000000000;
// Files are read for their digest in pieces of this size.
constexpr size_t digestChunkBytes = 1 << 20;

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * nsPerSecond + time.tv_nsec;
}

WzFileStamp stampOf(const struct stat &info)
{
    WzFileStamp stamp;
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    stamp.changedNs = nanoseconds(info.st_ctim);
    stamp.regular = S_ISREG(info.st_mode);
    return stamp;
}

// Closes the descriptor however the reading ends.
struct Descriptor
{
    explicit Descriptor(int fd)
        : fd(fd)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd;
};

} // namespace

std::optional<WzFileStamp> WzFileStamp::of(const QString &path)
{
    struct stat info = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

qint64 WzFileStamp::clockNs()
{
    // The coarse clock: the system stamps files with it, so that the precise one may already be
    // ahead of the stamp of a file changed after this moment.
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return nanoseconds(now);
}

QByteArray contentDigest(const QString &path, const WzFileStamp &stamp)
{
    if (!stamp.regular)
        return {};
    // Not blocking: a FIFO put under the name since the stamp was taken must not hold the reader.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat before = {};
    if (file.fd < 0 || ::fstat(file.fd, &before) != 0 || !stampOf(before).sameContent(stamp))
        return {};
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    QByteArray chunk(qsizetype(digestChunkBytes), Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::read(file.fd, chunk.data(), digestChunkBytes);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return {};
        if (count == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), qsizetype(count)));
    }
    // Written while it was read: the digest is of no one version.
    struct stat end = {};
    if (::fstat(file.fd, &end) != 0 || !stampOf(end).sameContent(stamp))
        return {};
    return hash.result();
}
