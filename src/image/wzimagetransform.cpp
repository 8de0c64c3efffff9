/*
 * Builds transformed and rotated images from a source image. A matrix transform shares the target
 * rows among jobs, which trace each target pixel back to a source position and write to a work
 * image that is committed only on success. Quarter turns copy pixel bytes unchanged: a plain image
 * in one pass on the calling thread, a tiled one tile by tile through QtConcurrent while the
 * calling thread reports progress and polls for a cancel. Pixels of tiled images are reached only
 * while their tiles are locked.
 */
#include "base/wzsystemutils.h"
#include "base/wzworkeroutcome.h"
#include "image/wzexception.h"
#include "image/wzimage.h"
#include "image/wzimagelog.h"
#include "image/wzimagethread.h"
#include "image/wzpixelformat.h"
#include "image/wzrowbandlock.h"
#include "image/wzrowcursor.h"
#include "image/wztiledimage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QtConcurrent>
#include <QThread>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

using namespace WzPixelFormat;

namespace {

using Matrix = std::array<float, 9>;

// The matrix leads from target to source, so each target pixel is computed exactly once and no
// gaps appear. Every job keeps its own source locks, either one tile for nearest sampling or a
// region for filtering, and carries them from pixel to pixel to avoid locking anew each time.
class TransformationThread : public WzImageThread
{
public:
    TransformationThread(const Matrix &matrix, int interpolate)
        : m_interpolate(interpolate)
        , m_matrix(matrix)
    {
    }

protected:
    void process() override
    {
        const Matrix &m = m_matrix;
        // The root is the distance sx moves per target pixel at its steepest, which is above 1
        // when the image shrinks. The kernel is widened by it so that no source pixels are
        // skipped; the lower bound of 1 keeps the full kernel when enlarging. With m[0] = 2, m[3]
        // = 0 and support 2, the scale is 2, u is 4 and ten column weights are used.
        const float sxScale = std::max(1.0f, std::sqrt(m[0] * m[0] + m[3] * m[3]));
        const float syScale = std::max(1.0f, std::sqrt(m[1] * m[1] + m[4] * m[4]));
        const int u = int(std::floor(support * sxScale));
        const int v = int(std::floor(support * syScale));
        std::vector<float> columnWeights(2 * u + 2);
        std::vector<float> rowWeights(2 * v + 2);
        const uint targetDepth = target->depth(), sourceDepth = source->depth();
        const int sourceWidth = source->width(), sourceHeight = source->height();
        WzRowBandLock targetBand(target);
        QPoint lockedTile(-1, -1);
        for (int y = firstRow; y <= lastRow && !isAborted(); y += rowStep) {
            targetBand.moveTo(y);
            WzRowCursor out(target, y, true);
            for (int x = 0; x < target->width(); ++x) {
                // Only six of the nine matrix values take part: the mapping is affine, with m[6]
                // and m[7] as the shift.
                const float sx = m[0] * x + m[3] * y + m[6];
                const float sy = m[1] * x + m[4] * y + m[7];
                if (m_interpolate) {
                    // The window starts at the first whole source pixel not more than u or v
                    // before the position. For sx = 10.3 and u = 4, left is 7 and the ten weights
                    // cover columns 7 to 16. It may reach outside the source.
                    const int top = int(std::ceil(sy - float(v)));
                    const int left = int(std::ceil(sx - float(u)));
                    for (size_t j = 0; j < rowWeights.size(); ++j)
                        rowWeights[j] = kernel((float(top) + j - sy) / syScale - 0.5f, support);
                    for (size_t j = 0; j < columnWeights.size(); ++j)
                        columnWeights[j] = kernel((float(left) + j - sx) / sxScale - 0.5f, support);
                    const WzRgbaF value =
                        source->filteredSample(left, top, int(columnWeights.size()), int(rowWeights.size()),
                                               columnWeights.data(), rowWeights.data(), false, &m_lockedRegion);
                    writeLinear(out.at(x), targetDepth, value);
                    continue;
                }
                // Rounding down matters left of and above the source: -0.2 becomes -1 and is
                // rejected, while a plain cast would give 0 and smear the edge. Positions outside
                // keep the default value.
                const int px = int(std::floor(sx)), py = int(std::floor(sy));
                WzRgbaF value;
                if (px >= 0 && px < sourceWidth && py >= 0 && py < sourceHeight) {
                    const QPoint tile(px >> 9, py >> 9);
                    // Neighbouring target pixels mostly fall into the same source tile, so the
                    // lock is exchanged only when the tile changes. The old tile is released
                    // first, and a job thus holds at most one here.
                    if (tile != lockedTile) {
                        unlockSourceTile(lockedTile);
                        source->lockTile(px, py);
                        lockedTile = tile;
                    }
                    value = readDirect(source->pixel(px, py, false), sourceDepth);
                }
                writeDirect(out.at(x), targetDepth, value);
            }
            // Counted after the row is complete; WzImageJobs::run adds up these counters for the
            // progress.
            ++rowsDone;
        }
        // Reached after an abort as well, since that only ends the row loop. Both kinds of lock
        // are given back; the one that was not used is still empty.
        unlockSourceTile(lockedTile);
        source->moveLockedRegion(m_lockedRegion, WzImageRegion{});
        m_lockedRegion = WzImageRegion{};
    }

private:
    void unlockSourceTile(const QPoint &tile)
    {
        // A negative index stands for no lock held. The tile index is turned back into a pixel
        // position, so tile 1 becomes pixel 512.
        if (tile.x() >= 0)
            source->unlockTile(tile.x() << 9, tile.y() << 9);
    }

    WzImageRegion m_lockedRegion;
    int m_interpolate;
    Matrix m_matrix;
};

// Where the destination pixel (X, Y) of a quarter-turn rotation comes from, for a W x H source.
QPoint rotatedSource(int type, int x, int y, int w, int h)
{
    // For a source of 4 x 3, type 1 fills destination (0, 0) from (0, 2), the bottom left corner,
    // which is a clockwise turn. Type 3 fills it from (3, 0), the top right corner, and turns the
    // other way.
    switch (type) {
    case 1:
        return {y, h - 1 - x};
    case 2:
        return {w - 1 - x, h - 1 - y};
    case 3:
        return {w - 1 - y, x};
    default:
        return {x, y};
    }
}

QSize rotatedSize(int type, int w, int h)
{
    return type % 2 != 0 ? QSize(h, w) : QSize(w, h);
}

WzImageSPtr rotatedPlain(WzImage &source, int type)
{
    const QSize size = rotatedSize(type, source.width(), source.height());
    WzImageSPtr result(new WzImage);
    result->create(size.width(), size.height(), source.depth(), WzRgbaF{});
    result->setIccProfile(source.iccProfile());
    // For an unknown type, or when the result has no width, the image is returned as created,
    // without any pixel copied.
    if (type < 0 || type > 3 || result->width() == 0)
        return result;
    const size_t bytes = size_t(4 * source.depth());
    WzRowBandLock band(&source);
    // The source is walked in its own row order, so that one row band is locked at a time; the
    // scattered writes go to a plain image, which needs no locks.
    for (int y = 0; y < source.height(); ++y) {
        band.moveTo(y);
        WzRowCursor in(&source, y, false);
        for (int x = 0; x < source.width(); ++x) {
            // Inverse of rotatedSource: where the source pixel (x, y) lands.
            QPoint to;
            switch (type) {
            case 1:
                // In a 4 x 3 source, (0, 2) lands at (0, 0), matching case 1 of rotatedSource. The
                // two mappings must be changed together.
                to = {source.height() - 1 - y, x};
                break;
            case 2:
                to = {source.width() - 1 - x, source.height() - 1 - y};
                break;
            case 3:
                to = {y, source.width() - 1 - x};
                break;
            default:
                to = {x, y};
                break;
            }
            std::memcpy(result->pixel(to.x(), to.y(), true), in.at(x), bytes);
        }
    }
    return result;
}

// Fills one 512 x 512 tile of the rotated image from the source.
void rotateTile(WzTiledImage &source, WzTiledImage &rotated, int type, int index)
{
    // Tiles are numbered row by row: with three tiles across, index 4 is column 1, row 1 and
    // starts at (512, 512).
    const int x0 = (index % rotated.tilesAcross()) * 512;
    const int y0 = (index / rotated.tilesAcross()) * 512;
    const int w = source.width(), h = source.height();
    const size_t bytes = size_t(4 * source.depth());
    rotated.lockTile(x0, y0);
    if (type == 0) {
        source.lockTile(x0, y0);
        // Without a turn both tiles cover the same pixels, so the whole square is copied in one
        // go, including what lies beyond the image edge. This relies on both images having the
        // same depth.
        std::memcpy(rotated.pixel(x0, y0, true), source.pixel(x0, y0, false), bytes * 512 * 512);
        source.unlockTile(x0, y0);
    } else {
        const int columns = std::min(rotated.width() - x0, 512);
        const int rows = std::min(rotated.height() - y0, 512);
        // One rotated tile can draw on several source tiles when a side is no multiple of 512.
        // With type 1 and a source height of 1000, destination columns 0 to 511 read source rows
        // 999 down to 488, which lie in two tile rows. Hence a region is locked instead of a
        // single tile.
        const QPoint a = rotatedSource(type, x0, y0, w, h);
        const QPoint b = rotatedSource(type, x0 + columns - 1, y0 + rows - 1, w, h);
        const QRect region = QRect(a, b).normalized();
        source.lockRegionQRect(region);
        uchar *tile = rotated.pixel(x0, y0, true);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                const QPoint from = rotatedSource(type, x0 + x, y0 + y, w, h);
                // Rows in the tile buffer are 512 pixels apart even when the image edge leaves
                // fewer columns to fill.
                std::memcpy(tile + (size_t(y) * 512 + x) * bytes, source.pixel(from.x(), from.y(), false), bytes);
            }
        }
        source.unlockRegionQRect(region);
    }
    rotated.unlockTile(x0, y0);
}

WzImageSPtr rotatedTiled(WzTiledImage &source, int type, const WzProgressSPtr &progress)
{
    QElapsedTimer timer;
    timer.start();
    const QSize size = rotatedSize(type, source.width(), source.height());
    QSharedPointer<WzTiledImage> result(new WzTiledImage);
    result->create(size.width(), size.height(), source.depth(), WzRgbaF{});
    result->setIccProfile(source.iccProfile());
    // An unknown type yields the created image without rotated pixels, before the progress is
    // started, so there is nothing to finish.
    if (type < 0 || type > 3) {
        qCDebug(lcImage) << "Rotate: unknown rotation type" << type;
        return result;
    }
    const int tiles = result->tilesAcross() * result->tilesDown();
    if (progress && progress->isCanceled())
        return {};
    if (progress) {
        progress->setLabel(QCoreApplication::translate("WzTiledImage", "Rotate Image"));
        progress->setValue(0);
        progress->setMaximum(tiles);
        progress->start();
    }
    // Workers only count; the progress belongs to this thread, which reports and polls cancel.
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    // The map works on this vector in place, and its function refers to other locals too, so all
    // of them must outlive the workers.
    std::vector<int> indices(tiles);
    std::iota(indices.begin(), indices.end(), 0);
    // Caught: each tile's rotation catches what it throws, and stops the others
    QFuture<void> future = QtConcurrent::map(indices, [&](int index) {
        if (stop.load(std::memory_order_relaxed)) {
            done.fetch_add(1, std::memory_order_release);
            return;
        }
        try {
            rotateTile(source, *result, type, index);
        } catch (const WzException &error) {
            qCWarning(lcImage).noquote() << "Rotate:" << error.message();
            stop.store(true);
        } catch (...) {
            // Rethrown where the map is waited for, on the window's thread, it would end the program.
            qCWarning(lcImage).noquote() << "Rotate:" << WzWorker::failureOf(std::current_exception());
            stop.store(true);
        }
        done.fetch_add(1, std::memory_order_release);
    });
    // Every tile counts itself when it is done or skipped; the count hands its pixels over.
    while (done.load(std::memory_order_acquire) < tiles) {
        if (progress) {
            progress->setValue(done.load(std::memory_order_relaxed));
            if (progress->isCanceled())
                stop.store(true);
        }
        keepAwake();
        // Pending events are handled during the wait, so other slots of this thread can run in the
        // middle of the rotation.
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    // The count can reach the total while a worker is still leaving the function; returning before
    // the map has ended would destroy locals it refers to.
    future.waitForFinished();
    // The workers may all be done before the loop above ever looks at the progress.
    if (progress && progress->isCanceled())
        stop.store(true);
    if (stop.load()) {
        // A partly rotated image must not pass for a finished one.
        if (progress)
            progress->finish();
        return {};
    }
    qCDebug(lcImage).noquote() << QStringLiteral("Rotate: %1 ms").arg(timer.elapsed());
    const bool built = result->buildPyramid(progress);
    if (progress)
        progress->finish();
    // A rotation canceled while its pyramid was built is canceled too.
    return built ? result : WzImageSPtr();
}

} // namespace

// The result keeps this image's size and depth, whatever the source's are. The matrix must point
// to nine floats and map target positions to source positions; interpolate 0 picks the nearest
// pixel below, other values filter.
bool WzImage::transform(const WzImageSPtr &source, const float *matrix, const WzProgressSPtr &progress, int interpolate)
{
    if (!source || !matrix)
        return false;
    const WzImageSPtr work = createWorkImage(*this, m_width, m_height, int(m_depth));
    if (!work)
        return false;
    QElapsedTimer timer;
    timer.start();
    // Started only once the work image exists, so the early returns above need no matching finish.
    if (progress) {
        progress->start();
        progress->setLabel(tr("Image transformation..."));
        progress->setMaximum(m_height);
    }
    Matrix m;
    std::copy(matrix, matrix + 9, m.begin());
    const int jobCount = imageJobCount();
    qCDebug(lcImage) << "start image transform";
    // The factory is called only inside the constructor, so capturing by reference is enough; each
    // job keeps its own copy of the matrix.
    WzImageJobs jobs(jobCount, m_height, source.data(), work.data(),
                     [&] { return std::make_unique<TransformationThread>(m, interpolate); });
    const bool completed = jobs.run(progress);
    qCDebug(lcImage) << "Transformation time " << timer.elapsed() << " ms";
    const bool ok = completed && commitWorkImage(*this, work, false);
    // The commit puts this image's former profile back, so the source's profile, which describes
    // the new pixels, has to be set afterwards.
    if (ok)
        m_iccProfile = source->iccProfile();
    if (progress)
        progress->finish();
    return ok;
}

WzImageSPtr WzImage::rotated(int type, const WzProgressSPtr &progress)
{
    // The tiled path can return null after a cancel or an error; the plain path ignores the
    // progress and returns an image object in every case.
    if (auto *tiled = qobject_cast<WzTiledImage *>(this))
        return rotatedTiled(*tiled, type, progress);
    return rotatedPlain(*this, type);
}
