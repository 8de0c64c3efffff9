#pragma once

#include "base/wzsavefile.h"

#include <QFile>
#include <QString>
#include <QStringList>

// A file written beside its final name and moved over it only once complete, so that a failed
// or canceled save leaves the previous file as it was. Unlike QSaveFile it is open for reading
// too, because some encoders read back or patch what they wrote earlier.
class WzSafeSaveFile
{
    // Remembers why the first write failed: encoders often only say that it did.
    using Device = WzCompleteWrites<QFile>;

public:
    explicit WzSafeSaveFile(const QString &fileName);
    ~WzSafeSaveFile();
    WzSafeSaveFile(const WzSafeSaveFile &) = delete;
    WzSafeSaveFile &operator=(const WzSafeSaveFile &) = delete;

    // Creates the temporary file in the target's folder.
    bool open();
    QFile *device() { return &m_file; }
    // Flushes the data to disk and renames the temporary file over the target.
    bool commit();
    // Off: commit renames without waiting for the disk. For callers that write many files and
    // then make them durable together with syncFileSystems before they count as saved.
    void setSyncOnCommit(bool sync) { m_syncOnCommit = sync; }
    // Waits until everything written to the file systems holding these folders is on disk,
    // one flush per file system. False with the system's reason when one fails.
    static bool syncFileSystems(const QStringList &folders, QString *error);
    // Removes the temporary file; the target is left untouched.
    void discard();
    QString errorString() const { return m_error; }
    // The system's reason for the first write that failed (a full disk), or empty.
    QString writeError() const { return m_file.writeError(); }

private:
    QString m_fileName;
    Device m_file;
    QString m_error;
    bool m_created = false;
    bool m_syncOnCommit = true;
};
