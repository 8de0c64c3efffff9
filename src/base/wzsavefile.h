#pragma once

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

// A file device whose every write is finished or fails with the system's reason. The system may
// take part of a write and say nothing; only the next attempt fails, with why. The first reason
// is kept, because closing the file forgets it.
template <typename File>
class WzCompleteWrites : public File
{
public:
    using File::File;
    // The system's reason for the first write that failed (a full disk), or empty.
    QString writeError() const { return m_writeError; }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        qint64 done = 0;
        while (done < length) {
            const qint64 written = File::writeData(data + done, length - done);
            if (written <= 0) {
                if (m_writeError.isEmpty())
                    m_writeError = File::errorString();
                return done > 0 ? done : -1;
            }
            done += written;
        }
        return done;
    }
    void clearWriteError() { m_writeError.clear(); }

private:
    QString m_writeError;
};

// While one lives, the saves of this process look through each folder they write into once for
// the files killed saves left there, whatever file those were saving, instead of once per save: a
// run that writes many files into few folders (an export) pays once per folder. Without one, a
// save removes what killed saves of its own file left.
class WzSaveRun
{
public:
    WzSaveRun();
    ~WzSaveRun();
    WzSaveRun(const WzSaveRun &) = delete;
    WzSaveRun &operator=(const WzSaveRun &) = delete;
};

// Removes, from the folder of the descriptor, the files that killed saves left (hidden files named
// as saves name them, temporarySaveFile, that no living process holds): those of fileName, or of
// every file when it is empty. Only plain files go, and only the very file looked at. links, when
// given, gets the names of the links the folder holds.
void sweepAbandonedSaves(int folder, const QByteArray &fileName, QSet<QByteArray> *links = nullptr);

// A temporary file beside a target, made by this object, that a commit renames over the target
// and that is removed otherwise: the end of a save that the two kinds below share.
class WzRenamedIntoPlace : public WzCompleteWrites<QFile>
{
public:
    using WzCompleteWrites::WzCompleteWrites;
    // Removes the temporary file unless it was committed; the target stays as it was.
    ~WzRenamedIntoPlace() override;

protected:
    bool isCreated() const { return m_created; }
    void setCreated(bool created) { m_created = created; }
    // Renames the file over target (synced to disk first where asked) unless reason, the first
    // reason the save failed, is given. On any failure the file is removed and errorString()
    // gives the reason.
    bool renameIntoPlace(QString reason, const QString &target, bool sync);
    void discard();

private:
    bool m_created = false;
};

// A file written beside its target and renamed over it only once complete, so that a failed,
// canceled or killed save leaves the previous file as it was. The file written meanwhile is a
// hidden one named by temporarySaveFile with this process's saveTag(): a web server never
// serves it, and the next run into the folder finds what a killed one left with one look per
// file it wrote. Unbuffered, and every write finishes or fails: a short write (a full disk, a
// file size limit) reaches the caller, and commit() refuses. Open for reading too where asked,
// for encoders that read back or patch what they wrote.
class WzSaveFile : public WzRenamedIntoPlace
{
public:
    explicit WzSaveFile(const QString &fileName);

    // WriteOnly or ReadWrite, always unbuffered. Refuses a target without any write permission
    // (also for root, who could write it).
    bool open(OpenMode mode = QIODevice::WriteOnly) override;
    // The target, as given.
    QString fileName() const override;
    // Flushes the file (to disk, unless setSyncOnCommit(false)) and renames it over the target.
    // Fails, leaving the target untouched, when any write failed or writing was canceled;
    // errorString() then gives the first reason.
    bool commit();
    // What was written is thrown away at commit() or destruction.
    void cancelWriting();
    // Off: commit renames without waiting for the disk. For callers that write many files and
    // then make them durable together with syncFileSystems before they count as saved.
    void setSyncOnCommit(bool sync) { m_syncOnCommit = sync; }

    // Waits until everything written to the file systems holding these folders is on disk,
    // one flush per file system. False with the system's reason when one fails.
    static bool syncFileSystems(const QStringList &folders, QString *error);

private:
    QString m_fileName;
    QString m_target;
    bool m_canceled = false;
    bool m_syncOnCommit = true;
};

// A file written under a new hidden name beside its target and renamed over it once complete,
// for targets in folders that others may write into (an output folder). It is open for reading
// and seeking, as an archive completes its headers. The temporary file is made anew, so a link
// put in its place is never written through, and the rename replaces whatever stands at the
// target, a link included, without touching what a link leads to.
class WzReplacingFile : public WzRenamedIntoPlace
{
public:
    explicit WzReplacingFile(const QString &target);

    // Known before open(), so that the caller may record it first.
    QString temporaryName() const { return fileName(); }

    // Makes the temporary file; false when anything stands in its place.
    bool open();
    // Renames the complete file over the target. Fails, leaving the target untouched and no
    // temporary file, when any write failed; errorString() then gives the system's reason.
    bool commit();

private:
    QString m_target;
};
