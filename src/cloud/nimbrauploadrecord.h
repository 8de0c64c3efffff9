#pragma once
// What this computer knows the service holds of one cloud project. The service's file list gives
// only a size and a time for each file, no digest; so for each file that arrived whole, the record
// keeps the digest of the bytes that were sent beside the size and time the service gave the
// file right after (the time as the service wrote it). While the service still gives a file that
// very size and time, nobody has stored it since, and it holds the recorded bytes: a local file
// with that digest is online.
//
// Kept in the user's own data folder, keyed by the service and the cloud project, never beside
// the output: an output folder may come from someone else, and what lies in it is uploaded. A
// record that cannot be read reads as empty, which only makes the next publish send more.
#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>

class QLockFile;

class NimbraUploadRecord
{
public:
    struct Entry
    {
        QByteArray digest;
        qint64 size = -1;
        QString remoteModified;
    };

    // The record of the project with that id on the service at that address.
    static QString fileFor(const QUrl &apiBase, const QString &projectId);

    explicit NimbraUploadRecord(const QString &fileName);
    ~NimbraUploadRecord();

    QString fileName() const { return m_fileName; }
    // One publish of a project at a time, also across programs: false while another holds it.
    bool lock();
    void load();
    // Written whole through a temporary file; false with the reason when it could not be.
    bool save(QString *error);

    // The entry of a remote name; an empty entry (size -1) when there is none.
    Entry entry(const QString &remoteName) const { return m_entries.value(remoteName); }
    void setEntry(const QString &remoteName, const Entry &entry) { m_entries.insert(remoteName, entry); }
    void remove(const QString &remoteName) { m_entries.remove(remoteName); }
    // Drops the entries of files that left the output, so that the record stays the output's size.
    void retain(const QSet<QString> &remoteNames);

private:
    QString m_fileName;
    QHash<QString, Entry> m_entries;
    std::unique_ptr<QLockFile> m_lock;
};
