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

// The record's lines after its end line, but for the line naming the run that committed it: the
// log of a run under way or stopped; the whole of it where it holds no end line.
inline QByteArray logAfterRecord(const QByteArray &record)
{
    const qsizetype end = record.startsWith("E ") ? 0 : record.indexOf("\nE ");
    const qsizetype endOfLine = end < 0 ? -1 : record.indexOf('\n', end + 1);
    QByteArray log;
    for (const QByteArray &line : record.mid(end < 0 ? 0 : endOfLine < 0 ? record.size() : endOfLine + 1).split('\n')) {
        if (!line.isEmpty() && !line.startsWith("C "))
            log += line + '\n';
    }
    return log;
}

// What the output folder's hidden folder of the program's records holds besides the record: the
// journal of a run that did not finish (its log after the record, the files it kept), or nothing.
inline QStringList journalLeftIn(const QString &outputFolder)
{
    const QDir records(QDir(outputFolder).filePath(QLatin1String(outputRecordFolderName)));
    QStringList names = records.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (names.removeAll(QLatin1String(writtenRecordFileName)) > 0) {
        QFile record(records.filePath(QLatin1String(writtenRecordFileName)));
        if (!record.open(QIODevice::ReadOnly) || !logAfterRecord(record.readAll()).isEmpty())
            names.prepend(QLatin1String(writtenRecordFileName) + QStringLiteral(" (a log after it)"));
    }
    return names;
}

// Removes that journal as a user would who cleans the folder by hand: the record is cut back to
// its end line, the rest goes.
inline bool removeJournalIn(const QString &outputFolder)
{
    const QDir records(QDir(outputFolder).filePath(QLatin1String(outputRecordFolderName)));
    bool removed = true;
    for (const QString &name : journalLeftIn(outputFolder)) {
        if (!name.startsWith(QLatin1String(writtenRecordFileName) + QLatin1Char(' ')))
            removed = QFile::remove(records.filePath(name)) && removed;
    }
    QFile record(records.filePath(QLatin1String(writtenRecordFileName)));
    if (!record.exists())
        return removed;
    if (!record.open(QIODevice::ReadWrite))
        return false;
    const QByteArray text = record.readAll();
    const qsizetype end = text.startsWith("E ") ? 0 : text.indexOf("\nE ");
    return record.resize(end < 0 ? 0 : text.indexOf('\n', end + 1) + 1) && removed;
}
