#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QFileSystemWatcher;

// Before a save writes over a file that another program changed since the window read or last
// wrote it: write over that version, keep it and save under another name, or save nothing.
enum class WzChangedFileAnswer { Overwrite, SaveAs, Cancel };

// A document's file as its window last read or wrote it. Another program (another instance
// of this one) may replace the file meanwhile: a save asks before it writes over that, and a
// window without unsaved changes can tell the user when it happens.
class WzDiskFileWatch : public QObject
{
    Q_OBJECT

public:
    explicit WzDiskFileWatch(QObject *parent = nullptr);
    ~WzDiskFileWatch() override;

    // The file as it is now is the window's version: call after reading or writing it. An
    // empty path watches nothing.
    void setKnownFile(const QString &path);
    QString fileName() const { return m_path; }
    // Whether the file holds other bytes than the window's version. A file that is gone, or
    // was never known, has nothing to lose.
    bool isChangedOnDisk();

signals:
    // The file now holds another version than the window's; once for each new version.
    void changedOnDisk(const QString &path);

private:
    // What tells versions apart without reading: a replaced file has another inode, a file
    // written in place another time of its last change, which, unlike the time of the last
    // write, nobody can set back. A file that is missing has a negative size.
    struct Stamp
    {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);
    static QByteArray digestOf(const QString &path);
    // The file's digest when it holds other bytes than the window's version (its stamp when it
    // cannot be read), else empty.
    QByteArray changedDigest();

    void watchAgain();
    void check();

    // Made for the first file on disk: each holds one of the few watches the system allows a
    // user, and most documents never get a file.
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    // A writer's burst of events (a temporary file, a rename) gives one check.
    QTimer m_settle;
    QString m_path;
    Stamp m_knownStamp;
    QByteArray m_knownDigest;
    QByteArray m_toldDigest;
    // While the window answers one change, a later one waits.
    bool m_telling = false;
};
