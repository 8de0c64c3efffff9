/*
 * Keeps each written file twice, in one flat list in the order of adding and in a list for its
 * category, and changes both under a single hold of the lock.
 */
#include "base/wzoutputfilelist.h"

#include <QMutexLocker>

void WzOutputFileList::addFile(const QString &file, const QString &category)
{
    QMutexLocker locker(&m_mutex);
    m_files.append(file);
    m_categories[category].append(file);
}

void WzOutputFileList::addFiles(const QStringList &files, const QString &category)
{
    // addFile() takes the lock itself, and a plain QMutex is not recursive: holding it around this
    // loop would deadlock. Files added by other threads can therefore land in between.
    for (const QString &file : files)
        addFile(file, category);
}

void WzOutputFileList::clear()
{
    QMutexLocker locker(&m_mutex);
    m_files.clear();
    m_categories.clear();
}

QStringList WzOutputFileList::files() const
{
    QMutexLocker locker(&m_mutex);
    return m_files;
}

QStringList WzOutputFileList::categories() const
{
    QMutexLocker locker(&m_mutex);
    return m_categories.keys();
}

QStringList WzOutputFileList::categoryFiles(const QString &category) const
{
    QMutexLocker locker(&m_mutex);
    return m_categories.value(category);
}

void WzOutputFileList::copyFrom(const WzOutputFileList &other)
{
    // Snapshot first: never hold both mutexes, and copying a list onto itself stays intact.
    QMap<QString, QStringList> source;
    {
        QMutexLocker locker(&other.m_mutex);
        source = other.m_categories;
    }
    clear();
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        addFiles(it.value(), it.key());
}
