/*
 * Computes the upper levels of a tiled image, where a tile averages up to four tiles of the level
 * below, two by two pixels into one. Worker threads take positions with nextTask, compute them in
 * reduceTile and report them with tileDone. The plain task hands out one level, and
 * buildPyramidWith joins its workers before the next, so the children are complete. The queue runs
 * beside a reader instead: tileDone counts down a parent's open children and queues the parent at
 * zero. The waiting thread polls the workers, passes progress on and handles a cancel.
 */
#include "image/wzbuildpyramidtask.h"

#include "base/wzsystemutils.h"
#include "base/wzworkeroutcome.h"
#include "image/wzexception.h"
#include "image/wzimagelog.h"
#include "image/wztiledimage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QScopeGuard>

// --- the plain task: one level at a time, tiles in row-major order ---

WzBuildPyramidTask::WzBuildPyramidTask(WzTiledImage *image)
    : m_image(image)
{
    // Level 0 is the source and does not count: levels of 4 x 4, 2 x 2 and 1 x 1 tiles give 4 + 1
    // = 5.
    for (int i = 1; i < image->levelCount(); ++i)
        m_total += image->level(i)->tilesAcross * image->level(i)->tilesDown;
}

WzBuildPyramidTask::~WzBuildPyramidTask()
{
    joinThreads();
}

void WzBuildPyramidTask::joinThreads()
{
    if (m_threads.isEmpty())
        return;
    // Ends the hand-out before waiting. A tile in progress is still completed, and a QThread must
    // have finished before it is deleted.
    stop();
    for (QThread *thread : std::as_const(m_threads)) {
        thread->requestInterruption();
        thread->wait();
        delete thread;
    }
    m_threads.clear();
    // The value is not needed: the load is there for its acquire ordering, which keeps later
    // accesses from moving ahead of it.
    m_endedWorkers.load(std::memory_order_acquire);
}

void WzBuildPyramidTask::setLevel(int level)
{
    // Must run while no worker is active: the fields change one by one, and a worker in between
    // would mix two levels. A missing level leaves -1 in both bounds, so nextTask finds no columns
    // and returns false.
    const WzPyramidLevel *l = m_image->level(level);
    m_level = level;
    m_maxX = l ? l->tilesAcross - 1 : -1;
    m_maxY = l ? l->tilesDown - 1 : -1;
    m_counter.store(0);
}

bool WzBuildPyramidTask::nextTask(int &level, int &x, int &y)
{
    // Callers draw distinct numbers: with 5 columns, 13 becomes x = 13 % 5 = 3 and y = 13 / 5 = 2.
    // The counter grows on past the last tile, where y exceeds m_maxY and the worker ends.
    const quint32 old = m_counter.fetch_add(1);
    const quint32 columns = quint32(m_maxX + 1);
    if (columns == 0)
        return false;
    x = int(old % columns);
    y = int(old / columns);
    level = m_level;
    return y <= m_maxY;
}

bool WzBuildPyramidTask::deferTask(int level, int x, int y)
{
    const WzPyramidLevel *l = m_image->level(level);
    return l && enqueueTask(l->firstTile + x + y * l->tilesAcross);
}

bool WzBuildPyramidTask::enqueueTask(int)
{
    return false;
}

void WzBuildPyramidTask::stop()
{
    // The next number drawn is then the tile count, one row too far: for 5 x 3 tiles, 15 / 5 = 3
    // while m_maxY is 2.
    m_counter.store(quint32((m_maxY.load() + 1) * (m_maxX.load() + 1)));
}

void WzBuildPyramidTask::startThreads(int count)
{
    for (int i = 0; i < count; ++i) {
        auto *thread = new WzBuildPyramidThread(m_image, this);
        m_threads.append(thread);
        thread->start(QThread::InheritPriority);
    }
}

int WzBuildPyramidTask::progressValue() const
{
    return int(m_counter.load());
}
int WzBuildPyramidTask::total() const
{
    return m_total;
}
bool WzBuildPyramidTask::tileDone(int)
{
    return false;
}

void WzBuildPyramidTask::fail(const QString &error)
{
    {
        // The first error wins. The block releases m_errorMutex before stop, which in the queue
        // takes a lock of its own.
        QMutexLocker locker(&m_errorMutex);
        if (m_error.isEmpty())
            m_error = error;
    }
    stop();
}

QString WzBuildPyramidTask::error() const
{
    QMutexLocker locker(&m_errorMutex);
    return m_error;
}

bool WzBuildPyramidTask::anyThreadRunning() const
{
    return std::any_of(m_threads.cbegin(), m_threads.cend(), [](QThread *t) { return t->isRunning(); });
}

void WzBuildPyramidTask::pollThreads(const std::function<void()> &round)
{
    while (anyThreadRunning()) {
        round();
        for (QThread *thread : std::as_const(m_threads))
            thread->wait(1);
        m_image->trimMemory();
    }
    m_endedWorkers.load(std::memory_order_acquire);
}

void WzBuildPyramidTask::interruptThreads()
{
    stop();
    for (QThread *thread : std::as_const(m_threads))
        thread->requestInterruption();
}

bool WzBuildPyramidTask::waitForFinished(const WzProgressSPtr &progress)
{
    bool canceled = progress && progress->isCanceled();
    if (canceled)
        interruptThreads();
    pollThreads([&] {
        if (!progress)
            return;
        if (progress->isCanceled() && !canceled) {
            canceled = true;
            interruptThreads();
        }
        progress->setValue(progressValue());
    });
    if (progress) {
        progress->setValue(progressValue());
        // The workers may have ended before the first poll saw the cancel.
        canceled = canceled || progress->isCanceled();
    }
    return !canceled && error().isEmpty();
}

// --- the queue of a build alongside a read ---

WzBuildPyramidTaskQueue::WzBuildPyramidTaskQueue(WzTiledImage *image)
    : WzBuildPyramidTask(image)
    , m_counters(size_t(m_total))
    , m_done(size_t(image->totalTileCount()))
{
    const int upperFirst = image->levelCount() > 1 ? image->level(1)->firstTile : 0;
    // Counts the real children, as parents at the edge have fewer than four: over 3 x 3 tiles,
    // parent (0, 0) waits for 4, (1, 0) for 2 and (1, 1) for 1. Indexes are relative to upperFirst
    // because level 0 tiles have no children.
    for (int L = 0; L + 1 < image->levelCount(); ++L) {
        const WzPyramidLevel *level = image->level(L);
        const WzPyramidLevel *parent = image->level(L + 1);
        for (int y = 0; y < level->tilesDown; ++y)
            for (int x = 0; x < level->tilesAcross; ++x)
                ++m_counters[size_t(parent->firstTile + (y >> 1) * parent->tilesAcross + (x >> 1) - upperFirst)];
    }
}

WzBuildPyramidTaskQueue::~WzBuildPyramidTaskQueue()
{
    // The base destructor would be too late: there stop is the base version, which does not wake
    // workers blocked on the semaphore, and the lists are already gone.
    joinThreads();
}

bool WzBuildPyramidTaskQueue::nextTask(int &level, int &x, int &y)
{
    m_semaphore.acquire();
    int index = -1;
    {
        QMutexLocker locker(&m_mutex);
        // A permit that finds both lists empty is the signal to end. Low tiles are taken when no
        // ready one waits.
        if (!m_readyList.isEmpty())
            index = m_readyList.takeFirst();
        else if (!m_lowList.isEmpty())
            index = m_lowList.takeFirst();
    }
    if (index < 0) {
        m_semaphore.release(); // wake the next waiting worker, so that all of them end
        level = -1;
        x = y = 0;
        return false;
    }
    m_image->levelOfTile(index, &x, &y, &level);
    return true;
}

bool WzBuildPyramidTaskQueue::deferTask(int level, int x, int y)
{
    if (m_readerDone.load())
        return false; // nothing will change any more: compute with what is there
    // Give the reader time to finish the child instead of spinning on the task.
    QThread::msleep(1);
    return WzBuildPyramidTask::deferTask(level, x, y);
}

bool WzBuildPyramidTaskQueue::enqueueTask(int tileIndex)
{
    QMutexLocker locker(&m_mutex);
    if (m_stopped)
        return false;
    m_readyList.removeOne(tileIndex);
    m_readyList.append(tileIndex);
    m_semaphore.release();
    return true;
}

bool WzBuildPyramidTaskQueue::enqueueLowTask(int tileIndex)
{
    QMutexLocker locker(&m_mutex);
    if (m_stopped)
        return false;
    m_lowList.removeOne(tileIndex);
    m_lowList.append(tileIndex);
    m_semaphore.release();
    return true;
}

void WzBuildPyramidTaskQueue::stop()
{
    QMutexLocker locker(&m_mutex);
    // Later enqueue calls are refused, and one permit is enough because nextTask passes it on from
    // worker to worker.
    m_stopped = true;
    m_readyList.clear();
    m_lowList.clear();
    m_semaphore.release();
}

int WzBuildPyramidTaskQueue::progressValue() const
{
    return m_upperDone.load();
}

bool WzBuildPyramidTaskQueue::tileDone(int tileIndex)
{
    if (m_image->levelCount() < 2 || tileIndex < 0 || size_t(tileIndex) >= m_done.size())
        return false;
    // The exchange lets one caller through per tile, so a child reported by both the reader and
    // waitForFinished lowers its parent's count once.
    if (m_done[size_t(tileIndex)].exchange(true))
        return false; // reported before
    const int upperFirst = m_image->level(1)->firstTile;
    if (tileIndex >= upperFirst)
        ++m_upperDone;
    // The last index is the top tile, which has no parent and must leave before the lookup below.
    // This relies on a top level of one tile.
    if (tileIndex + 1 == m_image->totalTileCount()) {
        m_semaphore.release(); // the top is done: the workers drain and end
        return true;
    }
    int column = 0, row = 0, levelNumber = 0;
    if (!m_image->levelOfTile(tileIndex, &column, &row, &levelNumber))
        return false;
    const WzPyramidLevel *parent = m_image->level(levelNumber + 1);
    const int parentIndex = parent->firstTile + (row / 2) * parent->tilesAcross + column / 2;
    // The last child to report queues the parent, whichever thread it comes from. A true result
    // means that this report queued a parent or finished the top.
    if (--m_counters[size_t(parentIndex - upperFirst)] == 0) {
        enqueueTask(parentIndex);
        return true;
    }
    return false;
}

bool WzBuildPyramidTaskQueue::tileFinished(int tileIndex)
{
    return m_image->levelCount() > 1 && tileDone(tileIndex);
}

bool WzBuildPyramidTaskQueue::tileFinishedAt(int x, int y)
{
    return tileFinished(m_image->tileIndex(x, y));
}

bool WzBuildPyramidTaskQueue::rowFinished(int y)
{
    bool any = false;
    const int first = m_image->tileIndex(0, y);
    // The call stands left of ||, so a true result so far does not skip the report of the
    // remaining tiles.
    for (int i = 0; i < m_image->tilesAcross(); ++i)
        any = tileFinished(first + i) || any;
    return any;
}

bool WzBuildPyramidTaskQueue::waitForFinished(const WzProgressSPtr &progress)
{
    if (progress) {
        progress->setMaximum(m_total);
        progress->setLabel(QCoreApplication::translate("WzImageReader", "Calculating image pyramid"));
    }
    // Set before the reports below: from here on deferTask refuses, so workers compute instead of
    // waiting for a child that will not change.
    m_readerDone.store(true);
    if (progress && progress->isCanceled())
        m_image->setAborted(true);
    if (m_image->isComplete()) {
        // Covers tiles the reader did not report; m_done drops the repeats. One unreported tile
        // would keep its parent, and so the top, from being queued.
        for (int i = 0; i < m_image->tileCount(); ++i)
            tileDone(i);
    }
    pollThreads([&] {
        if (progress) {
            progress->setValue(progressValue());
            if (progress->isCanceled())
                m_image->setAborted(true);
        }
        // Workers may be blocked on the semaphore; without this stop they would go on running and
        // pollThreads would not return.
        if (!m_image->isComplete())
            stop();
    });
    if (progress) {
        progress->setValue(progressValue());
        // The workers may have ended before the first poll saw the cancel.
        if (progress->isCanceled())
            m_image->setAborted(true);
    }
    const QString failure = error();
    if (!failure.isEmpty()) {
        m_image->setAborted(true);
        if (progress)
            progress->reportError(failure);
    }
    return m_image->isComplete();
}

// --- the worker ---

WzBuildPyramidThread::WzBuildPyramidThread(WzTiledImage *image, WzBuildPyramidTask *task)
    : m_image(image)
    , m_task(task)
{
}

void WzBuildPyramidThread::run()
{
    // The depth is the size of one channel in bytes; with another value the worker ends without
    // taking a tile.
    switch (m_image->depth()) {
    case 1:
        reduceTiles<quint8>();
        break;
    case 2:
        reduceTiles<quint16>();
        break;
    case 4:
        reduceTiles<float>();
        break;
    default:
        break;
    }
    m_task->workerEnded();
}

template <typename T>
void WzBuildPyramidThread::reduceTiles()
{
    try {
        int level = 0, x = 0, y = 0;
        // nextTask comes last because it claims a tile, and a claimed tile has to be computed.
        while (!isInterruptionRequested() && m_image->isComplete() && m_task->nextTask(level, x, y))
            reduceTile<T>(level, x, y);
    } catch (const WzException &e) {
        m_task->fail(e.message());
    } catch (...) {
        // Out of a thread's run, it would end the program.
        m_task->fail(WzWorker::failureOf(std::current_exception()));
    }
}

namespace {

template <typename T>
T average(T a, T b, T c, T d)
{
    // Integers are summed as quint32, where four times 65535 still fits, and the shift rounds
    // down: 1, 2, 2, 2 give 7 >> 2 = 1.
    if constexpr (std::is_floating_point_v<T>)
        return (a + b + c + d) * 0.25f;
    else
        return T((quint32(a) + b + c + d) >> 2);
}

// Reduces a whole child tile 2 x 2 to 1 into one quadrant of the target tile.
template <typename T>
void reduceQuadrant(const T *child, T *target, int quadrantX, int quadrantY)
{
    constexpr int size = WzImageTile::Size;
    for (int j = 0; j < size / 2; ++j) {
        const T *top = child + size_t(2 * j) * size * 4;
        const T *bottom = top + size_t(size) * 4;
        // A pixel has four channels: with a Size of 512, quadrant (1, 0) and j = 3 start at (3 *
        // 512 + 256) * 4 = 7168 and read child rows 6 and 7.
        T *out = target + (size_t(quadrantY * size / 2 + j) * size + quadrantX * size / 2) * 4;
        for (int i = 0; i < size / 2; ++i, out += 4)
            for (int k = 0; k < 4; ++k)
                out[k] = average(top[8 * i + k], top[8 * i + 4 + k], bottom[8 * i + k], bottom[8 * i + 4 + k]);
    }
}

// Rows firstRow..lastRow, columns firstColumn..firstColumn + 255 repeat the pixel at sourceColumn.
template <typename T>
void repeatColumn(T *tile, int firstRow, int lastRow, int firstColumn, int sourceColumn)
{
    constexpr int size = WzImageTile::Size;
    for (int y = firstRow; y <= lastRow; ++y) {
        T *row = tile + size_t(y) * size * 4;
        for (int x = firstColumn; x < firstColumn + size / 2; ++x)
            std::copy_n(row + sourceColumn * 4, 4, row + x * 4);
    }
}

// Rows firstRow..firstRow + 255 repeat row sourceRow over columns firstColumn..firstColumn + 255.
template <typename T>
void repeatRow(T *tile, int firstRow, int sourceRow, int firstColumn)
{
    constexpr int size = WzImageTile::Size;
    const T *source = tile + (size_t(sourceRow) * size + firstColumn) * 4;
    for (int y = firstRow; y < firstRow + size / 2; ++y)
        std::copy_n(source, size / 2 * 4, tile + (size_t(y) * size + firstColumn) * 4);
}

} // namespace

template <typename T>
void WzBuildPyramidThread::reduceTile(int levelNumber, int x, int y)
{
    WzTiledImage *image = m_image;
    const WzPyramidLevel &current = *image->level(levelNumber);
    const WzPyramidLevel &below = *image->level(levelNumber - 1);
    const int targetIndex = current.firstTile + y * current.tilesAcross + x;
    WzImageTile *target = image->tile(targetIndex);
    const auto child = [&](int cx, int cy) -> WzImageTile * {
        return cx < below.tilesAcross && cy < below.tilesDown
                   ? image->tile(below.firstTile + cy * below.tilesAcross + cx)
                   : nullptr;
    };
    WzImageTile *topLeft = child(2 * x, 2 * y);
    WzImageTile *topRight = child(2 * x + 1, 2 * y);
    WzImageTile *bottomLeft = child(2 * x, 2 * y + 1);
    WzImageTile *bottomRight = topRight && bottomLeft ? child(2 * x + 1, 2 * y + 1) : nullptr;

    // A target is fresh when no child changed after it was last computed.
    const quint64 old = target->modified.load(std::memory_order_relaxed);
    target->touch();
    bool upToDate = target->state.load() != WzImageTile::Empty;
    bool notReady = false;
    bool allEmpty = true;
    for (WzImageTile *c : {topLeft, topRight, bottomLeft, bottomRight}) {
        if (!c)
            continue;
        const int s = c->state.load();
        if (old < c->modified.load(std::memory_order_relaxed))
            upToDate = false;
        if (s == WzImageTile::Empty || s == WzImageTile::Filling)
            notReady = true;
        if (s != WzImageTile::Empty)
            allEmpty = false;
    }
    // True means the tile is back in the queue and comes round again. On false, as with the plain
    // task, the work goes on with the children as they are.
    if (notReady && m_task->deferTask(levelNumber, x, y))
        return;
    if (upToDate || allEmpty) {
        m_task->tileDone(targetIndex); // the parent must not wait for a skipped child
        return;
    }

    // Level 0 can end in the middle of a tile, while the tiles computed here are filled
    // completely. A level 0 tile has one parent, so no second target pads it.
    if (levelNumber == 1) {
        // Pad the right and bottom edge tiles of the image so that the halving reads defined pixels.
        const auto pad = [image](WzImageTile *t, auto extend) {
            image->loadTile(t, true);
            auto unlock = qScopeGuard([t] { t->unlock(); });
            extend(t);
        };
        if (x == current.tilesAcross - 1) {
            const int column = below.tilesAcross - 1;
            // The masked value is the last image column within its tile: a width of 1300 and a
            // mask of 511 give 1299 & 511 = 275.
            for (int r = 2 * y; r <= std::min(2 * y + 1, below.tilesDown - 1); ++r)
                pad(image->tile(r * below.tilesAcross + column),
                    [image](WzImageTile *t) { t->extendRight((image->width() - 1) & WzImageTile::Mask); });
        }
        if (y == current.tilesDown - 1) {
            const int row = below.tilesDown - 1;
            for (int c = 2 * x; c <= std::min(2 * x + 1, below.tilesAcross - 1); ++c)
                pad(image->tile(row * below.tilesAcross + c),
                    [image](WzImageTile *t) { t->extendDown((image->height() - 1) & WzImageTile::Mask); });
        }
    }

    image->loadTile(target, true);
    target->setState(WzImageTile::Filling);
    auto release = qScopeGuard([target] {
        // Also after a failure: a Filling tile would never leave memory.
        target->dirty.store(true);
        target->setState(WzImageTile::Modified);
        target->unlock();
    });
    auto *out = reinterpret_cast<T *>(target->bytes());
    // A child stays locked just while it is read, so the worker holds the target and one child at
    // a time.
    const auto reduceFrom = [&](WzImageTile *c, int qx, int qy) {
        image->loadTile(c, true);
        auto unlock = qScopeGuard([c] { c->unlock(); });
        reduceQuadrant(reinterpret_cast<const T *>(c->bytes()), out, qx, qy);
    };
    // The order matters, because the repeats read quadrants written before. Column 255 stands in
    // for a missing right child and row 255 for a missing lower one. The bottom right comes last:
    // it copies down from the top right if that child exists and otherwise across from the bottom
    // left.
    reduceFrom(topLeft, 0, 0);
    if (topRight)
        reduceFrom(topRight, 1, 0);
    else
        repeatColumn(out, 0, 255, 256, 255);
    if (bottomLeft)
        reduceFrom(bottomLeft, 0, 1);
    else
        repeatRow(out, 256, 255, 0);
    if (bottomRight)
        reduceFrom(bottomRight, 1, 1);
    else if (topRight)
        repeatRow(out, 256, 255, 256);
    else
        repeatColumn(out, 256, 511, 256, 255);

    // The next build compares this stamp with the children's and computes the target again if one
    // of them is newer.
    const quint64 stamp = nextTileStamp();
    target->lastUsed.store(stamp, std::memory_order_relaxed);
    target->modified.store(stamp, std::memory_order_relaxed);
    // Set before tileDone, which may queue the parent for another worker at once: a child still
    // Filling would count as not ready there.
    target->setState(WzImageTile::Modified);
    target->dirty.store(true);
    m_task->tileDone(targetIndex);
}

// --- the synchronous build of WzTiledImage ---

bool WzTiledImage::buildPyramid(const WzProgressSPtr &progress)
{
    return buildPyramidWith(progress, idealThreadCount());
}

bool WzTiledImage::buildPyramidWith(const WzProgressSPtr &progress, int workers)
{
    QElapsedTimer timer;
    timer.start();
    WzBuildPyramidTask task(this);
    if (progress)
        progress->setMaximum(task.total());
    // A cancel before the start or after the last wait counts as much as one seen while polling.
    bool canceled = progress && progress->isCanceled();
    int tilesBefore = 0;
    for (int L = 1; L < levelCount() && task.error().isEmpty() && !canceled; ++L) {
        task.setLevel(L);
        const int levelTiles = level(L)->tilesAcross * level(L)->tilesDown;
        // Without a worker the level would pass as done with no tile computed, hence at least one.
        task.startThreads(std::max(workers, 1));
        task.pollThreads([&] {
            if (!progress)
                return;
            if (progress->isCanceled() && !canceled) {
                canceled = true;
                task.interruptThreads();
            }
            // With 6 tiles and 4 workers the counter can end at 6 + 4 = 10, as a worker draws once
            // more to learn that nothing is left; the minimum keeps that surplus out of the
            // progress.
            progress->setValue(tilesBefore + std::min(task.progressValue(), levelTiles));
        });
        // The next level reads the tiles of this one, so its workers must not start before these
        // have ended.
        task.joinThreads();
        tilesBefore += levelTiles;
    }
    if (progress && progress->isCanceled())
        canceled = true;
    qCDebug(lcImage).noquote() << QStringLiteral("Building pyramid: %1 ms").arg(timer.elapsed());
    const QString failure = task.error();
    if (!failure.isEmpty() && progress)
        progress->reportError(failure);
    const bool built = !canceled && failure.isEmpty();
    m_pyramidBuilt.store(built);
    // The preview comes from the top level, which may be incomplete after a cancel or a failure,
    // so it is set after a full build only.
    if (built && !m_levels.isEmpty())
        WzImage::setPreview(levelImage(m_levels.size() - 1));
    return built;
}
