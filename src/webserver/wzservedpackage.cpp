#include "webserver/wzservedpackage.h"

#include "base/wzworkeroutcome.h"
#include "base/zip/zipreader.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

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
    std::unique_ptr<ZipReader> reader;

    ~Opened()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

WzServedPackage::WzServedPackage(const QString &path)
    : m_path(path)
{
    m_inflating.setMaxThreadCount(1);
}

WzServedPackage::~WzServedPackage() = default;

std::shared_ptr<const ZipReader> WzServedPackage::reader()
{
    QMutexLocker lock(&m_lock);
    const QByteArray native = QFile::encodeName(m_path);
    struct stat now = {};
    // file-gate: serves a package the user added to the preview server, read through the descriptor it checked
    if (::stat(native.constData(), &now) != 0 || !S_ISREG(now.st_mode)) {
        m_opened.reset();
        return {};
    }
    if (!m_opened || !sameVersion(m_opened->version, now)) {
        auto opened = std::make_shared<Opened>();
        // Not waiting on whatever may have taken the file's place since (a pipe).
        // file-gate: serves a package the user added to the preview server, read through the descriptor it checked
        opened->descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (opened->descriptor >= 0 && ::fstat(opened->descriptor, &opened->version) == 0
            && S_ISREG(opened->version.st_mode)) {
            // The reader opens its entries by name: the name of the descriptor's own file.
            // file-gate: serves a package the user added to the preview server, read through the descriptor it checked
            auto reader = std::make_unique<ZipReader>(QStringLiteral("/proc/self/fd/%1").arg(opened->descriptor),
                                                      ZipReader::Bounds::Unbounded);
            if (reader->open())
                opened->reader = std::move(reader);
        }
        m_opened = opened;
    }
    if (!m_opened->reader)
        return {};
    return {m_opened, m_opened->reader.get()};
}

std::optional<QFuture<QByteArray>> WzServedPackage::inflatedEntry(const std::shared_ptr<const ZipReader> &reader,
                                                                  qsizetype index)
{
    if (!reader || index < 0 || index >= reader->entries().size()
        || reader->entries().at(index).uncompressedSize > quint64(maxKeptEntry))
        return {};
    QMutexLocker lock(&m_keptLock);
    if (m_keptFor != reader.get()) {
        // Another version of the package: what was kept is of the one before.
        m_kept.clear();
        m_keptSizes.clear();
        m_keptOrder.clear();
        m_keptBytes = 0;
        m_keptFor = reader.get();
    }
    m_keptOrder.removeOne(index);
    m_keptOrder.append(index);
    if (const auto it = m_kept.constFind(index); it != m_kept.cend())
        return it.value();
    QFuture<QByteArray> inflated = QtConcurrent::run(&m_inflating, [this, reader, index] {
        // An entry that cannot be had (no memory for it) is served as a damaged one: nothing.
        const QByteArray data = WzWorker::runCaught([&] {
                                    QByteArray entry;
                                    if (reader->readEntry(index, maxKeptEntry, &entry) != ZipReader::ReadResult::Read)
                                        entry.clear();
                                    return entry;
                                }).value.value_or(QByteArray());
        keep(reader.get(), index, data.size());
        return data;
    });
    m_kept.insert(index, inflated);
    return inflated;
}

void WzServedPackage::keep(const ZipReader *reader, qsizetype index, qint64 size)
{
    QMutexLocker lock(&m_keptLock);
    if (m_keptFor != reader || !m_kept.contains(index))
        return;
    m_keptSizes.insert(index, size);
    m_keptBytes += size;
    for (qsizetype i = 0; m_keptBytes > keptBudget && i < m_keptOrder.size();) {
        const qsizetype oldest = m_keptOrder.at(i);
        if (oldest == index || !m_keptSizes.contains(oldest)) {
            ++i; // the one just kept, or one still being inflated
            continue;
        }
        m_keptBytes -= m_keptSizes.take(oldest);
        m_kept.remove(oldest);
        m_keptOrder.removeAt(i);
    }
}
