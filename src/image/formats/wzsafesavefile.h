#pragma once

#include <QFile>
#include <QString>

// A file written beside its final name and moved over it only once complete, so that a failed
// or canceled save leaves the previous file as it was. Unlike QSaveFile it is open for reading
// too, because some encoders read back or patch what they wrote earlier.
class WzSafeSaveFile
{
public:
    explicit WzSafeSaveFile(const QString& fileName);
    ~WzSafeSaveFile();
    WzSafeSaveFile(const WzSafeSaveFile&) = delete;
    WzSafeSaveFile& operator=(const WzSafeSaveFile&) = delete;

    // Creates the temporary file in the target's folder.
    bool open();
    QFile* device() { return &m_file; }
    // Flushes the data to disk and renames the temporary file over the target.
    bool commit();
    // Removes the temporary file; the target is left untouched.
    void discard();
    QString errorString() const { return m_error; }

private:
    QString m_fileName;
    QFile m_file;
    QString m_error;
    bool m_created = false;
};
