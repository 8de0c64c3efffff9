#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class WzWriteJournal;

// The files the last export of an output wrote, each with the identity it had on disk then
// (device, inode, size, time of its last change to the nanosecond), kept in a hidden file beside
// the output's configuration. An export takes away, through its journal, the files the last one
// wrote that it does not write again and that are still exactly as written: a photograph removed
// from the project, or a level or a tile its images no longer have, leaves nothing behind, while
// a file someone changed or put there since stays. Nobody can set the time of a file's last
// change: a record that came with a received folder names no file here as it is, and nothing
// of it is taken away.
class WzWrittenFiles
{
public:
    // Reads the record in folder; none there, or a file that is no record (not a regular file,
    // larger than maxBytes): nothing is known to have been written.
    explicit WzWrittenFiles(const QString &folder);

    // Takes away the recorded files that are not among files (absolute paths), lie inside one of
    // folders, and are still as written. False with the reason when the journal cannot record
    // a removal (it then does not happen).
    bool removeOthers(const QStringList &files, const QStringList &folders, WzWriteJournal *journal,
                      QString *reason) const;
    // The record of files as they are on disk now.
    QByteArray recordOf(const QStringList &files) const;
    QString filePath() const { return m_path; }

    static constexpr char fileName[] = ".rotavista-written";
    // Far more than the lines of any output's files; a larger file is not a record.
    static constexpr qint64 maxBytes = qint64(64) << 20;

private:
    QString m_folder;
    QString m_path;
    // The files recorded, by their path relative to the folder, with their identities.
    QHash<QString, QByteArray> m_written;
};
