#pragma once

#include "capture/turntable/wzfilestamp.h"
#include "capture/turntable/wzreadingpool.h"
#include "capture/turntable/wzshotcopy.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// What a capture's watched folder has held: per name, the file as the run last looked at it,
// and the pictures of the files that were there before the run and of every shot the run has
// taken. A file is a new shot only with a picture that is none of these, whatever its name, time
// or tags. The files from before the run are read on a pool of threads of the registry's own, so
// that the window never waits for them; until they are all read the registry is not ready to
// tell new pictures from known ones.
class WzShotRegistry : public QObject
{
    Q_OBJECT

public:
    using Files = QList<std::pair<QString, WzFileStamp>>;
    // Called on a reading thread with each file from before the run, before it is read: the tests
    // hold a reading there.
    using ReadHook = std::function<void(const QString &path)>;
    // The file that held a picture first, and what it held around it.
    struct Holder
    {
        QString path;
        WzShotContent content;
    };

    explicit WzShotRegistry(QObject *parent = nullptr);
    ~WzShotRegistry() override;

    // Forgets everything: a new run begins.
    void clear();
    // Files from before the run, by path: their pictures are known once they have been read. A
    // file that changes before it is read is left out: what it held then is lost.
    void addEarlierFiles(const Files &files);
    bool isReady() const { return m_batches == 0; }
    void setReadHook(const ReadHook &hook) { m_readHook = hook; }
    // How many of the files from before the run have been read, and how many there are.
    qsizetype earlierFilesRead() const { return m_read; }
    qsizetype earlierFiles() const { return m_toRead; }

    // Whether the name was looked at as exactly this file.
    bool isUnchanged(const QString &name, const WzFileStamp &stamp) const;
    void setLookedAt(const QString &name, const WzFileStamp &stamp);

    // The file that held this picture first; none when it is new.
    std::optional<Holder> holderOf(const WzShotContent &content) const;
    // The picture of a shot that was taken, as the file at path.
    void addShot(const WzShotContent &content, const QString &path);

signals:
    // More of the files from before the run have been read.
    void progress();
    // The files from before the run have all been read.
    void ready();
    // A file from before the run could not be read (no memory for it): it is not known.
    void refused(const QString &path, const QString &reason);

private:
    struct Known
    {
        Holder holder;
        // Of the files from before the run, the place in the order they were given; the first
        // of several with one picture holds it.
        qsizetype order = 0;
    };
    using Batch = QList<std::pair<qsizetype, std::pair<QString, WzFileStamp>>>;
    // What a batch read: the pictures of its files, and the files whose reading failed, with why.
    struct Read
    {
        QList<std::pair<qsizetype, Holder>> known;
        QList<std::pair<QString, QString>> refused;
    };
    static Read readBatch(const Batch &batch, const std::shared_ptr<std::atomic<bool>> &canceled, const ReadHook &hook);
    void readAway(const Batch &batch);
    void takeRead(const Read &read, qsizetype count, quint64 generation);
    void addKnown(const Holder &holder, qsizetype order);

    QHash<QString, WzFileStamp> m_lookedAt;
    QHash<QByteArray, Known> m_known;
    int m_batches = 0;
    qsizetype m_read = 0;
    qsizetype m_toRead = 0;
    // Readings of an earlier run come back to nothing.
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_canceled;
    ReadHook m_readHook;
    WzReadingPool m_pool;
};
