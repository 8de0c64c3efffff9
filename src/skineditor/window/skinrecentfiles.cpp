#include "skineditor/window/skinrecentfiles.h"

#include "base/wzsettingsformat.h"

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
        // file-gate: the user's list of recent skins, which the user opened
        if (QFileInfo::exists(path) && recent.m_files.size() < MaxEntries)
            recent.m_files << path;
    }
    return recent;
}

void SkinRecentFiles::add(const QString &path)
{
    if (path.isEmpty() || path.startsWith(resourcePrefix))
        return;
    // Added to the list as the file holds it: another window or instance may have added a skin.
    WzSettingsFormat::changeValue(settingsKey, [this, &path](const QVariant &stored) {
        QStringList files = stored.isValid() ? stored.toStringList() : m_files;
        files.removeAll(path);
        files.prepend(path);
        while (files.size() > MaxEntries)
            files.removeLast();
        m_files = files;
        return files;
    });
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
