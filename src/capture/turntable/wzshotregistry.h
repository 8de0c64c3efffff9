#pragma once

#include "capture/turntable/wzfilestamp.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <utility>

// What a capture's watched folder has held: per name, the file as the run last looked at it,
// and, as digests, the bytes of the files that were there before the run and of every shot the
// run has taken. A file is a new shot only with bytes that are none of these, whatever its name
// or time. The files from before the run are read on a thread of their own; until that is done
// the registry is not ready to tell new bytes from known ones.
class WzShotRegistry : public QObject
{
    Q_OBJECT

public:
    using Files = QList<std::pair<QString, WzFileStamp>>;

    explicit WzShotRegistry(QObject *parent = nullptr);
    ~WzShotRegistry() override;

    // Forgets everything: a new run begins.
    void clear();
    // Files from before the run, by path: their bytes are known once they have been read. A file
    // that changes before it is read is left out: what it held then is lost.
    void addEarlierFiles(const Files &files);
    bool isReady() const { return m_reading == 0; }

    // Whether the name was looked at as exactly this file.
    bool isUnchanged(const QString &name, const WzFileStamp &stamp) const;
    void setLookedAt(const QString &name, const WzFileStamp &stamp);

    // The file that held these bytes first; empty when they are new.
    QString holderOf(const QByteArray &digest) const { return m_holders.value(digest); }
    // The bytes of a shot that was taken, as the file at path.
    void addShot(const QByteArray &digest, const QString &path);

signals:
    // The files from before the run have all been read.
    void ready();

private:
    using Digests = QList<std::pair<QByteArray, QString>>;
    void takeDigests(const Digests &digests, quint64 generation);

    QHash<QString, WzFileStamp> m_lookedAt;
    QHash<QByteArray, QString> m_holders;
    int m_reading = 0;
    // Readings of an earlier run come back to nothing.
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
