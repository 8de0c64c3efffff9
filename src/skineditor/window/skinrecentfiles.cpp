#include "skineditor/window/skinrecentfiles.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const QString settingsKey = QStringLiteral("skineditor/recentfiles");
const QString resourcePrefix = QStringLiteral(":/");
} // namespace

SkinRecentFiles SkinRecentFiles::read()
{
    SkinRecentFiles recent;
    const QStringList stored = QSettings().value(settingsKey).toStringList();
    for (const QString &path : stored) {
        if (QFileInfo::exists(path) && recent.m_files.size() < MaxEntries)
            recent.m_files << path;
    }
    return recent;
}

void SkinRecentFiles::add(const QString &path)
{
    if (path.isEmpty() || path.startsWith(resourcePrefix))
        return;
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > MaxEntries)
        m_files.removeLast();
    store();
}

void SkinRecentFiles::clear()
{
    m_files.clear();
    store();
}

void SkinRecentFiles::store() const
{
    QSettings().setValue(settingsKey, m_files);
}
