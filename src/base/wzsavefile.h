#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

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

// A QSaveFile that cannot hide a short write. Buffered, a flush that stops short (a full disk,
// a file size limit) happens inside commit(), which still renames the truncated file over the
// old one. This one writes unbuffered and finishes every write, so the failure reaches the
// caller, commit() refuses and the old file stays as it was.
class WzSaveFile : public WzCompleteWrites<QSaveFile>
{
public:
    explicit WzSaveFile(const QString &fileName);

    // Opens for writing only, unbuffered whatever the mode asks.
    bool open(OpenMode mode = QIODevice::WriteOnly) override;
    // Fails, leaving the target untouched, when any write failed; errorString() then gives
    // the system's reason for the first failure.
    bool commit();
};

// A file written under a new hidden name beside its target and renamed over it once complete,
// for targets in folders that others may write into (an output folder). It is open for reading
// and seeking, as an archive completes its headers. The temporary file is made anew, so a link
// put in its place is never written through, and the rename replaces whatever stands at the
// target, a link included, without touching what a link leads to.
class WzReplacingFile : public WzCompleteWrites<QFile>
{
public:
    explicit WzReplacingFile(const QString &target);
    // Removes the temporary file unless it was committed.
    ~WzReplacingFile() override;

    // Known before open(), so that the caller may record it first.
    QString temporaryName() const { return fileName(); }

    // Makes the temporary file; false when anything stands in its place.
    bool open();
    // Renames the complete file over the target. Fails, leaving the target untouched and no
    // temporary file, when any write failed; errorString() then gives the system's reason.
    bool commit();

private:
    void discard();

    QString m_target;
    bool m_created = false;
};
