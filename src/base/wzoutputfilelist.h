#pragma once

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

// The files an export has written, grouped by category. Image tiles are written from
// worker threads, so every access goes through the mutex.
class WzOutputFileList
{
public:
    WzOutputFileList() = default;
    WzOutputFileList(const WzOutputFileList &) = delete;
    WzOutputFileList &operator=(const WzOutputFileList &) = delete;

    void addFile(const QString &file, const QString &category);
    void addFiles(const QStringList &files, const QString &category);
    void clear();

    QStringList files() const;
    QStringList categories() const;
    QStringList categoryFiles(const QString &category) const;

    // Replaces the content; the copy's files come grouped by category in name order.
    void copyFrom(const WzOutputFileList &other);

private:
    mutable QMutex m_mutex;
    QStringList m_files;
    QMap<QString, QStringList> m_categories;
};
