#pragma once

// Every file below a folder, hidden ones included, by its path relative to the folder, with its
// content: two calls compare equal when nothing in the folder changed.
#include "base/wzoutputrecords.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

inline QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        contents.insert(QDir(folder).relativeFilePath(path),
                        file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return contents;
}

// Every file below a folder by its path relative to the folder, with its inode: a file written
// again through a new file renamed into its place has another.
inline QMap<QString, quint64> fileInodes(const QString &folder)
{
    QMap<QString, quint64> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        struct stat status
        {
        };
        if (::stat(QFile::encodeName(file).constData(), &status) == 0)
            files.insert(QDir(folder).relativeFilePath(file), quint64(status.st_ino));
    }
    return files;
}

// The hidden files that saves of path write before they take its place and that are still there.
inline QStringList unfinishedSaves(const QString &path)
{
    const QFileInfo target(path);
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QLatin1Char('.') + QRegularExpression::escape(target.fileName()) + QStringLiteral("\\.[0-9a-f]{8}\\.part")));
    QStringList unfinished;
    const QDir folder = target.absoluteDir();
    for (const QString &entry : folder.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden)) {
        if (name.match(entry).hasMatch())
            unfinished << folder.filePath(entry);
    }
    return unfinished;
}

// What the output folder's hidden folder of the program's records holds besides the record: the
// journal of a run that did not finish, or nothing.
inline QStringList journalLeftIn(const QString &outputFolder)
{
    const QDir records(QDir(outputFolder).filePath(QLatin1String(outputRecordFolderName)));
    QStringList names = records.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QLatin1String(writtenRecordFileName));
    return names;
}

// Removes that journal as a user would who cleans the folder by hand, the record left.
inline bool removeJournalIn(const QString &outputFolder)
{
    const QDir records(QDir(outputFolder).filePath(QLatin1String(outputRecordFolderName)));
    bool removed = true;
    for (const QString &name : journalLeftIn(outputFolder))
        removed = QFile::remove(records.filePath(name)) && removed;
    return removed;
}
