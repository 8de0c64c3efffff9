#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The changes to the files of one folder as the kernel tells them (inotify): the names of the
// files that came, were written, closed after writing, given other attributes, moved in or out or
// deleted. Nothing is listed to learn of them. When the kernel lost count (too many at once) or
// the folder itself went, everything is to be looked at again. A folder on a network share or a
// FUSE mount changes where this kernel does not see it: it tells no changes.
class WzFolderWatch : public QObject
{
    Q_OBJECT

public:
    explicit WzFolderWatch(QObject *parent = nullptr);
    ~WzFolderWatch() override;
    WzFolderWatch(const WzFolderWatch &) = delete;
    WzFolderWatch &operator=(const WzFolderWatch &) = delete;

    // Watches the folder from now on, the one watched before no more; false when it cannot be.
    bool watch(const QString &folder);
    void stop();
    // Whether the kernel tells of the changes to the watched folder's files.
    bool tellsChanges() const { return m_watch >= 0 && m_local; }

signals:
    // The names, as the file system holds them, of files that changed: came, went, were renamed
    // or given other attributes (written, whatever else).
    void filesChanged(const QList<QByteArray> &names);
    // Those of files that were only written to.
    void filesWritten(const QList<QByteArray> &names);
    // Changes were lost, or the folder went away or was moved: look at it whole.
    void lost();

private:
    void readEvents();

    int m_descriptor = -1;
    int m_watch = -1;
    bool m_local = false;
    QSocketNotifier *m_notifier = nullptr;
};
