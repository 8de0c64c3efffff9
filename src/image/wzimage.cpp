#include "image/wzimage.h"
#include "image/wzimagememoryreuse.h"

#include <QtMath>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace {
constexpr WzRgbaF kTransparentBlack{};

// Large blocks are mapped on huge pages where the system offers them: the first write to a
// 24-megapixel image otherwise traps into the kernel for each of its 23,000 small pages.
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kMappedBlockMinimum = 4 * kHugePage;
// While blocks are reused, smaller ones are mapped and kept as well: an export makes images,
// levels, tiles and scratch bands of a few sizes over and over, and memory fresh from the
// system costs far more to touch (a trap per page, more still in a virtual machine) than
// the work done in it.
constexpr size_t kReusedBlockMinimum = size_t(64) << 10;

// Large blocks released while reuse is on, for the next block of the same size.
struct KeptBlocks
{
    std::mutex mutex;
    std::atomic<int> reuseScopes{0};
    size_t keptBytes = 0; // under the mutex
    std::vector<std::pair<uchar *, size_t>> blocks;
};

KeptBlocks &keptBlocks()
{
    static KeptBlocks *kept = new KeptBlocks;
    return *kept;
}

// Enough for what the image workers of an export release and take again (their images,
// levels, tiles and bands); more would only hold memory that nothing uses.
constexpr size_t kMaxKeptBlocks = 64;
constexpr size_t kMaxKeptBytes = size_t(512) << 20;

size_t mappedBlockMinimum()
{
    return keptBlocks().reuseScopes.load(std::memory_order_relaxed) > 0 ? kReusedBlockMinimum : kMappedBlockMinimum;
}

// A block of `bytes` with zero bytes when `zero`, else with undefined contents (as malloc's).
// Null when the system has no room.
uchar *mapPixels(size_t bytes, bool zero, size_t *mappedBytes)
{
    const size_t length = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    {
        KeptBlocks &kept = keptBlocks();
        std::unique_lock lock(kept.mutex);
        const auto found = std::find_if(kept.blocks.begin(), kept.blocks.end(),
                                        [length](const auto &block) { return block.second == length; });
        if (found != kept.blocks.end()) {
            uchar *data = found->first;
            kept.blocks.erase(found);
            kept.keptBytes -= length;
            lock.unlock();
            if (zero)
                std::memset(data, 0, bytes);
            *mappedBytes = length;
            return data;
        }
    }
    // Fresh mappings are zero, like calloc's memory.
    // Mapped with a huge page to spare, then trimmed to start on a huge-page boundary.
    void *area = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start)
        ::munmap(area, aligned - start);
    if (const size_t tail = (start + length + kHugePage) - (aligned + length))
        ::munmap(reinterpret_cast<void *>(aligned + length), tail);
    ::madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
    *mappedBytes = length;
    return reinterpret_cast<uchar *>(aligned);
}

void unmapPixels(uchar *data, size_t mappedBytes)
{
    {
        KeptBlocks &kept = keptBlocks();
        std::lock_guard lock(kept.mutex);
        if (kept.reuseScopes.load(std::memory_order_relaxed) > 0 && kept.blocks.size() < kMaxKeptBlocks
            && kept.keptBytes + mappedBytes <= kMaxKeptBytes) { // Cap: pixel memory kept for reuse, no read
            kept.blocks.emplace_back(data, mappedBytes);
            kept.keptBytes += mappedBytes;
            return;
        }
    }
    ::munmap(data, mappedBytes);
}

// Pixel memory of `bytes`: mapped (and kept for reuse) above the block minimum, else from the
// heap. mappedBytes is 0 for heap memory.
uchar *allocatePixels(size_t bytes, bool zero, size_t *mappedBytes)
{
    *mappedBytes = 0;
    if (bytes >= mappedBlockMinimum())
        return mapPixels(bytes, zero, mappedBytes);
    return static_cast<uchar *>(zero ? std::calloc(bytes, 1) : std::malloc(bytes));
}

void releasePixels(uchar *data, size_t mappedBytes)
{
    if (mappedBytes)
        unmapPixels(data, mappedBytes);
    else
        std::free(data);
}
} // namespace

WzImageMemoryReuse::WzImageMemoryReuse()
{
    KeptBlocks &kept = keptBlocks();
    std::lock_guard lock(kept.mutex);
    kept.reuseScopes.fetch_add(1, std::memory_order_relaxed);
}

WzImageMemoryReuse::~WzImageMemoryReuse()
{
    std::vector<std::pair<uchar *, size_t>> released;
    {
        KeptBlocks &kept = keptBlocks();
        std::lock_guard lock(kept.mutex);
        if (kept.reuseScopes.fetch_sub(1, std::memory_order_relaxed) == 1) {
            released.swap(kept.blocks);
            kept.keptBytes = 0;
        }
    }
    for (const auto &[data, length] : released)
        ::munmap(data, length);
}

int WzImageMemoryReuse::keptBlockCount()
{
    KeptBlocks &kept = keptBlocks();
    std::lock_guard lock(kept.mutex);
    return int(kept.blocks.size());
}

WzScratchMemory::WzScratchMemory(size_t bytes)
    : m_data(allocatePixels(std::max<size_t>(bytes, 1), false, &m_mappedBytes))
{
    if (!m_data)
        throw std::bad_alloc();
}

WzScratchMemory::~WzScratchMemory()
{
    releasePixels(m_data, m_mappedBytes);
}

void WzImage::initDefaults()
{
    m_metadata = WzImageMetadataSPtr::create();
    selectResampleFilter(kDefaultResampleFilter, m_kernel, m_support);
    attachNewBlock();
}

WzImage::WzImage()
{
    initDefaults();
}

WzImage::WzImage(int width, int height, int depth, WzRgbaF fill)
{
    initDefaults();
    WzImage::create(width, height, depth, fill);
}

WzImage::WzImage(const QImage &image)
{
    initDefaults();
    WzImage::setQImage(image, 1);
}

WzImage::WzImage(const WzImage &other)
    : QObject()
{
    initDefaults();
    WzImage::releaseData();
    m_pixels = other.m_pixels;
    if (m_pixels)
        m_pixels->count.ref();
    m_width = other.m_width;
    m_height = other.m_height;
    m_depth = other.m_depth;
    m_format = other.m_format;
    m_filePath = other.m_filePath;
    buildLinearTable();
}

WzImage::~WzImage()
{
    setAborted(true);
    m_width = m_height = 0;
    m_iccProfile.clear();
    WzImage::releaseData();
}

void WzImage::attachNewBlock()
{
    m_pixels = new WzPixelBlock;
}

void WzImage::storeSize(int width, int height, int depth)
{
    m_width = width;
    m_height = height;
    m_depth = uint(depth);
    if (width == 0)
        m_state = 0;
    m_iccProfile.clear();
}

void WzImage::shareDataFrom(const WzImageSPtr &other)
{
    releaseData();
    if (!other)
        return;
    m_pixels = other->m_pixels;
    if (m_pixels)
        m_pixels->count.ref();
    m_width = other->m_width;
    m_height = other->m_height;
    m_depth = other->m_depth;
    m_filePath = other->m_filePath;
    m_format = other->m_format;
    buildLinearTable();
    m_iccProfile = other->m_iccProfile;
}

void WzImage::copyMetadataFrom(const WzImageSPtr &other)
{
    if (!other)
        return;
    m_metadata->assignFrom(*other->m_metadata);
    m_fileTime = other->m_fileTime;
}

void WzImage::buildLinearTable()
{
    std::free(m_linearTable);
    m_linearTable = nullptr;
    if (m_depth != 1 && m_depth != 2)
        return;
    const int entries = m_depth == 1 ? 256 : 65536;
    const double top = entries - 1;
    m_linearTable = static_cast<float *>(std::malloc(sizeof(float) * entries));
    if (!m_linearTable)
        return;
    for (int i = 0; i < entries; ++i)
        m_linearTable[i] = std::pow(float(i / top), 2.2f);
}

void WzImage::detachBlock()
{
    if (m_pixels && !m_pixels->count.deref()) {
        releasePixels(m_pixels->data, m_pixels->mappedBytes);
        delete m_pixels;
    }
    m_pixels = nullptr;
}

void WzImage::releaseData()
{
    detachBlock();
    if (m_metadata) {
        m_metadata->mainIfd.reset();
        m_metadata->exifIfd.reset();
        m_metadata->gpsIfd.reset();
    }
    std::free(m_linearTable);
    m_linearTable = nullptr;
}

void WzImage::clear()
{
    create(0, 0, 1, WzRgbaF{});
}

bool WzImage::create(int width, int height, int depth, WzRgbaF fill)
{
    storeSize(width, height, depth);
    releaseData();
    attachNewBlock();
    // 64-bit product: a huge size must fail the allocation, not wrap around.
    const qint64 pixels = qint64(width) * height;
    if (pixels >= 1) {
        // A size whose byte count does not fit fails like any other allocation.
        const bool fits = pixels <= std::numeric_limits<qint64>::max() / (4 * depth);
        // Transparent black is all zero bytes at every depth: calloc gives it without writing
        // the pixels (fresh pages from the system are zero already).
        const bool zero = std::memcmp(&fill, &kTransparentBlack, sizeof(WzRgbaF)) == 0;
        if (fits)
            m_pixels->data = allocatePixels(size_t(pixels * 4 * depth), zero, &m_pixels->mappedBytes);
        if (!m_pixels->data)
            m_width = m_height = 0;
        if (fill.a >= 0 && !zero)
            this->fill(fill);
    }
    buildLinearTable();
    return m_pixels->data != nullptr;
}

bool WzImage::isComplete() const
{
    return !isAborted();
}
int WzImage::width() const
{
    return m_width;
}
int WzImage::height() const
{
    return m_height;
}

uchar *WzImage::pixel(int x, int y, bool)
{
    return m_pixels->data + qint64(m_depth) * 4 * (x + qint64(y) * m_width);
}

QDateTime WzImage::fileTime() const
{
    return m_fileTime;
}
QDateTime WzImage::timestamp() const
{
    return m_timestamp;
}
void WzImage::setTimestamp(const QDateTime &timestamp)
{
    m_timestamp = timestamp;
}
QImage WzImage::preview() const
{
    return m_preview;
}
void WzImage::setPreview(const QImage &preview)
{
    m_preview = preview;
}

void WzImage::lockRow(int) {}
void WzImage::unlockRow(int) {}
void WzImage::lockColumn(int) {}
void WzImage::unlockColumn(int) {}
void WzImage::lockTile(int, int) {}
void WzImage::unlockTile(int, int) {}
void WzImage::lockRegion(int, int, int, int) {}
void WzImage::unlockRegion(int, int, int, int) {}
void WzImage::moveLockedRegion(const WzImageRegion &, const WzImageRegion &) {}
void WzImage::touchRow(int) {}
void WzImage::touchLevelRow(int, int) {}
void WzImage::setAllTileStates(int) {}
void WzImage::setRowTileStates(int, int) {}
void WzImage::logTileStatistics() {}
void WzImage::trimMemory() {}

void WzImage::lockRegionRect(const WzImageRegion &region)
{
    lockRegion(region.minX, region.minY, region.maxX, region.maxY);
}

void WzImage::lockRegionQRect(const QRect &rect)
{
    lockRegion(rect.left(), rect.top(), rect.right(), rect.bottom());
}

void WzImage::unlockRegionQRect(const QRect &rect)
{
    unlockRegion(rect.left(), rect.top(), rect.right(), rect.bottom());
}

int WzImage::tilesAcross() const
{
    return (m_width + 511) >> 9;
}
int WzImage::tilesDown() const
{
    return (m_height + 511) >> 9;
}
int WzImage::tileCount() const
{
    return tilesDown() * tilesAcross();
}
QRect WzImage::rect()
{
    return QRect(0, 0, m_width, m_height);
}
bool WzImage::buildPyramid(const WzProgressSPtr &)
{
    return false;
}
bool WzImage::hasPyramid() const
{
    return false;
}

bool WzImageMeta::create(int width, int height, int depth, WzRgbaF)
{
    storeSize(width, height, depth);
    detachBlock();
    attachNewBlock();
    return true;
}

uchar *WzImageMeta::pixel(int, int, bool)
{
    return nullptr;
}
