#pragma once
// A package the preview server serves. Its directory is read once and kept, with the file it was
// read from held open: every request reads entries of the very file whose directory was checked,
// whatever takes its place at the path meanwhile. The directory is read again, once for all the
// requests that wait for it, when the file at the path is another one or has changed.
//
// A compressed entry cannot be read from the middle: for a range of one, the entry is inflated
// whole on the package's own thread (so that the ranges of one package wait for each other and
// never for another item's requests) and kept, within a budget, for the ranges that follow.
#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <optional>

class ZipReader;

class WzServedPackage
{
public:
    explicit WzServedPackage(const QString &path);
    ~WzServedPackage();
    WzServedPackage(const WzServedPackage &) = delete;
    WzServedPackage &operator=(const WzServedPackage &) = delete;

    QString path() const { return m_path; }
    // The package's directory as the file at the path is now; null when it is no package that
    // can be read (no regular file, no ZIP archive, damaged).
    std::shared_ptr<const ZipReader> reader();

    // The largest entry kept inflated for ranges, and what one package keeps of them at most.
    static constexpr qint64 maxKeptEntry = qint64(32) << 20;
    static constexpr qint64 keptBudget = qint64(64) << 20;
    // The whole content of the entry at that place of the reader's entries, inflated once; empty
    // when it cannot be read. Nothing for an entry larger than maxKeptEntry, which is not inflated
    // for a range.
    std::optional<QFuture<QByteArray>> inflatedEntry(const std::shared_ptr<const ZipReader> &reader, qsizetype index);

private:
    struct Opened;
    // Counts an inflated entry and drops the least recently asked for beyond the budget.
    void keep(const ZipReader *reader, qsizetype index, qint64 size);

    const QString m_path;
    QMutex m_lock;
    std::shared_ptr<Opened> m_opened;

    QMutex m_keptLock;
    const ZipReader *m_keptFor = nullptr; // the directory whose entries are kept
    QHash<qsizetype, QFuture<QByteArray>> m_kept;
    QHash<qsizetype, qint64> m_keptSizes; // of those inflated already
    QList<qsizetype> m_keptOrder;         // least recently asked for first
    qint64 m_keptBytes = 0;
    // Last: destroyed first, after the inflation under way ends.
    QThreadPool m_inflating;
};
