#include "capture/turntable/wzshotregistry.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The file of stamp in path's folder under another name; empty when there is none.
QString renamedFile(const QString &path, const WzFileStamp &stamp)
{
    const QDir folder = QFileInfo(path).dir();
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
    , m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
}

WzShotRegistry::~WzShotRegistry()
{
    // A reading under way stops at its next file; its result reaches no one.
    *m_cancelled = true;
}

void WzShotRegistry::clear()
{
    *m_cancelled = true;
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    ++m_generation;
    m_reading = 0;
    m_lookedAt.clear();
    m_holders.clear();
}

void WzShotRegistry::addEarlierFiles(const Files &files)
{
    if (files.isEmpty())
        return;
    ++m_reading;
    const std::shared_ptr<std::atomic<bool>> cancelled = m_cancelled;
    // A folder of earlier sessions may hold gigabytes: read away from the window.
    QFuture<Digests> reading = QtConcurrent::run([files, cancelled] {
        Digests digests;
        for (const auto &[path, stamp] : files) {
            if (*cancelled)
                break;
            QByteArray digest = contentDigest(path, stamp);
            // Renamed inside the folder before it was read: the same file under another name.
            if (digest.isEmpty())
                digest = contentDigest(renamedFile(path, stamp), stamp);
            if (!digest.isEmpty())
                digests.append({digest, path});
        }
        return digests;
    });
    auto *watcher = new QFutureWatcher<Digests>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation = m_generation] {
        watcher->deleteLater();
        takeDigests(watcher->result(), generation);
    });
    watcher->setFuture(reading);
}

void WzShotRegistry::takeDigests(const Digests &digests, quint64 generation)
{
    if (generation != m_generation)
        return;
    for (const auto &[digest, path] : digests) {
        if (!m_holders.contains(digest))
            m_holders.insert(digest, path);
    }
    if (--m_reading == 0)
        emit ready();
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

void WzShotRegistry::addShot(const QByteArray &digest, const QString &path)
{
    if (!m_holders.contains(digest))
        m_holders.insert(digest, path);
}
