#include "capture/turntable/wzshotregistry.h"

#include "base/wzworkeroutcome.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QThread>

#include <algorithm>
#include <limits>

namespace {

// Files from before a run are read in batches of this many, each reported when it is done.
constexpr qsizetype earlierBatchFiles = 32;
// Reading files is mostly waiting for the disk: a few threads, whatever the machine.
constexpr int mostReadingThreads = 4;

// The file of stamp in path's folder under another name; empty when there is none.
QString renamedFile(const QString &path, const WzFileStamp &stamp)
{
    const QDir folder = QFileInfo(path).dir();
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QString candidate = folder.filePath(name);
        const std::optional<WzFileStamp> now = WzFileStamp::of(candidate);
        if (now && now->sameContent(stamp))
            return candidate;
    }
    return {};
}

} // namespace

WzShotRegistry::WzShotRegistry(QObject *parent)
    : QObject(parent)
    , m_canceled(std::make_shared<std::atomic<bool>>(false))
    , m_pool(std::clamp(QThread::idealThreadCount() / 2, 1, mostReadingThreads))
{
}

WzShotRegistry::~WzShotRegistry()
{
    // A reading under way stops at its next piece of a file, without the window waiting for it.
    *m_canceled = true;
}

void WzShotRegistry::clear()
{
    *m_canceled = true;
    m_canceled = std::make_shared<std::atomic<bool>>(false);
    ++m_generation;
    m_batches = 0;
    m_read = 0;
    m_toRead = 0;
    m_lookedAt.clear();
    m_known.clear();
}

void WzShotRegistry::addEarlierFiles(const Files &files)
{
    Batch batch;
    for (const auto &file : files) {
        batch.append({m_toRead++, file});
        if (batch.size() == earlierBatchFiles) {
            readAway(batch);
            batch.clear();
        }
    }
    if (!batch.isEmpty())
        readAway(batch);
}

void WzShotRegistry::readAway(const Batch &batch)
{
    ++m_batches;
    QFuture<WzWorkerOutcome<Read>> reading =
        QtConcurrent::run(m_pool.pool(), [batch, canceled = m_canceled, hook = m_readHook] {
            return WzWorker::runCaught([&] { return readBatch(batch, canceled, hook); });
        });
    auto *watcher = new QFutureWatcher<WzWorkerOutcome<Read>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, batch, generation = m_generation] {
        watcher->deleteLater();
        const WzWorkerOutcome<Read> outcome = watcher->result();
        Read read = outcome.value.value_or(Read());
        // A batch that failed as a whole leaves each of its files unknown, and says why.
        if (outcome.failed()) {
            for (const auto &[order, file] : batch)
                read.refused.append({file.first, outcome.failure});
        }
        takeRead(read, batch.size(), generation);
    });
    watcher->setFuture(reading);
}

WzShotRegistry::Read WzShotRegistry::readBatch(const Batch &batch, const std::shared_ptr<std::atomic<bool>> &canceled,
                                               const ReadHook &hook)
{
    giveWayToTheWindow();
    Read read;
    for (const auto &[order, file] : batch) {
        if (*canceled)
            break;
        // Named, not bound: clang before 16 takes no structured binding into a lambda.
        const QString &path = file.first;
        const auto &stamp = file.second;
        // One file that fails costs that file: the others of the batch are read.
        const WzWorkerOutcome<std::optional<WzShotContent>> outcome = WzWorker::runCaught([&] {
            if (hook)
                hook(path);
            std::optional<WzShotContent> content = readShotContent(path, stamp, *canceled);
            // Renamed inside the folder before it was read: the same file under another name.
            if (!content && !*canceled)
                content = readShotContent(renamedFile(path, stamp), stamp, *canceled);
            return content;
        });
        if (outcome.failed())
            read.refused.append({path, outcome.failure});
        else if (*outcome.value)
            read.known.append({order, Holder{path, **outcome.value}});
    }
    return read;
}

void WzShotRegistry::takeRead(const Read &read, qsizetype count, quint64 generation)
{
    if (generation != m_generation)
        return;
    for (const auto &[order, holder] : read.known)
        addKnown(holder, order);
    for (const auto &[path, reason] : read.refused)
        emit refused(path, reason);
    m_read += count;
    emit progress();
    if (--m_batches == 0)
        emit ready();
}

void WzShotRegistry::addKnown(const Holder &holder, qsizetype order)
{
    const QByteArray key = holder.content.key();
    const auto known = m_known.constFind(key);
    if (known == m_known.cend() || known->order > order)
        m_known.insert(key, Known{holder, order});
}

bool WzShotRegistry::isUnchanged(const QString &name, const WzFileStamp &stamp) const
{
    const auto seen = m_lookedAt.constFind(name);
    return seen != m_lookedAt.cend() && *seen == stamp;
}

void WzShotRegistry::setLookedAt(const QString &name, const WzFileStamp &stamp)
{
    m_lookedAt.insert(name, stamp);
}

std::optional<WzShotRegistry::Holder> WzShotRegistry::holderOf(const WzShotContent &content) const
{
    const auto known = m_known.constFind(content.key());
    if (known == m_known.cend())
        return std::nullopt;
    return known->holder;
}

void WzShotRegistry::addShot(const WzShotContent &content, const QString &path)
{
    // After every file from before the run, whenever it was read.
    addKnown(Holder{path, content}, std::numeric_limits<qsizetype>::max());
}
