#pragma once

#include <QString>
#include <QStringList>

// The skin editor's list of recently used skin files, most recent first, as stored under
// "skineditor/recentfiles". Built-in skins of the resource tree never enter it.
class SkinRecentFiles
{
public:
    static constexpr int MaxEntries = 10;

    // The stored list without the files that no longer exist.
    static SkinRecentFiles read();

    QStringList files() const { return m_files; }
    // Puts the path at the front (moving it there when already listed) and stores the list.
    void add(const QString &path);
    void clear();

private:
    void store() const;

    QStringList m_files;
};
