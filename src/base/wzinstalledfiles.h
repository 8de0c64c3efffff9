#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QString>

// The files the program installed into the user's folders from its built-in content, each with
// a digest of what was written, kept in a small file of the user's data folder. The installer
// tells the user's own changes from its own files by it; the skin editor asks before it saves
// over an installed skin.
class WzInstalledFiles
{
public:
    // The record in recordFile; an unreadable or missing file is an empty record.
    explicit WzInstalledFiles(const QString &recordFile = defaultRecordFile());

    // Where the program keeps its record.
    static QString defaultRecordFile();
    // The digest of a file's contents; empty when the file cannot be read.
    static QByteArray digestOf(const QString &path);
    // Whether the program's record names the file as one it installed.
    static bool isInstalled(const QString &path);

    bool contains(const QString &path) const { return m_digests.contains(key(path)); }
    // Whether file holds what the program installed at path; false when it installed nothing there.
    bool holdsInstalled(const QString &path, const QString &file) const;
    // digest: digestOf what was installed at path.
    void setDigest(const QString &path, const QByteArray &digest);
    // Writes the record whole when it changed; false, with the previous record kept, when it
    // cannot be written.
    bool save();

private:
    // One name per file however the path is written: the canonical path once the file exists.
    static QString key(const QString &path);
    static QByteArray digestOf(const QString &path, QCryptographicHash::Algorithm algorithm);

    QString m_recordFile;
    QHash<QString, QByteArray> m_digests;
    bool m_changed = false;
};
