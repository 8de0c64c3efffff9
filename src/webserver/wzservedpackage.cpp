#include "webserver/wzservedpackage.h"

#include "base/zip/zipfilereader.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The same file, unchanged: its identity and the times of its last write and last change, which
// a write in place moves however it keeps the size.
bool sameVersion(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
           && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

struct WzServedPackage::Opened
{
    int descriptor = -1;
    struct stat version = {};
    // Null when the file is no package that can be read: remembered, so that each request does
    // not read its directory again.
    std::unique_ptr<ZipFileReader> reader;

    ~Opened()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

WzServedPackage::WzServedPackage(const QString &path)
    : m_path(path)
{
}

WzServedPackage::~WzServedPackage() = default;

std::shared_ptr<const ZipFileReader> WzServedPackage::reader()
{
    QMutexLocker lock(&m_lock);
    const QByteArray native = QFile::encodeName(m_path);
    struct stat now = {};
    if (::stat(native.constData(), &now) != 0 || !S_ISREG(now.st_mode)) {
        m_opened.reset();
        return {};
    }
    if (!m_opened || !sameVersion(m_opened->version, now)) {
        auto opened = std::make_shared<Opened>();
        // Not waiting on whatever may have taken the file's place since (a pipe).
        opened->descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (opened->descriptor >= 0 && ::fstat(opened->descriptor, &opened->version) == 0
            && S_ISREG(opened->version.st_mode)) {
            // The reader opens its entries by name: the name of the descriptor's own file.
            auto reader = std::make_unique<ZipFileReader>(QStringLiteral("/proc/self/fd/%1").arg(opened->descriptor));
            if (reader->open())
                opened->reader = std::move(reader);
        }
        m_opened = opened;
    }
    if (!m_opened->reader)
        return {};
    return {m_opened, m_opened->reader.get()};
}
