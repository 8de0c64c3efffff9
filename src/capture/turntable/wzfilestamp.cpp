#include "capture/turntable/wzfilestamp.h"

#include <QFile>

#include <sys/stat.h>
#include <time.h>

namespace {

constexpr qint64 nsPerSecond = 1000000000;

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
    stamp.links = quint64(info.st_nlink);
    return stamp;
}

} // namespace

std::optional<WzFileStamp> WzFileStamp::of(const QString &path)
{
    struct stat info = {};
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

std::optional<WzFileStamp> WzFileStamp::ofOpenFile(int descriptor)
{
    struct stat info = {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0)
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
