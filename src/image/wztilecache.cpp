/*
 * Keeps the buffers of image tiles within a memory budget and moves tile contents to and from one
 * swap file. allocateBuffer and releaseBuffer maintain the set of resident tiles, the memory count
 * and lists of spare buffers; trimMemory surveys that set and has the owning images evict idle
 * tiles. writeTile and readTile do the file transfers, and the file is created on the first write
 * or by open(). Nested locks are taken in the order trim, images, allocation, resident, and any
 * other order risks a deadlock. The swap mutex guards the file's state and last error but is not
 * held during transfers.
 */
#include "image/wztilecache.h"

#include "base/wzsystemutils.h"
#include "image/wzexception.h"
#include "image/wzimagelog.h"
#include "image/wzimagetile.h"
#include "image/wztiledimage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder that only this user can enter: made with mode 0700, or an existing real folder
// (not a link) owned by this user, tightened to 0700.
bool ensurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // file-gate: the program's private tile cache folder, owner only
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // lstat describes a link itself, not its target, so a link to a folder fails the S_ISDIR test.
    struct stat info;
    // file-gate: the program's private tile cache folder, owner only
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // file-gate: the program's private tile cache folder, owner only
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

// Reads errno, so call it right after the failing call, before another library call can overwrite
// it.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Positioned I/O that finishes partial transfers; returns the bytes moved.
template <typename Io, typename Buffer>
qint64 transferAll(Io io, int fd, Buffer buffer, qint64 count, qint64 offset)
{
    qint64 done = 0;
    while (done < count) {
        // Both the buffer and the file position advance by what is done: if 60 of 100 bytes went
        // through, the next call asks for 40 at offset + 60.
        const ssize_t n = io(fd, buffer + done, size_t(count - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // An error or the end of the file ends the loop; the caller recognises failure by a result
        // smaller than count.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

WzTileCache &WzTileCache::instance()
{
    static WzTileCache cache;
    return cache;
}

WzTileCache::WzTileCache()
    : m_allocator(&std::malloc)
{
    // Buffers beyond the spares must go back to the system when freed; with malloc's
    // moving threshold they would stay in the heap and the budget would not bound the process.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

WzTileCache::~WzTileCache()
{
    dropSpareBuffers();
}

// Null selects malloc, and the previous allocator is returned so that it can be put back. Spares
// are dropped first, because allocateBuffer would reuse them without calling the new allocator.
// Buffers are released with std::free, so an allocator must return memory that free accepts.
WzTileCache::Allocator WzTileCache::setAllocator(Allocator allocator)
{
    dropSpareBuffers();
    return m_allocator.exchange(allocator ? allocator : &std::malloc);
}

void WzTileCache::dropSpareBuffers()
{
    QMutexLocker resident(&m_residentMutex);
    for (QList<uchar *> &spares : m_spareBuffers) {
        for (uchar *buffer : std::as_const(spares))
            std::free(buffer);
        spares.clear();
    }
    m_spareMiB = 0;
}

void WzTileCache::setAllocationRetryDelays(int firstMs, int laterMs)
{
    m_firstRetryMs.store(firstMs);
    m_laterRetryMs.store(laterMs);
}

// --- tile memory ---

bool WzTileCache::allocateBuffer(WzImageTile *tile)
{
    const int depth = tile->depth();
    // Held throughout, so trimMemory can stop new buffers by taking this mutex. The resident mutex
    // is taken only briefly, leaving releaseBuffer free to run during a slow allocation.
    QMutexLocker allocation(&m_allocationMutex);
    uchar *buffer = nullptr;
    {
        QMutexLocker resident(&m_residentMutex);
        if (!m_spareBuffers[depth].isEmpty()) {
            // A spare still holds the bytes of its former tile, and fresh memory is not cleared
            // either, so the caller must fill the buffer.
            buffer = m_spareBuffers[depth].takeLast();
            m_spareMiB -= depth;
        }
    }
    if (!buffer)
        buffer = static_cast<uchar *>(m_allocator.load()(size_t(tile->byteCount())));
    if (!buffer)
        return false;
    QMutexLocker resident(&m_residentMutex);
    // A tile of 512 x 512 pixels with 4 * depth bytes each takes exactly depth MiB, so the depth
    // itself is the unit of the budget: depth 2 counts as 2 MiB.
    m_memoryInUse += depth;
    tile->data.store(buffer, std::memory_order_release);
    m_resident.insert(tile);
    return true;
}

void WzTileCache::releaseBuffer(WzImageTile *tile)
{
    // The atomic exchange lets only one of two competing callers get the buffer, so it is neither
    // counted nor freed twice.
    uchar *buffer = tile->data.exchange(nullptr);
    if (!buffer)
        return;
    const int depth = tile->depth();
    QMutexLocker resident(&m_residentMutex);
    m_memoryInUse -= depth;
    m_resident.remove(tile);
    // Spares count against the budget too. With a hint of 100, 90 in use and 8 spare, a buffer of
    // depth 2 is kept (100), while one of depth 4 is freed (102).
    if (m_memoryInUse.load() + m_spareMiB + depth <= m_memoryHint.load()) {
        m_spareBuffers[depth].append(buffer);
        m_spareMiB += depth;
    } else {
        std::free(buffer);
    }
}

void WzTileCache::addImage(WzTiledImage *image)
{
    QMutexLocker locker(&m_imagesMutex);
    m_images.insert(image);
}

// Waits for a running trimMemory, which holds this mutex to its end. An image must be removed
// before it is destroyed, so that no pass calls into it afterwards.
void WzTileCache::removeImage(WzTiledImage *image)
{
    QMutexLocker locker(&m_imagesMutex);
    m_images.remove(image);
}

void WzTileCache::trimMemory()
{
    std::unique_lock trim(m_trimMutex, std::try_to_lock);
    if (!trim.owns_lock())
        return; // another pass is running
    QMutexLocker images(&m_imagesMutex);
    const int hint = m_memoryHint.load();
    // Trimming starts above two thirds of the hint, before the budget is reached: with a hint of
    // 900, a use of 600 returns here and 601 goes on.
    if (3 * qint64(m_memoryInUse.load()) <= 2 * qint64(hint))
        return;

    // Survey under the resident mutex: a tile with a buffer cannot be destroyed meanwhile.
    qint64 total = 0;
    qint64 unlocked = 0;
    quint64 oldest = currentTileStamp();
    quint64 newest = 0;
    QList<quint64> candidateStamps;
    QSet<WzTiledImage *> owners;
    {
        // Waits for an allocation in progress and keeps others out, so the survey sees a settled
        // set.
        QMutexLocker allocation(&m_allocationMutex);
        QMutexLocker resident(&m_residentMutex);
        for (WzImageTile *tile : std::as_const(m_resident)) {
            total += tile->depth();
            // Locked tiles count towards the total but are no candidates for eviction.
            if (tile->lockCount.load() != 0)
                continue;
            unlocked += tile->depth();
            const quint64 used = tile->lastUsed.load(std::memory_order_relaxed);
            candidateStamps.append(used);
            owners.insert(tile->owner);
            oldest = std::min(oldest, used);
            newest = std::max(newest, used);
        }
    }

    // Over budget: hold back every allocation until the pass is done.
    std::unique_lock passAllocation(m_allocationMutex, std::defer_lock);
    // Taken only when the total exceeds the hint; otherwise the loop below locks per image, so
    // that other threads can allocate between images.
    if (total > hint)
        passAllocation.lock();

    quint64 threshold = newest;
    // If dropping all unlocked tiles would still not get below the hint, the search is pointless
    // and the threshold stays at the newest stamp.
    if (total - unlocked < hint && newest > oldest) {
        quint64 step = (newest - oldest) / 2;
        for (int i = 0; i < 4 && step > 100; ++i) {
            // Looks for an older threshold that still gets below the hint, in at most four halving
            // steps. With stamps from 1000 to 9000 it tries 5000 first; if that suffices it goes
            // on to 3000, otherwise to 7000. When the total is already below the hint each try
            // succeeds and the threshold ends at 1500, touching only the oldest part of the range.
            const quint64 t = threshold - step;
            const qint64 n =
                std::count_if(candidateStamps.cbegin(), candidateStamps.cend(), [t](quint64 used) { return used < t; });
            step /= 2;
            if (total - n < hint)
                threshold = t;
        }
    }

    for (WzTiledImage *owner : std::as_const(owners)) {
        // The pointer came from a tile, so it is checked against the registered images before it
        // is used.
        if (!m_images.contains(owner))
            continue;
        std::unique_lock imageAllocation(m_allocationMutex, std::defer_lock);
        if (!passAllocation.owns_lock())
            imageAllocation.lock();
        owner->evictIdleTiles(threshold);
    }
}

// --- swap file ---

QString WzTileCache::swapDirectory()
{
    // The cache folder comes first: the runtime folder is usually a small in-memory file
    // system, where a swap file of several gigabytes would take the very memory it frees.
    const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("rotavista")
                                                                      : QCoreApplication::applicationName();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache)) { // file-gate: the program's private tile cache folder, owner only
        const QString folder = cache + QStringLiteral("/imagecache");
        if (ensurePrivateFolder(folder))
            return folder;
    }
    // The runtime folder is shared by the user's programs, so the subfolder carries the
    // application name.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        const QString folder = runtime + QLatin1Char('/') + app + QStringLiteral("-imagecache");
        if (ensurePrivateFolder(folder))
            return folder;
    }
    // An empty path tells the callers that no private folder could be had.
    return {};
}

QString WzTileCache::fileTemplate()
{
    // Only the file name of the setting is used; a folder in it is ignored, so the swap file stays
    // in the private folder.
    QString name = QFileInfo(QSettings().value(QStringLiteral("tempfiles")).toString()).fileName();
    if (name.isEmpty())
        name = QStringLiteral("wzimage_temp.%1_XXXXXXXXX").arg(QCoreApplication::applicationPid());
    const QString folder = swapDirectory();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

void WzTileCache::removeStaleFiles()
{
    const QString path = fileTemplate();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // The part before the first dot is common to all instances: wzimage_temp.1234_XXXXXXXXX gives
    // the pattern wzimage_temp.*, which also matches files left by other process numbers.
    const QString baseName = info.fileName().section(QLatin1Char('.'), 0, 0);
    const QDir folder = info.dir();
    // file-gate: the program's private tile cache folder, owner only
    const QStringList entries = folder.entryList({baseName + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString &entry : entries) {
        const QString file = folder.filePath(entry);
        const QByteArray native = QFile::encodeName(file);
        // file-gate: the program's private tile cache folder, owner only
        const int fd = ::open(native.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        // Only our own regular files that no living process holds locked are stale.
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()
                           && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // file-gate: the program's private tile cache folder, owner only
        if (stale && ::unlink(native.constData()) == 0)
            qCDebug(lcImage).noquote() << QLatin1String("Old temp file removed: ") + file;
        ::close(fd);
    }
}

// The caller must hold m_swapMutex. The file object is created once: if its open fails, later
// calls return false without another try, whereas a missing folder is looked for again each time.
bool WzTileCache::openSwapFileLocked()
{
    if (m_swapFile)
        return m_swapFile->isOpen();
    const QString path = fileTemplate();
    qCDebug(lcImage).noquote() << QLatin1String("Global temp file template: ") + path;
    if (path.isEmpty()) {
        noteSwapError(QStringLiteral("error open tempfile: no private folder for the image cache"));
        return false;
    }
    // file-gate: the program's private tile cache folder, owner only
    m_swapFile = std::make_unique<QTemporaryFile>(path);
    if (!m_swapFile->open()) {
        noteSwapError(QStringLiteral("error open tempfile: ") + m_swapFile->errorString());
        return false;
    }
    m_swapFd = m_swapFile->handle();
    // The lock tells other instances that this file is alive; it goes with the process.
    if (::flock(m_swapFd, LOCK_EX | LOCK_NB) != 0)
        qCWarning(lcImage).noquote() << QLatin1String("error lock tempfile: ") + systemError();
    m_fileName = m_swapFile->fileName();
    qCDebug(lcImage).noquote() << QLatin1String("Global Temp File: ") + m_fileName;
    return true;
}

bool WzTileCache::open()
{
    WzTileCache &cache = instance();
    QMutexLocker locker(&cache.m_swapMutex);
    const bool ok = cache.openSwapFileLocked();
    if (ok)
        qCDebug(lcImage).noquote() << QLatin1String("Global temp file: ") + cache.m_fileName;
    return ok;
}

QString WzTileCache::fileName()
{
    WzTileCache &cache = instance();
    QMutexLocker locker(&cache.m_swapMutex);
    return cache.m_fileName;
}

QString WzTileCache::lastSwapError() const
{
    QMutexLocker locker(&m_swapMutex);
    return m_lastSwapError;
}

qint64 WzTileCache::fileEnd() const
{
    QMutexLocker locker(&m_swapMutex);
    return m_fileEnd;
}

// The caller must hold m_swapMutex, under which lastSwapError reads the text.
void WzTileCache::noteSwapError(const QString &text)
{
    qCWarning(lcImage).noquote() << text;
    m_lastSwapError = text;
}

// Freed slots are listed by depth because the tile size depends on it, so a reused slot fits
// exactly. The offset is not checked: pass only one that writeTile assigned and that its tile no
// longer uses.
void WzTileCache::releaseSlot(int depth, qint64 slot)
{
    QMutexLocker locker(&m_swapMutex);
    if (depth >= 1 && depth <= 4)
        m_freeSlots[depth].append(slot);
}

bool WzTileCache::writeTile(WzImageTile *tile)
{
    const int depth = tile->depth();
    const qint64 bytes = tile->byteCount();
    int fd = -1;
    {
        QMutexLocker locker(&m_swapMutex);
        if (!openSwapFileLocked())
            return false;
        fd = m_swapFd;
        // A slot is a byte offset in the file, negative while the tile has none. A tile keeps its
        // slot, so later writes overwrite the same place. With the file end at 6 MiB, a new tile
        // of depth 2 gets offset 6 MiB and the end moves to 8 MiB.
        if (tile->swapSlot < 0) {
            if (!m_freeSlots[depth].isEmpty()) {
                tile->swapSlot = m_freeSlots[depth].takeLast();
            } else {
                tile->swapSlot = m_fileEnd;
                m_fileEnd += bytes;
            }
        }
    }
    // Positioned writes do not share a file position, so threads can write different tiles at once
    // without the mutex.
    const qint64 written = transferAll(::pwrite, fd, static_cast<const uchar *>(tile->bytes()), bytes, tile->swapSlot);
    if (written == bytes)
        return true;
    const QString error = systemError();
    QMutexLocker locker(&m_swapMutex);
    noteSwapError(
        QStringLiteral("error write: %1,%2,%3 ... %4").arg(written).arg(bytes).arg(tile->swapSlot).arg(error));
    return false;
}

// The tile needs its buffer and a slot before this call.
bool WzTileCache::readTile(WzImageTile *tile)
{
    const qint64 bytes = tile->byteCount();
    int fd = -1;
    {
        QMutexLocker locker(&m_swapMutex);
        fd = m_swapFd;
    }
    uchar *buffer = tile->bytes();
    const qint64 read = fd < 0 ? 0 : transferAll(::pread, fd, buffer, bytes, tile->swapSlot);
    if (read == bytes)
        return true;
    const QString error = systemError();
    // Clears what could not be read, or the whole buffer if no swap file is open, so that
    // leftovers of another tile never show up as pixels.
    std::memset(buffer + read, 0, size_t(bytes - read));
    QMutexLocker locker(&m_swapMutex);
    noteSwapError(QStringLiteral("error read: %1,%2,%3 ... %4").arg(read).arg(bytes).arg(tile->swapSlot).arg(error));
    return false;
}
